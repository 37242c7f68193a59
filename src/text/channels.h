// The run's file channels 1 to 255: which are free and which hold a file, the rules that a
// channel must be free to be opened and open to be used, the devices a name can stand for, and
// the close of one channel or all. Readers, the page writer and record reads open their own kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/host_file.h"
#include "text/dos_name.h"
#include "text/text.h"

namespace travex {

inline constexpr int kChannelCount = 255;
inline constexpr std::size_t kBlockSize = 65536;  // the most bytes one read or write moves

// The run's two channels: FILECFG.PRO and then the page on 1, the listing and the templates on 2.
enum RunChannel : int {
    kConfigChannel = 1,
    kPageChannel = 1,
    kListingChannel = 2,
    kTemplateChannel = 2,
};

enum class ChannelKind { free, reading, writing, records };

struct Channel {
    ChannelKind kind = ChannelKind::free;
    host::HostFile file;
    Text canonical;                  // the name as the name rules give it
    host::HostName host;             // for what a failure tells the operator
    std::unique_ptr<char[]> buffer;  // kBlockSize bytes, kept from one open to the next
    std::size_t filled = 0;          // bytes in the buffer
    std::size_t taken = 0;           // reading: bytes of it already delivered
    std::uint64_t start = 0;         // reading: file offset of buffer[0]
    bool end = false;
    bool ctrl_z = false;      // reading: the data ended at a Ctrl-Z rather than at the file's end
    bool on_console = false;  // a page on CONS: or SCRN: shares standard output with the console
    std::size_t record_length = 0;
};

// The channel by number; 52 outside 1 to 255.
Channel& channel_slot(int channel);
// The same when it holds a file; 52 when it is free.
Channel& open_channel(int channel);
// The same when it is free; 55 when it holds a file.
Channel& free_channel(int channel);
// Gives the free channel its file and names.
Channel& occupy(Channel& c, ChannelKind kind, host::HostFile file, const DosName& dos);
char* block_buffer(Channel& c);
// Whether a file that the name rules call `canonical`, or one of that identity, is open.
bool file_is_open(const Text& canonical, const host::FileIdentity* identity);

// The standard stream a device name stands for; false when the name is a file. A device that
// cannot be had, or one that only goes the other way (`wrong_way`), stops the run.
bool open_device(const DosName& dos, DeviceKind wrong_way, host::HostFile& file);

void close_channel(int channel);
// Closes every open channel and the directories the name lookup kept open. A page being written
// replaces its destination only when `keep_pages`; a failure to write it out is raised after all
// channels are closed.
void close_all(bool keep_pages);

ChannelKind channel_kind(int channel);

// Whether two names lead to the same host file; false when either does not exist.
bool same_file(const DosName& a, const DosName& b);

// The host file a name leads to, when it exists.
bool find_file(const DosName& name, host::FileIdentity& identity);

// Where a page would be written: the host path of the file it replaces or creates, and whether
// that exists, with its identity. Two pages are one file when either matches.
struct PageTarget {
    std::string path;
    bool exists = false;
    host::FileIdentity identity;
};
PageTarget page_target(const DosName& page);

}  // namespace travex
