// The command line: the tail as the host hands it over, the option scan that fills RunOptions,
// and the number conversion of the area number with its overflow and type-mark stops.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/text.h"

namespace travex {

struct RunOptions {
    float area_number = 0;  // 0 when no area number was given
    Text destination;       // as typed, blanks kept
    Text base_url;          // as typed, each value without its blanks, ending in "/"
    bool code_page_given = false;
    Text code_page;  // the -C value as gathered
    bool area_given = false;
    bool destination_given = false;
    bool index_given = false;
    Text index_page;          // the -I value as typed: the board's index, beside every area's page
    bool quiet = false;       // -q or --quiet: only failures are shown
    bool board_page = false;  // -L: the board page rather than the classic one
    bool level_given = false;
    Text level;  // the -S value as gathered: the visitor's security level
    bool days_given = false;
    Text days;        // the -N value as gathered: how many days of new files -I lists
    Text area_typed;  // the -A values as typed
    bool base_given = false;
    bool base_has_value = false;  // some -B value is more than blanks
    bool log_given = false;
    std::string log_file;  // --log FILE or --log=FILE, as typed: a Linux path
    bool server_config_given = false;
    std::string server_config;  // --server-config NAME: the server whose lines are printed
    // What the scan passed over that looks like a typo, in words for standard error; the run
    // goes on as the option rules say.
    std::vector<Text> warnings;
};

// The arguments joined by single spaces, cut at the first CR or NUL, leading spaces removed: the
// command tail as typed (no case is changed).
Text typed_tail_from(const std::vector<std::string>& arguments);

// Fills the options from the arguments after the program name.
void parse_command_line(const std::vector<std::string>& arguments, RunOptions& options);
// Fills the options from the tail as typed: option letters in either case, the values of -D and
// -B in the case they were typed in, since Linux names and URL paths are case-sensitive.
void parse_tail(const Text& tail, RunOptions& options);

// The value of a number as the operator types it; stops the run with 6 or 13.
double numeric_value(std::string_view text);
// Rounds to single precision; a value beyond its range stops the run with 6.
float single_precision(double value);

}  // namespace travex
