// The console: every character the program shows, with the column it has reached and the width
// rule that starts a new line before a text that would not fit on the rest of the current one.
#pragma once

#include <string>
#include <string_view>

namespace travex {

struct Console {
    bool out_is_console = false;  // standard output is a terminal
    bool in_is_console = false;   // standard input is a terminal
    int column = 0;
    int width = 80;

    void write_open(std::string_view text);
    void write_line(std::string_view text);
    // The bytes one write sends, with the column moved on; `write_open` and `write_line` send
    // these.
    std::string render(std::string_view text, bool line_end);
};

// The run's console, set up from the host on first use.
Console& console();

// One line for the operator on standard error, "travex: " and the message; never part of the
// console report.
void warn(std::string_view message);

}  // namespace travex
