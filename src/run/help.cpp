/*
 * Recognises a request for help or version among the arguments, builds its text and writes it to
 * standard output. `info_request` picks the request, `info_text` turns it into text, and
 * `answer_info` writes that and gives the exit status. The two usage forms are constants shared by
 * the help and `usage_forms`, so both show the same words.
 */
#include "run/help.h"

#include <cerrno>

#include "host/status.h"
#include "host/terminal.h"

namespace travex {

namespace {

constexpr const char* kAreaForm =
    "travex -A <area> [-D <page>] [-L [-S <level>]] [-C [<code page>]] [-B <base URL>] [-q]";
constexpr const char* kBoardForm =
    "travex -I <index page> [-S <level>] [-N <days>] [-C [<code page>]] [-B <base URL>] [-q]";

// What follows the two forms.
constexpr const char* kHelp =
    "Writes the file listing of one ProBoard file area as an HTML page, or with -I every\n"
    "area a visitor may see as a board page, and an index of them.\n"
    "\n"
    "  -A <area>         the file area: record <area> of FILECFG.PRO\n"
    "  -D <page>         the page to write; DEFAULT.HTM in the current directory if not given\n"
    "  -L                the board page (HTML5, UTF-8, date, size, downloads, missing files)\n"
    "                    rather than the classic page\n"
    "  -S <level>        the visitor's security level, 0 to 65535: board pages show only\n"
    "                    areas a new caller may list, with his flags from CONFIG.PRO and his\n"
    "                    level from there unless -S gives it (0 without CONFIG.PRO)\n"
    "  -C [<code page>]  the DOS code page of the descriptions: 437 (-C alone), 850 or 866;\n"
    "                    classic page: characters from it, bytes as they are without -C;\n"
    "                    board page: always UTF-8, from 437 unless -C names another\n"
    "  -B <base URL>     the URL the files are downloaded from, as typed\n"
    "  -I <index page>   publish every area as area<n>.htm beside this index page, as board\n"
    "                    pages, with new.htm (the new files) and all.htm (all files)\n"
    "  -N <days>         with -I: new.htm lists the files of the last <days> days (30 unless\n"
    "                    given); -N 0 writes no new.htm\n"
    "  -q, --quiet       show only failures: no progress lines, no warnings\n"
    "  --log <file>      add every line of the console and of standard error to <file>,\n"
    "                    each after its time in UTC (2027-01-02T20:05:00Z)\n"
    "  --server-config nginx|apache\n"
    "                    with -I: print the web server's lines for the board and exit\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Environment:\n"
    "  PROBOARD          ProBoard's system directory, which holds FILECFG.PRO\n"
    "  TRAVEX_DRIVE_<X>  the Linux directory that stands for DOS drive <X>:\n"
    "  TRAVEX_LOCK_WAIT  how many seconds to wait for another run publishing into the same\n"
    "                    directory (60 unless set)\n"
    "\n"
    "Exit status: 0 the page was written; 1 the listing changed while it was written;\n"
    "2 no area given; 3 the index was written but some areas failed; 4 another run was\n"
    "publishing into the same directory; 5 to 76 a run error, its number; 128+N ended\n"
    "by signal N.\n"
    "\n"
    "See travex(1) for the details.\n";

}  // namespace

std::vector<Text> usage_forms() {
    return {kAreaForm, kBoardForm};
}

// Scans from the left and stops at the first match, so "--version --help" asks for the version.
// The scan knows nothing of options that take a value: in "--log --help" the second word still
// asks for help. Only the whole word counts, so "--help=x" does not match.
InfoRequest info_request(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--help") return InfoRequest::help;
        if (argument == "--version") return InfoRequest::version;
    }
    return InfoRequest::none;
}

Text info_text(InfoRequest request) {
    switch (request) {
        case InfoRequest::help:
            // The first operand must be a `Text`, since two `const char*` cannot be added. The
            // seven blanks before the second form are as wide as "Usage: ", which lines the two
            // forms up.
            return Text("Usage: ") + kAreaForm + "\n       " + kBoardForm + "\n" + kHelp;
        case InfoRequest::version:
            return Text("travex ") + TRAVEX_VERSION +
                   "\nMIT License: free to use, copy, change and share, with no warranty.\n";
        // With no request the text is empty. Naming the case, rather than using a default, lets a
        // compiler that checks switches point out a new request that has no text.
        case InfoRequest::none:
            break;
    }
    return Text();
}

int answer_info(InfoRequest request, bool stdout_closed) {
    // A program started without standard output may since have been given descriptor 1 for some
    // other file it opened, so nothing is written then and EBADF stands in as the error. Otherwise
    // the result of the write is an errno value, with 0 for success.
    const int error = stdout_closed ? EBADF : host::write_stdout(info_text(request));
    if (error == 0) return 0;
    // The reason goes to standard error, as standard output is the stream that failed; its own
    // result is not looked at, and the status is 1 either way.
    host::write_stderr("travex: standard output: " + host::reason(host::from_errno(error, 0)) +
                       "\n");
    return 1;
}

}  // namespace travex
