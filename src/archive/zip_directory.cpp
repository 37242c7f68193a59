// A ZIP's members as its central directory lists them, in its order, as the archivers do: names,
// times, sizes, compressed sizes and methods. The directory is found from its end record
// (through the ZIP64 one where that is used), by its size before that record, since a
// self-extracting archive's program shifts the offsets it gives; it is read up to
// kZipDirectoryBytes. Only its FILE_ID.DIZ is unpacked, by libarchive.
#include <algorithm>
#include <string>
#include <vector>

#include "archive/contents.h"

namespace travex {

bool find_zip_directory(ArchiveBytes& bytes, std::uint64_t& at, std::uint64_t& size,
                        std::uint64_t* total, std::uint64_t* offset) {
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
        if (total != nullptr) *total = little_endian(tail, end + 10, 2);
        if (offset != nullptr) *offset = little_endian(tail, end + 16, 4);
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
            if (total != nullptr) *total = little_endian(fields, 32, 8);
            if (offset != nullptr) *offset = little_endian(fields, 48, 8);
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

// The sizes a ZIP64 extra field gives for those of the entry whose field says 0xFFFFFFFF, in its
// order: the original size, then the compressed one.
void zip64_sizes(std::string_view extra, std::int64_t& size, std::int64_t& packed) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t id = little_endian(extra, at, 2),
                          length = little_endian(extra, at + 2, 2);
        if (at + 4 + length > extra.size()) return;
        std::size_t field = at + 4;
        const std::size_t end = field + length;
        if (id == 1) {
            for (std::int64_t* value : {&size, &packed}) {
                if (*value != 0xFFFFFFFF) continue;
                if (field + 8 > end) return;
                *value = static_cast<std::int64_t>(little_endian(extra, field, 8));
                field += 8;
            }
            return;
        }
        at = end;
    }
}

// The last change of an entry as its extended timestamp (UTC) gives it, or -1.
std::int64_t extended_time(std::string_view extra) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t id = little_endian(extra, at, 2),
                          length = little_endian(extra, at + 2, 2);
        if (at + 4 + length > extra.size()) return -1;
        if (id == 0x5455 && length >= 5 && (extra[at + 4] & 1) != 0) {
            return static_cast<std::int32_t>(little_endian(extra, at + 5, 4));
        }
        at += 4 + length;
    }
    return -1;
}

std::string zip_method(std::uint64_t method) {
    switch (method) {
        case 0:
            return "stored";
        case 1:
            return "shrunk";
        case 2:
        case 3:
        case 4:
        case 5:
            return "reduced";
        case 6:
            return "imploded";
        case 8:
            return "deflated";
        case 9:
            return "deflate64";
        case 12:
            return "bzip2";
        case 14:
            return "LZMA";
        case 93:
            return "Zstandard";
        case 95:
            return "xz";
        case 98:
            return "PPMd";
        case 99:
            return "AES";
        default:
            return "method " + std::to_string(method);
    }
}

// The member of a directory entry: its 46 bytes of fields, its name and its extra field.
Member zip_member(std::string_view entry) {
    const std::size_t name = little_endian(entry, 28, 2);
    const std::string_view extras = entry.substr(46 + name);
    const std::uint64_t flags = little_endian(entry, 8, 2);
    Member member;
    member.name = entry.substr(46, name);
    while (member.name.starts_with("./")) member.name.erase(0, 2);
    member.utf8 = (flags & 0x800) != 0 || valid_utf8(member.name);
    member.encrypted = (flags & 1) != 0;
    member.directory = member.name.ends_with('/') || (little_endian(entry, 38, 4) & 0x10) != 0;
    member.size = static_cast<std::int64_t>(little_endian(entry, 24, 4));
    member.packed = static_cast<std::int64_t>(little_endian(entry, 20, 4));
    zip64_sizes(extras, member.size, member.packed);
    if (const std::int64_t t = extended_time(extras); t >= 0) {
        member.time = local_time(t);
    } else {
        member.time = dos_time(le16(entry, 14), le16(entry, 12));
    }
    if (member.directory) {
        member.size = member.packed = -1;
    } else {
        member.method = zip_method(little_endian(entry, 10, 2));
    }
    return member;
}

}  // namespace

bool read_zip(ArchiveBytes& bytes, Contents& contents) {
    std::uint64_t at = 0, size = 0, total = 0, stated = 0;
    if (!find_zip_directory(bytes, at, size, &total, &stated)) {
        contents.why = "it has no ZIP end record";
        return false;
    }
    // A self-extracting archive's program shifts every offset the directory gives.
    const std::uint64_t shift = at - std::min(at, stated);
    std::string directory;
    const bool whole = size <= kZipDirectoryBytes;
    if (!read_at(bytes, at, static_cast<std::size_t>(std::min(size, kZipDirectoryBytes)),
                 directory)) {
        contents.why = "its directory cannot be read";
        return false;
    }
    std::uint64_t description_at = 0, description_packed = 0;
    std::size_t e = 0;
    for (; e + 46 <= directory.size() && directory.compare(e, 4, "PK\1\2") == 0;) {
        const std::size_t name = little_endian(directory, e + 28, 2),
                          extra = little_endian(directory, e + 30, 2),
                          comment = little_endian(directory, e + 32, 2);
        if (e + 46 + name + extra + comment > directory.size()) break;
        Member member = zip_member(std::string_view(directory).substr(e, 46 + name + extra));
        if (takes_description(contents, member)) {
            description_at = little_endian(directory, e + 42, 4) + shift + 1;
            description_packed =
                static_cast<std::uint64_t>(std::max<std::int64_t>(member.packed, 0));
        }
        e += 46 + name + extra + comment;
        if (!member.name.empty()) add_member(contents, std::move(member));
    }
    if (!whole || e < directory.size() || (total != 0 && contents.count < total)) {
        contents.cut = true;
    }
    // An end record of 16 bits that a writer let wrap counts fewer than the directory holds.
    contents.total = std::max(total, contents.count);
    if (contents.count == 0 && size > 0) {
        contents.why = "its directory holds no entry that can be read";
        return false;
    }
    if (description_at != 0)
        read_zip_description(bytes, description_at - 1, description_packed, contents);
    return true;
}

}  // namespace travex
