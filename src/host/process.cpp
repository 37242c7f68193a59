#include "host/process.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace travex::host {

namespace {

std::vector<std::string> g_arguments;
volatile std::sig_atomic_t g_pending = 0;

void on_signal(int signal_number) {
    g_pending = signal_number;
}

void catch_unless_ignored(int signal_number) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns so the break is seen at once
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

void set_arguments(int argc, char** argv) {
    g_arguments.clear();
    for (int i = 1; i < argc; ++i) g_arguments.emplace_back(argv[i]);
}

const std::vector<std::string>& arguments() {
    return g_arguments;
}

std::vector<std::string> environment_entries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

void install_signal_handlers() {
    catch_unless_ignored(SIGINT);
    catch_unless_ignored(SIGTERM);
    catch_unless_ignored(SIGHUP);
    std::signal(SIGPIPE, SIG_IGN);
}

int pending_signal() {
    return g_pending;
}

void exit_by_signal(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

void exit_with(int status) {
    std::exit(status);
}

void pause_briefly() {
    timespec quarter{0, 250'000'000};
    nanosleep(&quarter, nullptr);
}

}  // namespace travex::host
