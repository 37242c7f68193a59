#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

// The signals whose default action ends the process, apart from those that report a fault of
// the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which it cannot
// go on from, and SIGKILL, which no process can catch.
constexpr int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

}  // namespace

void install_signal_handlers() {
    for (const int signal_number : kEndingSignals) catch_unless_ignored(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        catch_unless_ignored(signal_number);
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

bool open_missing_standard_streams() {
    bool stdout_closed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        stdout_closed = stdout_closed || fd == STDOUT_FILENO;
        // open takes the lowest free number, which is this one.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) close(null);
    }
    return stdout_closed;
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
