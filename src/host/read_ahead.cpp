#include "host/read_ahead.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "host/fd.h"
#include "host/reading.h"
#include "host/signals.h"

namespace travex::host {

namespace {

constexpr std::uint32_t kRing = 32;  // rows read and not yet taken, at most
constexpr unsigned kHelpers = 4;     // more lose: they contend for the one file's locks

// A count that only grows and that a thread may sleep on until it reaches a value; whoever makes
// it grow wakes the sleepers, of which there usually are none.
struct Count {
    std::atomic<std::uint32_t> value{0};
    std::atomic<std::uint32_t> sleepers{0};
};

struct Slot {
    Count done;  // the row index + 1 of the last row read into it
    bool ok = false;
    std::vector<char> bytes;
    std::size_t got = 0;
};

struct ReadAhead {
    HostName name;
    Fd dir;  // the file's directory, the helpers' own descriptor
    std::string leaf;
    std::vector<AheadRow> rows;
    std::array<Slot, kRing> slots;
    std::atomic<std::uint32_t> next{0};  // the next row a helper claims
    Count taken;                         // the rows the run has taken
    std::vector<std::jthread> helpers;   // last, so that they are stopped and joined first
};

std::unique_ptr<ReadAhead>& current() {
    static std::unique_ptr<ReadAhead> ahead;
    return ahead;
}

// The processors this process may run on: the helpers and the run each want one.
unsigned processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void grow_to(Count& count, std::uint32_t value) {
    // Sequentially consistent with the sleeper's two steps: either the sleeper sees the new value,
    // or this sees the sleeper.
    count.value.store(value);
    if (count.sleepers.load() != 0) {
        syscall(SYS_futex, &count.value, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    }
}

// Sleeps while `count` still holds `seen`, for a millisecond at most: a stop or a signal is then
// noticed even when nobody wakes the sleeper.
void sleep_on(Count& count, std::uint32_t seen) {
    count.sleepers.fetch_add(1);
    if (count.value.load() == seen) {
        const struct timespec most { 0, 1000000 };
        syscall(SYS_futex, &count.value, FUTEX_WAIT_PRIVATE, seen, &most, nullptr, 0);
    }
    count.sleepers.fetch_sub(1);
}

// Waits until `count` reaches `target`. A wait is usually a microsecond or two, so it spins first,
// then gives the processor away, and only then sleeps. False when the helpers are told to stop
// (`stop`), or, for the run's own wait (no `stop`), when a signal the run ends by came in.
bool wait_for(Count& count, std::uint32_t target, const std::stop_token* stop) {
    for (int tries = 0;; ++tries) {
        const std::uint32_t seen = count.value.load(std::memory_order_acquire);
        if (seen >= target) return true;
        if (stop != nullptr ? stop->stop_requested() : pending_signal() != 0) return false;
        if (tries < 1000) {
            relax();
        } else if (tries < 1100) {
            std::this_thread::yield();
        } else {
            sleep_on(count, seen);
        }
    }
}

// One row, as the row's own read would go. Non-blocking, so that a FIFO put where the listing was
// is a failed read rather than a helper waiting for a writer.
void read_row(const ReadAhead& ahead, const AheadRow& row, Slot& slot) {
    slot.ok = false;
    slot.got = 0;
    const Fd fd(
        openat(ahead.dir.get(), ahead.leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid() || !deny_writes_on(fd.get()).ok()) return;
    slot.bytes.resize(row.length);
    while (slot.got < row.length) {
        const ssize_t n = pread(fd.get(), slot.bytes.data() + slot.got, row.length - slot.got,
                                static_cast<off_t>(row.offset + slot.got));
        if (n < 0) return;  // no EINTR: the helpers block every signal
        if (n == 0) break;
        slot.got += static_cast<std::size_t>(n);
    }
    slot.ok = true;
}

void read_rows(std::stop_token stop, ReadAhead& ahead) {
    for (;;) {
        const std::uint32_t i = ahead.next.fetch_add(1);
        if (i >= ahead.rows.size()) return;
        // Row i takes the slot of row i - kRing, once the run has taken that.
        if (i >= kRing && !wait_for(ahead.taken, i - kRing + 1, &stop)) return;
        Slot& slot = ahead.slots[i % kRing];
        read_row(ahead, ahead.rows[i], slot);
        grow_to(slot.done, i + 1);
    }
}

}  // namespace

bool start_read_ahead(const HostName& name, std::vector<AheadRow> rows) {
    stop_read_ahead();
    const unsigned spare = processors() - 1;
    // Rows are counted in 32 bits, which a futex can sleep on, with room above the last.
    if (rows.empty() || rows.size() > INT32_MAX || spare == 0) return false;
    Resolved at;
    struct stat st {};
    if (!resolve(name, at).ok() || !at.exists || fstatat(at.dir.fd, at.leaf.c_str(), &st, 0) != 0 ||
        !S_ISREG(st.st_mode)) {
        return false;
    }
    auto ahead = std::make_unique<ReadAhead>();
    ahead->dir.reset(fcntl(at.dir.fd, F_DUPFD_CLOEXEC, 0));
    if (!ahead->dir.valid()) return false;
    ahead->name = name;
    ahead->leaf = at.leaf;
    ahead->rows = std::move(rows);
    // A signal is the run's to notice: the helpers block them all.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const unsigned count = std::min(kHelpers, spare);
    try {
        for (unsigned i = 0; i < count; ++i)
            ahead->helpers.emplace_back(read_rows, std::ref(*ahead));
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the rows not read ahead are read by the run.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (ahead->helpers.empty()) return false;
    current() = std::move(ahead);
    return true;
}

bool take_read_ahead(const HostName& name, std::uint64_t offset, char* buffer, std::size_t& got,
                     bool& at_end) {
    ReadAhead* ahead = current().get();
    if (ahead == nullptr) return false;
    const std::uint32_t i = ahead->taken.value.load(std::memory_order_relaxed);
    if (i >= ahead->rows.size() || ahead->rows[i].offset != offset || !(ahead->name == name)) {
        stop_read_ahead();
        return false;
    }
    Slot& slot = ahead->slots[i % kRing];
    if (!wait_for(slot.done, i + 1, nullptr) || !slot.ok) {
        stop_read_ahead();
        return false;
    }
    std::copy_n(slot.bytes.data(), slot.got, buffer);
    got = slot.got;
    at_end = slot.got < ahead->rows[i].length;
    grow_to(ahead->taken, i + 1);
    return true;
}

void stop_read_ahead() {
    current().reset();
}

}  // namespace travex::host
