/*
 * Gathers a page's bytes and, block by block, either checks them against the page being replaced
 * or writes them to the new file. The first mismatch ends the comparing for good, and writing goes
 * on from there. `run_` doubles as the open flag: commit, prepare and roll_back clear it before
 * they close or hand on the file, so the destructor's roll_back cannot end a page twice.
 */
#include "io/page_file.h"

#include <utility>

#include "dos/run_stop.h"
#include "host/page_file.h"
#include "host/signals.h"
#include "io/breaks.h"
#include "io/file_errors.h"
#include "io/names.h"

namespace travex {

PageFile::PageFile(RunState& run, DosName name, host::HostFile file)
    : run_(&run), name_(std::move(name)), file_(std::move(file)) {
    on_console_ = name_.device != DeviceKind::none;
    comparing_ = file_.page.replaced.valid();
    // Less than a block is left between calls of `put`, so a further piece of up to half a block
    // fits without reallocating.
    gathered_.reserve(kBlockSize + kBlockSize / 2);
}

PageFile::PageFile(PageFile&& other) noexcept
    : run_(std::exchange(other.run_, nullptr)),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      gathered_(std::move(other.gathered_)),
      on_console_(other.on_console_),
      comparing_(other.comparing_),
      compared_(other.compared_) {}

PageFile& PageFile::operator=(PageFile&& other) noexcept {
    if (this != &other) {
        // The page held until now must be ended before its file is overwritten. Without the
        // self-check above, moving a page onto itself would drop it here.
        roll_back();
        run_ = std::exchange(other.run_, nullptr);
        name_ = std::move(other.name_);
        file_ = std::move(other.file_);
        gathered_ = std::move(other.gathered_);
        on_console_ = other.on_console_;
        comparing_ = other.comparing_;
        compared_ = other.compared_;
    }
    return *this;
}

bool PageFile::same_as_old() {
    return host::holds_at(file_.page.replaced.get(), compared_, gathered_);
}

// Copies just the `compared_` bytes that matched; the block that differs is still in `gathered_`,
// and `write_out` sends it next.
void PageFile::differ() {
    comparing_ = false;
    const host::HostStatus status = host::copy_bytes(file_.page.replaced.get(), file_, compared_);
    file_.page.replaced.reset();
    if (!status.ok()) raise_transfer_error(*run_, status, name_, false);
}

// Needs `write_out` first, so that `compared_` counts the whole page. If 3000 bytes matched an old
// page of 5000, the sizes differ: the 3000 are copied and the page counts as changed.
bool PageFile::came_out_unchanged() {
    if (!comparing_) return false;
    if (host::file_size_of(file_.page.replaced.get()) == compared_) return true;
    differ();  // the old page was longer
    return false;
}

void PageFile::write_out() {
    if (gathered_.empty()) return;
    check_break();
    if (comparing_ && same_as_old()) {
        compared_ += gathered_.size();
        gathered_.clear();
        return;
    }
    if (comparing_) differ();
    // What the console shows first comes first, and a page that may keep the run waiting (a
    // FIFO, a device) finds the console up to date.
    if (on_console_) run_->console.flush();
    if (!file_.kind.seekable) run_->console.show();
    const host::HostStatus status = host::write_file(file_, gathered_.data(), gathered_.size());
    gathered_.clear();  // on a failure the bytes of this write-out are lost
    if (!status.ok()) raise_transfer_error(*run_, status, name_, file_.kind.device);
}

void PageFile::put(std::string_view bytes) {
    check_break();
    if (run_ == nullptr) raise_error(kBadFileMode);
    gathered_.append(bytes);
    // The limit is tested after the append, so one write-out can exceed a block. A device gets
    // each piece at once.
    if (gathered_.size() >= kBlockSize || file_.kind.device) write_out();
}

void PageFile::commit() {
    if (run_ == nullptr) raise_error(kBadFileMode);
    write_out();
    if (came_out_unchanged()) return roll_back();
    // Cleared before the close, so that a failed close leaves a page that is no longer open and is
    // not closed again by the destructor.
    run_ = nullptr;
    const bool device = file_.kind.device;
    const host::HostStatus status = host::close_file(file_, true);
    if (status.ok()) return;
    if (status.error == host::kInterrupted) check_break();
    if (device) raise_error(kDeviceIoError);
    raise_error(status.error == host::kDosDiskFull ? kDiskFull : kPathFileAccessError);
}

// An empty `temp_name` in the result tells the caller that there is nothing to rename.
host::PreparedPage PageFile::prepare(host::Fd& dir) {
    if (run_ == nullptr) raise_error(kBadFileMode);
    write_out();
    if (came_out_unchanged()) {
        roll_back();
        return host::PreparedPage{};
    }
    RunState& run = *std::exchange(run_, nullptr);
    host::PreparedPage prepared;
    if (!file_.page.pending()) {
        host::close_file(file_, true);
        return prepared;
    }
    const host::HostStatus status = host::prepare_page(file_, dir, prepared);
    file_ = host::HostFile{};
    if (!status.ok()) raise_transfer_error(run, status, name_, false);
    return prepared;
}

void PageFile::roll_back() noexcept {
    if (run_ == nullptr) return;
    RunState& run = *std::exchange(run_, nullptr);
    // A page written in place has already sent its earlier blocks, so the rest follows. After a
    // failed write-out `gathered_` is empty, and the lost bytes are not tried again.
    if (!file_.page.pending() && !gathered_.empty() && host::pending_signal() == 0) {
        if (on_console_) run.console.flush();
        (void)host::write_file(file_, gathered_.data(), gathered_.size());
    }
    gathered_.clear();
    host::close_file(file_, false);
}

PageFile open_page(RunState& run, const DosName& dos) {
    check_break();
    run.console.show();
    host::HostFile file;
    if (!open_device(dos, DeviceKind::keyboard, file)) {
        const host::HostStatus status = host::open_page(run.walk, dos.host, file);
        if (!status.ok()) raise_open_error(run, status, OpenKind::writing, dos);
    }
    return PageFile(run, dos, std::move(file));
}

}  // namespace travex
