// The page file, the one kind of file the run writes, from its open to its commit or roll-back:
//
//   open         `open_page` has made the page's temporary file in the destination's directory
//                (or opened the FIFO or character device it is written in place); `put` gathers
//                bytes and sends them in blocks. The destination is untouched. While the bytes
//                are those of the page it replaces, they are only compared with it and nothing
//                is written; at the first that differs, what came before is copied over.
//   written      `commit` has sent the last bytes and synced them; or `prepare` has sent them
//                and left the page under a temporary name in its directory, for a publication
//                to put in place with the other pages of the board.
//   committed    `commit` has renamed the temporary file over the destination, keeping its owner
//                and mode; or, when the bytes are those of the page already there, dropped it
//                unwritten and left that page untouched, inode and times included. Only this
//                makes a page visible.
//   rolled back  the page went without `commit`, or `commit` failed: the temporary file is gone
//                and the destination keeps its old bytes. A FIFO or device page is given the
//                bytes gathered so far, unless the run ends by a signal.
//
// A page file is moved, never copied; committed or rolled back, it holds no file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_name.h"
#include "host/fd.h"
#include "host/host_file.h"
#include "host/page_commit.h"
#include "io/run_state.h"

namespace travex {

class PageFile {
  public:
    PageFile() = default;
    PageFile(RunState& run, DosName name, host::HostFile file);
    PageFile(PageFile&& other) noexcept;
    PageFile& operator=(PageFile&& other) noexcept;
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    ~PageFile() { roll_back(); }

    // Whether the page is open: neither committed nor rolled back.
    bool is_open() const { return run_ != nullptr; }
    void put(std::string_view bytes);
    // Sends what is gathered, syncs it and lets the page replace its destination. A page that is
    // not open stops the run with 54.
    void commit();
    // Drops the page; nothing happens to one that is not open.
    void roll_back() noexcept;
    // Sends what is gathered and ends the page's writing: `dir` takes over its directory. A page
    // written in place is done with; one whose bytes are those of the file it replaces needs no
    // rename.
    host::PreparedPage prepare(host::Fd& dir);

  private:
    void write_out();
    // Whether the gathered bytes are the old page's at the place reached.
    bool same_as_old();
    // The page differs from the old one: what was only compared so far is copied into it.
    void differ();
    // At the end: whether the page came out as the old one, whole.
    bool came_out_unchanged();

    RunState* run_ = nullptr;
    DosName name_;
    host::HostFile file_;
    std::string gathered_;
    bool on_console_ = false;  // CONS: or SCRN:, which share standard output with the console
    bool comparing_ = false;   // every byte so far is the old page's: nothing written yet
    std::uint64_t compared_ = 0;
};

// Opens the page `name` for writing.
PageFile open_page(RunState& run, const DosName& name);

}  // namespace travex
