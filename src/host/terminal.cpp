#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include "host/signals.h"

namespace travex::host {

bool stdout_is_terminal() {
    return isatty(STDOUT_FILENO) == 1;
}
bool stdin_is_terminal() {
    return isatty(STDIN_FILENO) == 1;
}

int terminal_width() {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        winsize size{};
        if (isatty(fd) == 1 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
            return size.ws_col;
        }
    }
    return 80;
}

namespace {

// Writes every byte, waiting for a slow reader, unless the run is ending by a signal: then only
// what the stream takes at once goes out and the rest is dropped, so that a console nobody reads
// (a paused pager, a stuck log pipe) cannot hold the run's end off.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t size = bytes.size();
        if (pending_signal() != 0) {
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) return 0;
            size = std::min<std::size_t>(size, PIPE_BUF);  // what a writable pipe takes whole
        }
        const ssize_t written = write(fd, bytes.data(), size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

int write_stdout(std::string_view bytes) {
    return write_all(STDOUT_FILENO, bytes);
}

int write_stderr(std::string_view bytes) {
    return write_all(STDERR_FILENO, bytes);
}

HostStatus open_log(const std::string& path, Fd& log) {
    // Opened without blocking, so that a FIFO nobody reads cannot hold the run; a FIFO or socket
    // is no log, as a run writing to it could wait for its reader while it holds the site's lock.
    log = Fd(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                  0644));
    if (!log.valid()) return from_errno(errno, kDosAccessDenied);
    struct stat st {};
    if (fstat(log.get(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        log.reset();
        return status_of(kDosAccessDenied, 0, EINVAL);
    }
    fcntl(log.get(), F_SETFL, O_WRONLY | O_APPEND);
    return {};
}

int write_log(int log, std::string_view bytes) {
    return write_all(log, bytes);
}

std::int64_t milliseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void wait_for_key() {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    (void)!read(STDIN_FILENO, &key, 1);  // a signal ends the wait like a key
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace travex::host
