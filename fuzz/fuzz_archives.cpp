// The readers travex has of its own on any bytes, ARC, ARJ, ZOO and a ZIP's directory: the first
// byte picks the reader. Whatever the headers claim, a reader keeps at most kMaxMembers, reads a
// bounded number of bytes, and never gives a description longer than its bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/contents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace travex;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    ArchiveBytes archive{-1, bytes, bytes.size(), 0};
    identify_archive(archive);
    archive.read = 0;
    Contents contents;
    std::uint64_t bound = kHeaderBytes + 65536 + kDescriptionBytes;
    switch (data[0] % 4) {
        case 0:
            read_arc(archive, contents);
            break;
        case 1:
            read_arj(archive, contents);
            break;
        case 2:
            read_zoo(archive, contents);
            break;
        default:
            read_zip(archive, contents);
            // The end record's search twice, the directory, and the description's local header
            // with its data, which libarchive reads a block at a time.
            bound =
                2 * (22 + 65535 + 56) + kZipDirectoryBytes + 30 + 2 * 65535 + kHeaderBytes + 65536;
            break;
    }
    // One header past the bound at most: an ARJ header with its check is the largest, 2,608
    // bytes, and a ZOO entry's names at most 64 KiB.
    if (contents.members.size() > kMaxMembers || contents.count < contents.members.size() ||
        contents.description.size() > kDescriptionBytes || archive.read > bound) {
        __builtin_trap();
    }
    return 0;
}
