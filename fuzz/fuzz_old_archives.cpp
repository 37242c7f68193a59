// The readers of ARC, ARJ and ZOO on any bytes: the first byte picks the reader. Whatever the
// headers claim, a reader keeps at most kMaxMembers, reads a bounded number of bytes, and never
// gives a description longer than its bound.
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
    switch (data[0] % 3) {
        case 0:
            read_arc(archive, contents);
            break;
        case 1:
            read_arj(archive, contents);
            break;
        default:
            read_zoo(archive, contents);
            break;
    }
    // One header past the bound at most: an ARJ header with its check is the largest, 2,608
    // bytes, and a ZOO entry's names at most 64 KiB.
    if (contents.members.size() > kMaxMembers || contents.count < contents.members.size() ||
        contents.description.size() > kDescriptionBytes ||
        archive.read > kHeaderBytes + 65536 + kDescriptionBytes) {
        __builtin_trap();
    }
    return 0;
}
