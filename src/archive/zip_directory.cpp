// A ZIP's central directory, read for what libarchive does not tell of its members: each one's
// compressed size, and whether its name is marked UTF-8. The directory is found from its end
// record (through the ZIP64 one where that is used) and read as far as kHeaderBytes allow; a
// self-extracting archive's offsets may be shifted by its program, so the directory is found by
// its size, before the end record, and its members taken in the order of their offsets, the
// order libarchive lists them in.
#include <algorithm>
#include <string>
#include <vector>

#include "archive/contents.h"

namespace travex {

bool find_zip_directory(ArchiveBytes& bytes, std::uint64_t& at, std::uint64_t& size) {
    const std::uint64_t span = std::min<std::uint64_t>(bytes.size, 22 + 65535);
    std::string tail;
    if (bytes.size < 22 || !read_at(bytes, bytes.size - span, span, tail)) return false;
    for (std::size_t end = tail.size() - 22 + 1; end-- > 0;) {
        if (tail.compare(end, 4, "PK\5\6") != 0 ||
            end + 22 + little_endian(tail, end + 20, 2) != tail.size()) {
            continue;
        }
        const std::uint64_t record = bytes.size - span + end;
        size = little_endian(tail, end + 12, 4);
        const bool zip64 = size == 0xFFFFFFFF || little_endian(tail, end + 16, 4) == 0xFFFFFFFF ||
                           little_endian(tail, end + 10, 2) == 0xFFFF;
        if (zip64 && end >= 20 && tail.compare(end - 20, 4, "PK\6\7") == 0) {
            const std::uint64_t record64 = little_endian(tail, end - 12, 8);
            std::string fields;
            if (record64 >= record || !read_at(bytes, record64, 56, fields) ||
                fields.compare(0, 4, "PK\6\6") != 0) {
                return false;
            }
            size = little_endian(fields, 40, 8);
            if (size > record64) return false;
            at = record64 - size;
            return true;
        }
        if (size > record) return false;
        at = record - size;
        return true;
    }
    return false;
}

namespace {

struct DirectoryEntry {
    std::uint64_t offset = 0;
    std::string name;
    std::int64_t packed = -1;
    bool utf8 = false;
};

// The compressed size of an entry whose field says 0xFFFFFFFF, from its ZIP64 extra field.
std::int64_t zip64_packed(std::string_view extra, bool size_too) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t id = little_endian(extra, at, 2),
                          length = little_endian(extra, at + 2, 2);
        if (at + 4 + length > extra.size()) break;
        const std::size_t field = at + 4 + (size_too ? 8 : 0);
        if (id == 1 && field + 8 <= at + 4 + length) {
            return static_cast<std::int64_t>(little_endian(extra, field, 8));
        }
        at += 4 + length;
    }
    return -1;
}

}  // namespace

void add_zip_directory(ArchiveBytes& bytes, Contents& contents) {
    std::uint64_t at = 0, size = 0;
    if (!find_zip_directory(bytes, at, size)) return;
    std::string directory;
    if (size > kHeaderBytes || !read_at(bytes, at, static_cast<std::size_t>(size), directory)) {
        return;
    }
    std::vector<DirectoryEntry> entries;
    for (std::size_t e = 0; e + 46 <= directory.size() && directory.compare(e, 4, "PK\1\2") == 0;) {
        const std::size_t name = little_endian(directory, e + 28, 2),
                          extra = little_endian(directory, e + 30, 2),
                          comment = little_endian(directory, e + 32, 2);
        if (e + 46 + name + extra + comment > directory.size()) break;
        DirectoryEntry entry;
        entry.name = directory.substr(e + 46, name);
        entry.utf8 = (little_endian(directory, e + 8, 2) & 0x800) != 0;
        entry.offset = little_endian(directory, e + 42, 4);
        entry.packed = static_cast<std::int64_t>(little_endian(directory, e + 20, 4));
        if (entry.packed == 0xFFFFFFFF) {
            const bool size_too = little_endian(directory, e + 24, 4) == 0xFFFFFFFF;
            entry.packed =
                zip64_packed(std::string_view(directory).substr(e + 46 + name, extra), size_too);
        }
        entries.push_back(std::move(entry));
        e += 46 + name + extra + comment;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.offset < b.offset; });
    // Only where the two lists agree, member by member, are the sizes taken.
    std::vector<Member>& members = contents.members;
    if (entries.size() < members.size()) return;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (entries[i].name != members[i].name) return;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!members[i].directory) members[i].packed = entries[i].packed;
        members[i].utf8 = entries[i].utf8 || members[i].utf8;
    }
}

}  // namespace travex
