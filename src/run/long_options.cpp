/*
 * Handles the words that begin with two dashes, in two steps. `take_log_option` lifts out the
 * options that carry a value and returns the other words in their order; `judge_long_options` then
 * looks for "--quiet" and queues a warning for other such words. It must be given what the first
 * step returned, or "--log" itself would be called no option.
 */
#include "run/long_options.h"

#include <algorithm>
#include <string_view>

namespace travex {

namespace {

// How many single-character edits turn `a` into `b`.
std::size_t edits_between(std::string_view a, std::string_view b) {
    // One row of the edit table is enough: after round i, `row[j]` is the edits from the first i
    // characters of `a` to the first j of `b`. `diagonal` saves the value from the round before at
    // j - 1, which the loop has already overwritten.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The long option within two edits of `typed`, the nearest first; null when none is.
const char* nearest_long_option(std::string_view typed) {
    const char* nearest = nullptr;
    // Starting at 3 with a strict comparison admits at most two edits and keeps the earlier name
    // on a tie. "--quite" is two edits from "--quiet" and gets it; "--" is three from "--log" and
    // gets none.
    std::size_t fewest = 3;
    for (const char* known : {"--quiet", "--help", "--version", "--log", "--server-config"}) {
        if (const std::size_t edits = edits_between(typed, known); edits < fewest) {
            fewest = edits;
            nearest = known;
        }
    }
    return nearest;
}

}  // namespace

std::vector<std::string> take_log_option(const std::vector<std::string>& arguments,
                                         RunOptions& options) {
    std::vector<std::string> rest;
    // An option given as NAME VALUE or NAME=VALUE; the value is empty when none follows.
    const auto take = [&arguments](std::size_t& k, std::string_view name, bool& given,
                                   std::string& value) {
        const std::string& word = arguments[k];
        if (word == name) {
            given = true;
            // The next word is the value whatever it looks like: "--log --quiet" logs to a file
            // named "--quiet". Given twice, the later value replaces the earlier.
            if (k + 1 < arguments.size()) value = arguments[++k];
            return true;
        }
        if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
            given = true;
            value = word.substr(name.size() + 1);
            return true;
        }
        return false;
    };
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        if (take(k, "--log", options.log_given, options.log_file) ||
            take(k, "--server-config", options.server_config_given, options.server_config)) {
            continue;
        }
        rest.push_back(arguments[k]);
    }
    return rest;
}

void judge_long_options(const std::vector<std::string>& arguments, RunOptions& options) {
    for (const std::string& argument : arguments) {
        if (argument == "--quiet") options.quiet = true;
        if (!argument.starts_with("--") || argument == "--quiet") continue;
        Text said = argument + " is not an option; ";
        const char* near = nearest_long_option(argument);
        said += near != nullptr ? Text("did you mean ") + near + "?" : Text("see travex --help");
        options.warnings.push_back(said);
    }
}

}  // namespace travex
