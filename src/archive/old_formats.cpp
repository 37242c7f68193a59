// The member headers of ARC, ARJ and ZOO archives, which libarchive does not read. Each reader
// walks its archive's chain of headers forward only, so that no archive can make it loop, and
// stops once it has read kHeaderBytes, keeping what it read.
#include <array>
#include <cstdint>
#include <string>

#include "archive/contents.h"

namespace travex {

namespace {

// Each entry is one byte value carried through eight shifts, lowest bit first, each set bit that
// leaves folding in the constant. For n = 128, seven shifts give 1 and the eighth gives
// 0xEDB88320.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    // The shift binds tighter than the XOR, so the table's entry is combined with c >> 8. The cast
    // keeps a byte above 0x7F from being sign-extended.
    for (const char b : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ c >> 8;
    return c ^ 0xFFFFFFFFu;
}

// The bytes of a field up to its first NUL.
std::string c_string(std::string_view field) {
    // A field with no NUL is taken whole, since find then gives npos as the length.
    return std::string(field.substr(0, field.find('\0')));
}
// A DOS name with its directories as "/" separates them.
std::string slashed(std::string name) {
    for (char& c : name) c = c == '\\' ? '/' : c;
    return name;
}

// Gives back false so that a reader can note the reason and stop in one statement. Members already
// added stay in `contents`.
bool fail(Contents& contents, std::string why) {
    contents.why = std::move(why);
    return false;
}
bool truncated(Contents& contents, std::uint64_t at) {
    return fail(contents, "it ends in a header at byte " + std::to_string(at));
}

// Past kHeaderBytes read, what was read is kept and the rest left.
bool out_of_budget(const ArchiveBytes& bytes, Contents& contents) {
    // Tested between headers, so the last one read may pass the bound. The readers return true on
    // it: a listing cut short is no failure.
    if (bytes.read <= kHeaderBytes) return false;
    contents.cut = true;
    return true;
}

// A stored member's text, when it is the archive's description.
void take_description(ArchiveBytes& bytes, Contents& contents, const Member& member,
                      std::uint64_t data, bool stored) {
    // Packed members are turned away first, as nothing here unpacks data.
    if (!stored || !takes_description(contents, member)) return;
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::int64_t>(member.packed, static_cast<std::int64_t>(kDescriptionBytes)));
    // A failed read only leaves the archive without a description; the reader goes on to its next
    // member.
    contents.has_description = read_at(bytes, data, n, contents.diz);
}

const char* arc_method(int type) {
    static const char* const names[] = {"",         "stored",   "stored",   "packed",
                                        "squeezed", "crunched", "crunched", "crunched",
                                        "crunched", "squashed", "crushed",  "distilled"};
    // Type 30, a directory, passes read_arc's own check but lies outside the table, and so gets an
    // empty method.
    return type >= 1 && type <= 11 ? names[type] : "";
}

}  // namespace

// The mark is a single byte, which many other files could begin with, so the name is tested too:
// it must end within its 13 bytes, not be empty, and hold no space or control character.
bool is_arc_header(std::string_view head) {
    if (head.size() < 29 || head[0] != '\x1A' || head[1] < 1 || head[1] > 11) return false;
    const std::string_view name = head.substr(2, 13);
    const std::size_t end = name.find('\0');
    if (end == 0 || end == std::string_view::npos) return false;
    for (std::size_t i = 0; i < end; ++i) {
        // Compared as unsigned, so that names with characters above 0x7F pass.
        if (static_cast<unsigned char>(name[i]) <= ' ') return false;
    }
    return true;
}

