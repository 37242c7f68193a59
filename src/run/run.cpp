#include "run/run.h"

#include "area/area_record.h"
#include "dos/run_stop.h"
#include "host/status.h"
#include "host/terminal.h"
#include "run/area_run.h"
#include "run/board_run.h"
#include "run/command_line.h"
#include "run/help.h"
#include "run/server_config.h"

namespace travex {

namespace {

// The -C value: empty or 437, 850, 866; anything else stops the run before a file is touched.
int chosen_code_page(const RunOptions& options) {
    if (!options.code_page_given) return 0;
    const Text cleaned = clean_text(options.code_page);
    if (cleaned.empty() || cleaned == "437") return 437;
    if (cleaned == "850") return 850;
    if (cleaned == "866") return 866;
    raise_error(kIllegalFunctionCall,
                "-C " + cleaned + ": the code pages travex knows are 437, 850 and 866");
}

// A whole number from 0 to `most` as typed; -1 for anything else.
int whole_number(const Text& typed, int most) {
    const Text cleaned = clean_text(typed);
    if (cleaned.empty() || cleaned.size() > 5 ||
        cleaned.find_first_not_of("0123456789") != Text::npos) {
        return -1;
    }
    const int number = std::stoi(cleaned);
    return number <= most ? number : -1;
}

// The value of an option that takes a whole number from 0 to `most`: `fallback` when it was not
// given; -1, with a line saying what it takes, when it is no such number.
int number_option(Console& screen, bool given, const Text& typed, const char* option, int most,
                  int fallback, const char* what) {
    if (!given) return fallback;
    const int number = whole_number(typed, most);
    if (number < 0) {
        screen.warn_failure(Text(option) + " " + clean_text(typed) + ": " + what +
                            " a whole number from 0 to " + std::to_string(most));
    }
    return number;
}

// The usage text; when nothing on standard error said why, a line there says where to look.
void show_usage(Console& screen, bool explained = false) {
    screen.report("Usage: ");
    screen.report("");
    screen.report("       TRAVEX -A <area num> -D <dest file> -B <base URL for downloads>");
    if (!explained) screen.warn_failure("no area to publish; travex --help lists every option");
}

// What the command line holds that looks like a typo: said on standard error, the run goes on.
void warn_of_typos(Console& screen, const RunOptions& options) {
    for (const Text& said : options.warnings) screen.warn(said);
    if (options.base_given && !options.base_has_value) {
        screen.warn("-B without a value: the links will be relative to the site's root");
    }
    for (const auto& [what, value] :
         {std::pair<const char*, Text>{"PROBOARD", environment_value("PROBOARD")},
          {"-D", clean_text(options.destination)},
          {"-I", clean_text(options.index_page)}}) {
        if (value.starts_with("~")) {
            screen.warn(Text(what) + " " + value +
                        " begins with ~, which a shell expands only where it is not quoted: "
                        "write the directory out, or $HOME");
        }
    }
    if (options.area_given && options.area_number == 0 &&
        options.area_typed.find_first_of("0123456789&") == Text::npos) {
        screen.warn("-A " + clean_text(options.area_typed) +
                    ": an area is given by its number, as in -A 3");
    }
}

// A board page of one area is for the board's visitor: the area must be whole, named and one
// that a new caller may list. The page shows the board's name.
void check_board_area(RunState& state, const RunOptions& options, int level, AreaJob& job) {
    // A file that ends inside a record would read the record's access fields as zeros.
    refuse_partial_config(job.area.config_bytes);
    if (job.area.name.empty()) {
        raise_error(kPermissionDenied, "area " + std::to_string(job.area.number) + " of " +
                                           config_file_name() +
                                           " has no name, so it is no area to the board");
    }
    const BoardConfig config = read_board_config(state);
    job.board_name = config.board_name;
    const Visitor visitor = visitor_of(config, options.level_given, level);
    if (const Text why = hidden_from_visitors(job.area, visitor); !why.empty()) {
        raise_error(kPermissionDenied, "area " + std::to_string(job.area.number) +
                                           " is not for visitors without an account: " + why);
    }
}

// Opens --log's file before any line goes out, so that a log that cannot be kept ends the run
// before anything is written; false, with the usage, for --log without its file.
bool open_run_log(RunState& state, const RunOptions& options) {
    if (options.log_file.empty()) {
        state.console.warn_failure("--log needs the name of its file");
        show_usage(state.console, true);
        return false;
    }
    if (const host::HostStatus status = host::open_log(options.log_file, state.log); !status.ok()) {
        raise_error(kPathFileAccessError,
                    "--log " + clean_text(options.log_file) +
                        ": the log cannot be opened: " + host::reason(status));
    }
    state.console.log = state.log.get();
    return true;
}

// --server-config: the lines a server needs for the board of -I, and nothing written.
EndKind server_config(RunState& state, const RunOptions& options, int level) {
    Console& screen = state.console;
    if (options.server_config != "nginx" && options.server_config != "apache") {
        screen.warn_failure("--server-config takes nginx or apache");
        show_usage(screen, true);
        return EndKind::usage;
    }
    if (!options.index_given || clean_text(options.index_page).empty() || options.area_given) {
        screen.warn_failure("--server-config needs -I and the index page of the board it serves");
        show_usage(screen, true);
        return EndKind::usage;
    }
    return print_server_config(state, options, level);
}

}  // namespace

EndKind run(RunState& state, const std::vector<std::string>& arguments) {
    Console& screen = state.console;
    RunOptions options;
    parse_command_line(arguments, options);
    if (options.log_given && !open_run_log(state, options)) return EndKind::usage;
    state.refuse_pipes = options.index_given || options.board_page;
    screen.board = state.refuse_pipes;
    screen.quiet = options.quiet;
    warn_of_typos(screen, options);
    const int level = number_option(screen, options.level_given, options.level, "-S", 65535, 0,
                                    "the visitor's security level is");
    const int days = number_option(screen, options.days_given, options.days, "-N", 36500, 30,
                                   "the days of new files are");
    if (level < 0 || days < 0) {
        show_usage(screen, true);
        return EndKind::usage;
    }
    if (options.server_config_given) return server_config(state, options, level);
    if (options.index_given) {
        if (clean_text(options.index_page).empty()) {
            // Every page goes beside the index: without its name there is nowhere to put them.
            screen.warn_failure("-I needs the name of the index page");
            for (const Text& form : usage_forms()) screen.warn_failure("usage: " + form);
            show_usage(screen, true);
            return EndKind::usage;
        }
        if (options.area_given || options.destination_given) {
            screen.warn_failure(
                "-I publishes every area beside the index; it cannot go with -A or -D");
            show_usage(screen, true);
            return EndKind::usage;
        }
        return publish_board(state, options, chosen_code_page(options), level, days);
    }
    if (options.destination.empty()) options.destination = "DEFAULT.HTM";
    if (options.area_number == 0) {
        show_usage(screen);
        return EndKind::usage;
    }
    AreaJob job;
    job.code_page = chosen_code_page(options);
    job.base = clean_text(options.base_url);
    job.area_number = options.area_number;
    job.destination = options.destination;
    job.hold_directory = true;
    Templates templates;
    job.templates = &templates;

    screen.write_open(text_concat(text_concat("Reading ", kConfigFileName), "..."));
    job.area = read_area(state, options.area_number);
    screen.write_line("done.");
    job.board = options.board_page;
    if (job.board) check_board_area(state, options, level, job);
    publish_area(state, job);
    return EndKind::normal;
}

}  // namespace travex
