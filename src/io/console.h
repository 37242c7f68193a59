// The console: every character the program shows, with the column it has reached and the width
// rule that starts a new line before a text that would not fit on the rest of the current one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace travex {

struct Console {
    bool out_is_console = false;  // standard output is a terminal
    bool in_is_console = false;   // standard input is a terminal
    int column = 0;
    int width = 80;
    // A quiet run shows only what reports a failure: `write_open` and `write_line` show nothing,
    // `report` still does, and of the lines on standard error only those about failures.
    bool quiet = false;
    // A board page's run: a report it shows at the start of a line begins with no empty line.
    bool board = false;

    // Console bytes not yet sent: the same bytes in the same order, in large blocks when standard
    // output is no terminal, and at most every 50 ms on one, so that a terminal costs no more
    // than a file; at the latest by `flush`.
    std::string pending;
    std::int64_t sent_at = 0;  // when a terminal was last written to, in milliseconds

    // The first error a write to standard output met, 0 while none did: the console has no
    // errors of its own, the run says so on standard error at its end.
    int stdout_error = 0;

    // --log: the file each line of both channels is added to, after the time it went out in UTC
    // ("2027-01-02T20:05:00Z "), line ends as LF; -1 for none. The console's line not ended yet
    // waits in `unlogged`.
    int log = -1;
    std::string unlogged;

    void write_open(std::string_view text);
    void write_line(std::string_view text);
    // A line that reports a failure ("Fatal error!", the usage text): shown also when quiet.
    void report(std::string_view text);
    // Sends bytes of an end of the run (an error report, "*Break*") at once, column 0 after them.
    void send_now(std::string_view bytes);
    // Appends to `out` the bytes one write sends, with the column moved on; `write_open` and
    // `write_line` send these.
    void render(std::string_view text, bool line_end, std::string& out);
    // Renders into what is pending, and sends it on a terminal or once it fills a block.
    void write(std::string_view text, bool line_end);
    // Sends what is pending. Every end of the run does so before anything else reaches the
    // screen, and so does every warning.
    void flush();
    // Sends what is pending to a terminal: before the run opens a file or may wait, the operator
    // sees every line so far.
    void show();

    // One line for the operator on standard error, "travex: " and the message; never part of the
    // console report, which is flushed first so that a shared log keeps the order of events. A
    // warning is left out of a quiet run; a line about a failure (`warn_failure`) never is.
    void warn(std::string_view message);
    void warn_failure(std::string_view message);
};

// The console of the standard streams as the host has them.
Console host_console();

}  // namespace travex
