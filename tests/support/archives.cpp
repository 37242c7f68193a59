/*
 * Builds whole archives in memory as byte strings, laying out each format's headers by hand and
 * storing member contents uncompressed. The builders take files in the order given and append as
 * they go, so an offset is simply the length reached so far. `put` writes the little-endian
 * numbers and `crc32` the checksums for ZIP and both RAR forms, while tar holds its numbers as
 * octal text. Several constants count the bytes appended around them, so adding or dropping a
 * field means changing those too.
 */
#include "support/archives.h"

#include <cstdio>

namespace travex::testing {

namespace {

// Works bit by bit, lowest bit first, from a register of all ones that is inverted at the end.
// Empty input gives 0.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) {
        c ^= static_cast<unsigned char>(b);
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}
// Appends the low `bytes` bytes of `n`, lowest first: 300 in two bytes becomes 2C 01. Higher bytes
// are dropped silently, so a value must fit its field.
void put(std::string& out, std::uint64_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
}

}  // namespace

std::string zip_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time) {
    std::string out, directory;
    const std::vector<ArchivedFile>& all = files;
    for (const ArchivedFile& f : all) {
        const std::size_t at = out.size();
        // The local header and the central directory entry share most fields, so one pass writes
        // both, and the tests on `part` add what only the directory holds. `at` is taken before
        // the local header is written, because the directory entry points back to it.
        for (std::string* part : {&out, &directory}) {
            *part += part == &out ? std::string("PK\3\4") : std::string("PK\1\2");
            if (part == &directory) put(*part, 20, 2);
            put(*part, 10, 2);
            put(*part, 0, 2);  // flags
            put(*part, 0, 2);  // stored
            put(*part, time, 2);
            put(*part, date, 2);
            put(*part, crc32(f.bytes), 4);
            put(*part, f.bytes.size(), 4);
            put(*part, f.bytes.size(), 4);
            put(*part, f.name.size(), 2);
            put(*part, 0, 2);
            if (part == &directory) {
                put(*part, 0, 6);
                // 0x10 is the MS-DOS directory attribute. `back()` needs a name that is not empty.
                put(*part, f.name.back() == '/' ? 0x10 : 0, 4);
                put(*part, at, 4);
            }
            *part += f.name;
        }
        out += f.bytes;
    }
    // Taken before the directory is appended, since the end record must say where it starts.
    const std::size_t directory_at = out.size();
    out += directory;
    out += "PK\5\6";
    put(out, 0, 4);
    put(out, all.size(), 2);
    put(out, all.size(), 2);
    put(out, directory.size(), 4);
    put(out, directory_at, 4);
    put(out, 0, 2);
    return out;
}

std::string tar_of(const std::vector<ArchivedFile>& files, std::time_t mtime) {
    std::string out;
    for (const ArchivedFile& f : files) {
        std::string header(512, '\0');
        // Overwrites in place, so the header stays 512 bytes and the rest of the field stays NUL.
        // The name must fit in the 100 bytes before the next field.
        header.replace(0, f.name.size(), f.name);
        char field[16];
        // Seven octal digits and the NUL from snprintf fill the eight bytes; the explicit length
        // in `replace` copies that NUL too.
        std::snprintf(field, sizeof field, "%07o", 0644);
        header.replace(100, 8, field, 8);
        header.replace(108, 8, field, 8);
        header.replace(116, 8, field, 8);
        // Octal again: 10 bytes of content give "00000000012".
        std::snprintf(field, sizeof field, "%011o", static_cast<unsigned>(f.bytes.size()));
        header.replace(124, 12, field, 12);
        std::snprintf(field, sizeof field, "%011lo", static_cast<unsigned long>(mtime));
        header.replace(136, 12, field, 12);
        // The checksum is defined with its own field read as spaces, so they go in before the sum,
        // and the other fields must be final by then.
        header.replace(148, 8, "        ");
        header[156] = '0';
        // The literal is split because "\000" would be read as one NUL, and the length keeps the
        // embedded NUL.
        header.replace(257, 8,
                       std::string("ustar\0"
                                   "00",
                                   8));
        unsigned sum = 0;
        for (const char c : header) sum += static_cast<unsigned char>(c);
        std::snprintf(field, sizeof field, "%06o", sum);
        // Six digits and a NUL replace seven of the spaces; the eighth stays.
        header.replace(148, 7, field, 7);
        // Contents are padded to whole blocks: 10 bytes get 502 NULs, and the outer remainder
        // gives 512 bytes none.
        out += header + f.bytes + std::string((512 - f.bytes.size() % 512) % 512, '\0');
    }
    return out + std::string(1024, '\0');
}

std::string arc_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time) {
    std::string out;
    for (const ArchivedFile& f : files) {
        // Without a slash, `rfind` returns npos, and adding 1 wraps to 0, which keeps the whole
        // name.
        std::string name = f.name.substr(f.name.rfind('/') + 1);
        name.resize(13, '\0');
        out += "\x1A\x02" + name;
        put(out, f.bytes.size(), 4);
        put(out, date, 2);
        put(out, time, 2);
        put(out, 0, 2);
        put(out, f.bytes.size(), 4);
        out += f.bytes;
    }
    return out + std::string("\x1A\0", 2);
}

