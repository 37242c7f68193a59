#include "io/console.h"

#include <ctime>

#include "host/process.h"
#include "host/status.h"
#include "host/terminal.h"
#include "io/breaks.h"

namespace travex {

namespace {

constexpr std::size_t kLongText = 256;
constexpr std::size_t kBlock = 65536;
constexpr std::int64_t kTerminalInterval = 50;  // milliseconds

// "2027-01-02T20:05:00Z ": when a line went out, in UTC.
std::string log_stamp() {
    const auto now = static_cast<std::time_t>(host::clock_seconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    return stamp;
}

void write_log(Console& c, const std::string& lines) {
    if (const int error = host::write_log(c.log, lines); error != 0) {
        c.log = -1;  // the run goes on, as it does when nobody reads its console
        host::write_stderr("travex: --log: the log cannot be written (" +
                           host::reason(host::from_errno(error, 0)) + "); the run goes on\n");
    }
}

// The lines `bytes` of the console end, each after its time; what is left of a line waits.
void add_console_to_log(Console& c, std::string_view bytes) {
    std::string lines;
    const std::string stamp = log_stamp();
    for (const char ch : bytes) {
        if (ch != '\n') {
            c.unlogged += ch;
            continue;
        }
        if (!c.unlogged.empty() && c.unlogged.back() == '\r') c.unlogged.pop_back();
        lines.append(stamp).append(c.unlogged) += '\n';
        c.unlogged.clear();
    }
    if (!lines.empty()) write_log(c, lines);
}

}  // namespace

Console host_console() {
    Console c;
    c.out_is_console = host::stdout_is_terminal();
    c.in_is_console = host::stdin_is_terminal();
    c.width = host::terminal_width();
    return c;
}

void Console::render(std::string_view text, bool line_end, std::string& out) {
    const auto left = static_cast<std::size_t>(width > column ? width - column : 0);
    if (column != 0 && (text.size() > left || text.size() >= kLongText)) {
        out += "\r\n";
        column = 0;
    }
    if (!out_is_console) {
        // Redirected, only the line ends and tabs are anything but a column each.
        std::size_t i = 0;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '\t') ++i;
        if (i == text.size()) {
            out.append(text);
            column += static_cast<int>(text.size());
            if (line_end) {
                out += "\r\n";
                column = 0;
            }
            return;
        }
    }
    std::size_t run = 0;  // the start of the bytes not yet appended, all plain ones
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto code = static_cast<unsigned char>(c);
        const bool control = code < 32 || code == 127;
        if (!control && !out_is_console) {
            ++column;
            continue;
        }
        out.append(text.data() + run, i - run);
        run = i + 1;
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        if (c == '\t') {
            out += c;
            column = (column / 8 + 1) * 8;
        } else {
            // On a terminal, control bytes could drive the screen: they show as "?".
            out += out_is_console && control ? '?' : c;
            ++column;
        }
        if (out_is_console && column >= width) column = 0;  // the screen wraps at its edge
    }
    out.append(text.data() + run, text.size() - run);
    if (line_end) {
        out += "\r\n";
        column = 0;
    }
}

void Console::write(std::string_view text, bool line_end) {
    check_break();
    render(text, line_end, pending);
    if (pending.size() >= kBlock) {
        flush();
    } else if (out_is_console && host::milliseconds_now() - sent_at >= kTerminalInterval) {
        flush();
    }
}

void Console::write_open(std::string_view text) {
    if (quiet) return check_break();
    write(text, false);
}

void Console::write_line(std::string_view text) {
    if (quiet) return check_break();
    write(text, true);
}

void Console::report(std::string_view text) {
    write(text, true);
}

void Console::flush() {
    if (pending.empty()) return;
    if (log >= 0) add_console_to_log(*this, pending);
    const int error = host::write_stdout(pending);
    if (stdout_error == 0) stdout_error = error;
    pending.clear();
    if (out_is_console) sent_at = host::milliseconds_now();
}

void Console::send_now(std::string_view bytes) {
    flush();
    pending = bytes;
    flush();
    column = 0;
}

void Console::show() {
    if (out_is_console) flush();
}

void Console::warn(std::string_view message) {
    if (!quiet) warn_failure(message);
}

void Console::warn_failure(std::string_view message) {
    flush();
    std::string line = "travex: ";
    // Names in a message come from records and listings: their control bytes could drive a
    // terminal or break the line in two, so they show as "?".
    for (const char c : message) {
        const auto code = static_cast<unsigned char>(c);
        line += code < 32 || code == 127 ? '?' : c;
    }
    line += '\n';
    host::write_stderr(line);
    if (log >= 0) write_log(*this, log_stamp() + line);
}

}  // namespace travex