bool read_arc(ArchiveBytes& bytes, Contents& contents) {
    std::string header;
    // An archive that stops just after a member's data, with no end mark, leaves the loop here and
    // counts as read.
    for (std::uint64_t at = 0; at < bytes.size;) {
        if (out_of_budget(bytes, contents)) return true;
        // Only the mark and type are read at first: an end mark may be the archive's last two
        // bytes, where a whole header would not fit.
        if (!read_at(bytes, at, 2, header)) return truncated(contents, at);
        if (header[0] != '\x1A') {
            return fail(contents, "it has no header mark at byte " + std::to_string(at));
        }
        const int type = static_cast<unsigned char>(header[1]);
        if (type == 0) return true;  // the archive's end
        if (type == 31) {            // the end of a directory's members
            at += 2;
            continue;
        }
        if (type > 11 && (type < 20 || type > 30)) {
            return fail(contents, "it has a header of unknown kind " + std::to_string(type));
        }
        // Type 1 has no field for the unpacked size, hence four bytes fewer; its packed size
        // serves for both. With 100 bytes of data the next header is 125 bytes on, for other types
        // 129.
        const std::size_t size = type == 1 ? 25 : 29;
        if (!read_at(bytes, at, size, header)) return truncated(contents, at);
        const std::uint32_t packed = le32(header, 15);
        if (packed > bytes.size - at - size) {
            return fail(contents,
                        "a member's data runs past its end at byte " + std::to_string(at));
        }
        if (type <= 11 || type == 30) {  // 20..29 tell of the archive, and are no members
            Member member;
            member.name = slashed(c_string(std::string_view(header).substr(2, 13)));
            member.time = dos_time(le16(header, 19), le16(header, 21));
            member.packed = packed;
            member.size = type == 1 ? packed : le32(header, 25);
            member.method = arc_method(type);
            member.directory = type == 30;
            // This has to come before add_member, which is given the member by move.
            take_description(bytes, contents, member, at + size, type <= 2);
            add_member(contents, std::move(member));
        }
        at += size + packed;
    }
    return true;
}

bool is_arj_header(std::string_view head) {
    if (head.size() < 4 || le16(head, 0) != 0xEA60) return false;
    const std::size_t size = le16(head, 2);
    // `head` must hold the mark and size, the header and its check: 38 bytes for the smallest
    // header, 2608 for the largest. A shorter `head` is refused even if its header is sound.
    if (size < 30 || size > 2600 || head.size() < 4 + size + 4) return false;
    return crc32(head.substr(4, size)) == le32(head, 4 + size);
}

bool read_arj(ArchiveBytes& bytes, Contents& contents) {
    std::string header;
    bool main = true;
    // The loop has no condition of its own: it ends at a header of size 0, at the bound or at a
    // failure.
    for (std::uint64_t at = 0;;) {
        if (out_of_budget(bytes, contents)) return true;
        if (!read_at(bytes, at, 4, header)) return truncated(contents, at);
        if (le16(header, 0) != 0xEA60) {
            return fail(contents, "it has no header mark at byte " + std::to_string(at));
        }
        const std::size_t size = le16(header, 2);
        if (size == 0) return true;  // the archive's end
        if (size < 30 || size > 2600) {
            return fail(contents, "it has a header of " + std::to_string(size) + " bytes");
        }
        if (!read_at(bytes, at + 4, size + 4, header)) return truncated(contents, at);
        // A view into `header`, so nothing else may be read into that string until this member is
        // done; the extended headers have their own.
        const std::string_view basic = std::string_view(header).substr(0, size);
        if (crc32(basic) != le32(header, size)) {
            return fail(contents, "a header fails its check at byte " + std::to_string(at));
        }
        // With at = 0 and size = 40, this is 48. No extended header makes the data begin at 50;
        // one of 10 bytes makes it 48 + 2 + 10 + 4 + 2 = 66.
        std::uint64_t data = at + 4 + size + 4;
        for (std::string extended;;) {  // extended headers, each with its size and check
            if (!read_at(bytes, data, 2, extended)) return truncated(contents, data);
            const std::uint16_t more = le16(extended, 0);
            data += 2;
            if (more == 0) break;
            data += more + 4u;
        }
        // The first byte tells how long the fixed fields are, and the name follows them. At least
        // 30 covers each offset read below, and at most `size` keeps substr from throwing.
        const std::size_t fixed = static_cast<unsigned char>(basic[0]);
        if (fixed < 30 || fixed > size) {
            return fail(contents, "a header's fields pass its end at byte " + std::to_string(at));
        }
        const std::uint32_t packed = main ? 0 : le32(basic, 12);  // the main header has no data
        if (data > bytes.size || packed > bytes.size - data) {
            return fail(contents,
                        "a member's data runs past its end at byte " + std::to_string(at));
        }
        if (!main) {
            Member member;
            member.name = slashed(c_string(basic.substr(fixed)));
            // An archive made on UNIX or NeXT holds seconds since 1970 for the time.
            const int host = static_cast<unsigned char>(basic[3]);
            // The DOS time's low half is the time and its high half the date, which dos_time takes
            // first.
            member.time = host == 2 || host == 8 ? utc_time(le32(basic, 8))
                                                 : dos_time(le16(basic, 10), le16(basic, 8));
            member.packed = packed;
            member.size = le32(basic, 16);
            const int method = static_cast<unsigned char>(basic[5]);
            member.method = method == 0 ? "stored" : "method " + std::to_string(method);
            member.directory = basic[6] == 3;
            member.encrypted = (basic[4] & 1) != 0;
            // A stored member that is encrypted is left out, as its bytes are not readable text.
            take_description(bytes, contents, member, data, method == 0 && !member.encrypted);
            add_member(contents, std::move(member));
        }
        main = false;
        at = data + packed;
    }
}

