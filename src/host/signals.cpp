#include "host/signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace travex::host {

namespace {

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

}  // namespace travex::host
