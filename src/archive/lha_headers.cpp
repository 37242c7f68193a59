// What libarchive does not tell of an LHA archive's members: each one's compressed size and
// method, read from its headers by travex (levels 0 to 3), in their order, which is the order
// libarchive lists them in. Only where the two lists are as long are they joined.
#include <string>
#include <vector>

#include "archive/contents.h"

namespace travex {

namespace {

struct LhaHeader {
    std::string method;  // "-lh5-"
    std::uint64_t packed = 0;
};

// The header at `at`, and where the next one begins; false at the archive's end or at a header
// that is not one.
bool read_lha_header(ArchiveBytes& bytes, std::uint64_t& at, LhaHeader& header) {
    std::string head;
    if (!read_at(bytes, at, static_cast<std::size_t>(std::min<std::uint64_t>(32, bytes.size - at)),
                 head) ||
        head.size() < 24 || head[0] == '\0' || head[2] != '-' || head[6] != '-') {
        return false;
    }
    header.method = head.substr(2, 5);
    header.packed = le32(head, 7);
    const int level = static_cast<unsigned char>(head[20]);
    std::uint64_t size = 0;  // of the header, its extended headers included
    switch (level) {
        case 0:
            size = 2 + static_cast<unsigned char>(head[0]);
            break;
        case 1: {
            // The base header, then extended headers, which the packed size counts too.
            size = 2 + static_cast<unsigned char>(head[0]);
            std::uint64_t extended = 0;
            std::string next;
            for (std::uint64_t ext = at + size - 2;; ext += extended) {
                if (!read_at(bytes, ext, 2, next)) return false;
                extended = le16(next, 0);
                if (extended == 0) break;
                if (extended > header.packed) return false;
                header.packed -= extended;
                size += extended;
            }
            break;
        }
        case 2:
            size = le16(head, 0);
            break;
        case 3:
            if (head.size() < 28) return false;
            size = le32(head, 24);
            break;
        default:
            return false;
    }
    if (size < 22) return false;
    at += size + header.packed;
    return true;
}

}  // namespace

void add_lha_sizes(ArchiveBytes& bytes, Contents& contents) {
    std::vector<LhaHeader> headers;
    for (std::uint64_t at = 0; at < bytes.size && bytes.read <= kHeaderBytes &&
                               headers.size() < contents.members.size();) {
        LhaHeader header;
        if (!read_lha_header(bytes, at, header)) break;
        headers.push_back(std::move(header));
    }
    if (headers.size() != contents.members.size()) return;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        Member& member = contents.members[i];
        if (member.directory) continue;
        member.packed = static_cast<std::int64_t>(headers[i].packed);
        member.method = headers[i].method;
    }
}

}  // namespace travex