std::string zoo_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time) {
    std::string out = "ZOO 2.10 Archive.\x1A";
    out.resize(20, '\0');
    put(out, 0xFDC4A7DC, 4);
    // This header is 34 bytes long, so the first entry starts there. The negated value after it
    // makes the pair sum to zero in 32 bits.
    put(out, 34, 4);
    put(out, static_cast<std::uint32_t>(-34), 4);
    out += std::string("\x02\x00", 2);
    for (const ArchivedFile& f : files) {
        // An entry takes 56 bytes and its data follows directly. A first file of 10 bytes has its
        // entry at 34, its data at 90 and the next entry at 100.
        const std::size_t at = out.size(), next = at + 56 + f.bytes.size();
        std::string entry;
        put(entry, 0xFDC4A7DC, 4);
        entry += std::string("\x02\x00", 2);  // the entry's kind; stored
        put(entry, next, 4);
        put(entry, at + 56, 4);
        put(entry, date, 2);
        put(entry, time, 2);
        put(entry, 0, 2);
        put(entry, f.bytes.size(), 4);
        put(entry, f.bytes.size(), 4);
        entry += std::string("\x02\x01\x00\x00", 4);
        put(entry, 0, 6);
        std::string name = f.name.substr(f.name.rfind('/') + 1);
        name.resize(13, '\0');
        entry += name;
        put(entry, 0, 5);  // no long name, no directory
        out += entry + f.bytes;
    }
    std::string end;
    put(end, 0xFDC4A7DC, 4);
    // The zeros include the offset of a next entry, which ends the chain.
    end.resize(56, '\0');
    return out + end;
}

std::string rar_of(const std::vector<ArchivedFile>& files, std::uint16_t date, std::uint16_t time) {
    // Each block: its check (the low half of the CRC-32 of what follows it), then the rest.
    const auto block = [](const std::string& rest) {
        std::string out;
        put(out, crc32(rest) & 0xFFFF, 2);
        return out + rest;
    };
    std::string out("Rar!\x1A\x07\x00", 7);
    std::string main = "\x73";
    put(main, 0, 2);
    // Counts the 11 bytes of `main` and the two check bytes that `block` puts before them.
    put(main, 13, 2);
    put(main, 0, 6);
    out += block(main);
    for (const ArchivedFile& f : files) {
        std::string name = f.name;
        for (char& c : name) c = c == '/' ? '\\' : c;
        std::string header = "\x74";
        put(header, 0x8000, 2);  // a long block: the data follows
        // 32 is 30 bytes of fixed fields plus the two check bytes; the data is not counted.
        put(header, 32 + name.size(), 2);
        put(header, f.bytes.size(), 4);
        put(header, f.bytes.size(), 4);
        put(header, 0, 1);  // MS-DOS
        put(header, crc32(f.bytes), 4);
        put(header, time, 2);
        put(header, date, 2);
        put(header, 20, 1);
        put(header, 0x30, 1);  // stored
        put(header, name.size(), 2);
        put(header, 0x20, 4);
        out += block(header + name) + f.bytes;
    }
    std::string end = "\x7B";
    put(end, 0x4000, 2);
    put(end, 7, 2);
    return out + block(end);
}

std::string rar5_of(const std::vector<ArchivedFile>& files, std::uint32_t mtime) {
    // Writes seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes
    // AC 02. Testing at the end lets 0 still produce one byte.
    const auto vint = [](std::string& out, std::uint64_t n) {
        do {
            out += static_cast<char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
            n >>= 7;
        } while (n != 0);
    };
    // Each header: the CRC-32 of its size and fields, its size, then its fields.
    const auto header = [&vint](const std::string& fields) {
        std::string sized;
        vint(sized, fields.size());
        sized += fields;
        std::string out;
        put(out, crc32(sized), 4);
        return out + sized;
    };
    std::string out("Rar!\x1A\x07\x01\x00", 8);
    out += header(std::string("\x01\x00\x00", 3));  // the main header, no flags
    for (const ArchivedFile& f : files) {
        std::string fields;
        vint(fields, 2);  // a file
        vint(fields, 2);  // with data
        vint(fields, f.bytes.size());
        vint(fields, 0x0002 | 0x0004);  // its time and its CRC follow
        vint(fields, f.bytes.size());
        vint(fields, 0x20);
        put(fields, mtime, 4);
        put(fields, crc32(f.bytes), 4);
        vint(fields, 0);  // stored
        vint(fields, 0);  // Windows
        vint(fields, f.name.size());
        // The name joins the fields so that the header's size and CRC cover it; the data stays
        // outside both.
        out += header(fields + f.name) + f.bytes;
    }
    return out + header(std::string("\x05\x00\x00", 3));
}

}  // namespace travex::testing
