/*
 * Runs Chromium as a child process on a page in a scratch directory and returns the DOM it prints,
 * with helpers to search that text. `dom_after` adds scripts to a copy of the page and hands it to
 * `dump_dom`, which sends the browser's output to a file and reads it back once the child has
 * ended. The fixture looks up the browser before each test.
 */
#include "support/browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

extern char** environ;

namespace travex::testing {

std::string find_chromium() {
    // A set variable is returned without checking that it can be run; set but empty, it makes the
    // fixture skip.
    if (const char* set = std::getenv("TRAVEX_CHROMIUM")) return set;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/snap/bin"}) {
        for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
            const std::string path = std::string(dir) + "/" + name;
            if (access(path.c_str(), X_OK) == 0) return path;
        }
    }
    return "";
}

std::string dump_dom(const std::string& chromium, const ScratchDir& dir, const std::string& page,
                     int width, const std::vector<std::string>& flags) {
    std::vector<std::string> args{chromium,
                                  "--headless",
                                  "--window-size=" + std::to_string(width) + ",900",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + dir.path() + "/.profile",
                                  "--dump-dom",
                                  "file://" + dir.path() + "/" + page};
    args.insert(args.begin() + 1, flags.begin(), flags.end());
    // Chromium refuses to run as root with its sandbox on.
    if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
    std::vector<char*> argv;
    // These pointers reach into the strings of `args`, which must not change from here until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir.path() + "/.dom";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return "";
    // A browser that hangs must not hang the tests: a minute, then it is killed.
    int status = 0;
    // `waitpid` gives 0 while the child runs; 6000 waits of 10 ms make the minute. After the kill,
    // a blocking wait reaps the child.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 6000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "";
        }
        usleep(10000);
    }
    return dir.read(".dom");
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::string dom_after(const std::string& chromium, const ScratchDir& dir, const std::string& page,
                      const std::string& script, const std::vector<std::string>& flags) {
    std::string copy = dir.read(page);
    // The handler goes first in the head so that it is in place before the page's own scripts run.
    // The page must contain a plain "<head>", whose length is the 6.
    copy.insert(copy.find("<head>") + 6,
                "<script>window.onerror=function(m){document.documentElement.dataset.errors="
                "(document.documentElement.dataset.errors||'')+m;};</script>");
    copy.insert(copy.rfind("</body>"), "<script>" + script + "</script>");
    dir.write("COPY.HTM", copy);
    return dump_dom(chromium, dir, "COPY.HTM", 1200, flags);
}

std::string attribute(const std::string& dom, const std::string& name) {
    std::smatch found;
    // `name` becomes part of the pattern, so regex characters in it act as such. An attribute
    // present but empty gives "", not "(none)".
    if (!std::regex_search(dom, found, std::regex(name + "=\"([^\"]*)\""))) return "(none)";
    return found[1];
}

void Browser::SetUp() {
    chromium = find_chromium();
    if (chromium.empty()) {
        std::fprintf(stderr, "skipped: no Chromium (install chromium, or set TRAVEX_CHROMIUM)\n");
        // Skipping in SetUp keeps the test body from running.
        GTEST_SKIP() << "skipped: no Chromium";
    }
}

}  // namespace travex::testing
