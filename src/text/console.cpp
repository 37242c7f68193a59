#include "text/console.h"

#include "host/terminal.h"
#include "text/run_stop.h"

namespace travex {

namespace {

constexpr std::size_t kLongText = 256;

}  // namespace

Console& console() {
    static Console state = [] {
        Console c;
        c.out_is_console = host::stdout_is_terminal();
        c.in_is_console = host::stdin_is_terminal();
        c.width = host::terminal_width();
        return c;
    }();
    return state;
}

std::string Console::render(std::string_view text, bool line_end) {
    std::string out;
    out.reserve(text.size() + 4);
    const auto left = static_cast<std::size_t>(width > column ? width - column : 0);
    if (column != 0 && (text.size() > left || text.size() >= kLongText)) {
        out += "\r\n";
        column = 0;
    }
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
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
            out += out_is_console && (code < 32 || code == 127) ? '?' : c;
            ++column;
        }
        if (out_is_console && column >= width) column = 0;  // the screen wraps at its edge
    }
    if (line_end) {
        out += "\r\n";
        column = 0;
    }
    return out;
}

void Console::write_open(std::string_view text) {
    check_break();
    host::write_stdout(render(text, false));
}

void Console::write_line(std::string_view text) {
    check_break();
    host::write_stdout(render(text, true));
}

void warn(std::string_view message) {
    std::string line = "travex: ";
    // Names in a message come from records and listings: their control bytes could drive a
    // terminal or break the line in two, so they show as "?".
    for (const char c : message) {
        const auto code = static_cast<unsigned char>(c);
        line += code < 32 || code == 127 ? '?' : c;
    }
    line += '\n';
    host::write_stderr(line);
}

}  // namespace travex