bool read_zoo(ArchiveBytes& bytes, Contents& contents) {
    std::string header;
    if (!read_at(bytes, 0, 34, header)) return truncated(contents, 0);
    // The first entry's offset is followed by its negative, and the two add up to 0 in 32 bits: 42
    // and 0xFFFFFFD6, for example.
    if (le32(header, 20) != 0xFDC4A7DCu || le32(header, 24) + le32(header, 28) != 0) {
        return fail(contents, "its header is not a ZOO archive's");
    }
    // Each entry names the next; only a chain that goes forward is followed.
    for (std::uint64_t at = le32(header, 24);;) {
        if (out_of_budget(bytes, contents)) return true;
        if (!read_at(bytes, at, 56, header)) return truncated(contents, at);
        if (le32(header, 0) != 0xFDC4A7DCu) {
            return fail(contents, "it has no entry mark at byte " + std::to_string(at));
        }
        const std::uint32_t next = le32(header, 6);
        // Must be tested before the next line, which would take 0 for a step back.
        if (next == 0) return true;  // the entry that ends the chain
        // An entry that names itself is refused too, so `at` grows with each turn and the loop
        // ends.
        if (next <= at)
            return fail(contents, "its chain of entries goes back at byte " + std::to_string(at));
        Member member;
        member.name = c_string(std::string_view(header).substr(38, 13));
        // A length above 2 means that both length bytes read below are there.
        if (header[4] == 2 && le16(header, 51) > 2) {  // a long name and a directory follow
            std::string more;
            if (!read_at(bytes, at + 56, le16(header, 51), more)) return truncated(contents, at);
            const std::size_t name = static_cast<unsigned char>(more[0]);
            const std::size_t dir = static_cast<unsigned char>(more[1]);
            // With 12 bytes in all, names of 6 and 4 just fit; 6 and 5 would need 13. This also
            // keeps the substr calls within `more`.
            if (2 + name + dir > more.size()) {
                return fail(contents,
                            "an entry's names pass its end at byte " + std::to_string(at));
            }
            if (name > 0) member.name = c_string(std::string_view(more).substr(2, name));
            const std::string directory = c_string(std::string_view(more).substr(2 + name, dir));
            if (!directory.empty()) member.name = directory + "/" + member.name;
        }
        // Done after the directory is joined on, so that its backslashes are turned as well.
        member.name = slashed(std::move(member.name));
        member.time = dos_time(le16(header, 14), le16(header, 16));
        member.size = le32(header, 20);
        member.packed = le32(header, 24);
        const int method = static_cast<unsigned char>(header[5]);
        member.method = method == 0 ? "stored" : method == 1 ? "LZW" : method == 2 ? "LZH" : "";
        if (header[30] == 0) {  // a deleted entry stays in the chain
            // Counted from the archive's start, not from the entry. The first test below keeps the
            // subtraction from wrapping.
            const std::uint32_t data = le32(header, 10);
            if (data > bytes.size ||
                static_cast<std::uint64_t>(member.packed) > bytes.size - data) {
                return fail(contents,
                            "a member's data runs past its end at byte " + std::to_string(at));
            }
            take_description(bytes, contents, member, data, method == 0);
            add_member(contents, std::move(member));
        }
        at = next;
    }
}

}  // namespace travex
