/*
 * Tells what kind of archive a run of bytes is and gathers its members, counts and description
 * into one record. A caller first has identify_archive name the kind from the leading bytes, then
 * passes that kind to read_contents, which picks the reader, shapes the description and counts
 * files and folders. Both work on the same ArchiveBytes, whose `read` total grows with each
 * read_at that lies within the size. The time, name and member helpers hold the rules for turning
 * raw header fields into Member values.
 */
#include "archive/contents.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <set>

#include "host/regular_files.h"

namespace travex {

const char* kind_name(ArchiveKind kind) {
    switch (kind) {
        case ArchiveKind::zip:
            return "ZIP";
        case ArchiveKind::lzh:
            return "LHA";
        case ArchiveKind::rar:
            return "RAR";
        case ArchiveKind::rar5:
            return "RAR 5";
        case ArchiveKind::seven_zip:
            return "7-Zip";
        case ArchiveKind::tar:
            return "tar";
        case ArchiveKind::tar_gzip:
            return "tar.gz";
        case ArchiveKind::arc:
            return "ARC";
        case ArchiveKind::arj:
            return "ARJ";
        case ArchiveKind::zoo:
            return "ZOO";
        case ArchiveKind::none:
            break;
    }
    return "";
}

// The date packs years since 1980 in 7 bits, the month in 4 and the day in 5; the time packs hours
// in 5, minutes in 6 and half seconds in 5. So 0x5A67 with 0x6DAF is 2025-03-07 13:45:30. An
// impossible month or a day of 0 gives year 0, no time.
MemberTime dos_time(std::uint16_t date, std::uint16_t time) {
    MemberTime t;
    const int month = date >> 5 & 15, day = date & 31;
    if (date == 0 || month < 1 || month > 12 || day < 1) return t;
    t.year = static_cast<std::int16_t>(1980 + (date >> 9));
    t.month = static_cast<std::int8_t>(month);
    t.day = static_cast<std::int8_t>(day);
    // The bit fields can hold more than a clock shows (hour 31, minute 63, second 62), so each is
    // capped and the date is still kept.
    t.hour = static_cast<std::int8_t>(std::min(time >> 11, 23));
    t.minute = static_cast<std::int8_t>(std::min(time >> 5 & 63, 59));
    t.second = static_cast<std::int8_t>(std::min((time & 31) * 2, 59));
    return t;
}

MemberTime utc_time(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds(seconds)};
    // floor rounds towards the past, so -1 becomes 23:59:59 on 1969-12-31 and the clock part is
    // never negative.
    const sys_days day = floor<days>(at);
    const year_month_day date(day);
    const hh_mm_ss clock(at - day);
    if (!date.ok() || date.year() < year(1) || date.year() > year(9999)) return {};
    return MemberTime{static_cast<std::int16_t>(static_cast<int>(date.year())),
                      static_cast<std::int8_t>(static_cast<unsigned>(date.month())),
                      static_cast<std::int8_t>(static_cast<unsigned>(date.day())),
                      static_cast<std::int8_t>(clock.hours().count()),
                      static_cast<std::int8_t>(clock.minutes().count()),
                      static_cast<std::int8_t>(clock.seconds().count())};
}

// The local calendar fields are read back as if they were UTC, which shifts the count by the
// zone's offset; utc_time then yields the local clock and applies its own year limits.
MemberTime local_time(std::int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    if (localtime_r(&t, &parts) == nullptr) return {};
    return utc_time(timegm(&parts));
}

bool valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto b = static_cast<unsigned char>(text[at]);
        // The lead byte gives the sequence length. 0x80 to 0xC1 and 0xF5 upwards cannot begin a
        // character and give 0, which also keeps the loop from standing still.
        const std::size_t n = b < 0x80                ? 1
                              : b >= 0xC2 && b < 0xE0 ? 2
                              : b >= 0xE0 && b < 0xF0 ? 3
                              : b >= 0xF0 && b < 0xF5 ? 4
                                                      : 0;
        if (n == 0 || at + n > text.size()) return false;
        for (std::size_t i = 1; i < n; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        }
        at += n;
    }
    return true;
}

void add_member(Contents& contents, Member&& member) {
    // Counted before the limit is looked at, so `count` is never below the number of members kept.
    ++contents.count;
    if (contents.members.size() < kMaxMembers) {
        contents.members.push_back(std::move(member));
    } else {
        contents.cut = true;
    }
}

int description_rank(std::string_view name) {
    // Both names fit in 11 characters, so a longer one is turned away before it is copied. A path
    // such as "A/DESC.SDI" fits but equals neither.
    if (name.size() > 11) return 0;
    std::string upper(name);
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return upper == "FILE_ID.DIZ" ? 2 : upper == "DESC.SDI" ? 1 : 0;
}

bool takes_description(Contents& contents, const Member& member) {
    const int rank = member.directory || member.encrypted ? 0 : description_rank(member.name);
    // Rank 0 never passes, and of equal ranks the first member wins. A FILE_ID.DIZ found after a
    // DESC.SDI still replaces it.
    if (rank <= contents.described_by) return false;
    contents.described_by = rank;
    return true;
}

bool read_at(ArchiveBytes& bytes, std::uint64_t offset, std::size_t n, std::string& out) {
    // Subtracting avoids the overflow that offset + n could have: with size 100 and offset 90, n
    // may be 10 at most.
    if (offset > bytes.size || n > bytes.size - offset) return false;
    bytes.read += n;
    if (bytes.fd < 0) {
        out.assign(bytes.memory.substr(static_cast<std::size_t>(offset), n));
        return true;
    }
    out.resize(n);
    return host::read_all_at(bytes.fd, offset, out.data(), n);
}

namespace {

// An octal field of a tar header: digits, then blanks or NULs, and at least one digit.
bool octal_field(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ') ++at;
    const std::size_t digits = at;
    while (at < field.size() && field[at] >= '0' && field[at] <= '7') ++at;
    if (at == digits) return false;
    for (; at < field.size(); ++at) {
        if (field[at] != ' ' && field[at] != '\0') return false;
    }
    return true;
}

// A tar header of before the ustar magic, as every tar reader takes one: a name ended by a NUL,
// octal mode and size, and the check of its bytes.
bool is_old_tar_header(std::string_view header) {
    if (header.size() < 512 || header[0] == '\0' ||
        header.substr(0, 100).find('\0') == std::string_view::npos ||
        !octal_field(header.substr(100, 8)) || !octal_field(header.substr(124, 12)) ||
        !octal_field(header.substr(148, 8))) {
        return false;
    }
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < 512; ++i) {
        // The check field itself, bytes 148 to 155, is summed as eight blanks, since its value was
        // not known when the sum was made.
        sum += i >= 148 && i < 156 ? ' ' : static_cast<unsigned char>(header[i]);
    }
    std::uint64_t check = 0;
    for (const char c : header.substr(148, 8)) {
        // octal_field has already shown that the digits stand together, so skipping blanks and
        // NULs is enough: "001750" gives 1000.
        if (c >= '0' && c <= '7') check = check * 8 + static_cast<std::uint64_t>(c - '0');
    }
    return sum == check;
}

}  // namespace

ArchiveKind identify_archive(ArchiveBytes& bytes) {
    std::string head;
    // Enough for an ARJ main header with its comment, and a tar's first header.
    constexpr std::size_t kHead = 4096;
    if (!read_at(bytes, 0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size, kHead)),
                 head)) {
        return ArchiveKind::none;
    }
    // The true length is kept for the ARJ, old tar and ARC tests, which must not take the zero
    // padding for file data.
    const std::size_t real = head.size();
    head.resize(kHead);  // what the file lacks reads as zeros
    const auto starts = [&head](std::string_view magic, std::size_t at = 0) {
        return head.compare(at, magic.size(), magic) == 0;
    };
    // The explicit length keeps the closing NUL in the magic, which a plain literal would lose.
    if (starts(std::string_view("Rar!\x1A\x07\x01\x00", 8))) return ArchiveKind::rar5;
    if (starts(std::string_view("Rar!\x1A\x07\x00", 7))) return ArchiveKind::rar;
    if (starts("7z\xBC\xAF\x27\x1C")) return ArchiveKind::seven_zip;
    if (starts("\xDC\xA7\xC4\xFD", 20)) return ArchiveKind::zoo;
    if (starts("\x60\xEA") && is_arj_header(std::string_view(head).substr(0, real)))
        return ArchiveKind::arj;
    // An LHA header has its method, such as "-lh5-", from the third byte.
    if (head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') && head[6] == '-') {
        return ArchiveKind::lzh;
    }
    if (starts("ustar", 257) || is_old_tar_header(std::string_view(head).substr(0, real))) {
        return ArchiveKind::tar;
    }
    // A gzip stream is called a tar here without being unpacked.
    if (starts("\x1F\x8B\x08")) return ArchiveKind::tar_gzip;
    if (starts("PK\3\4") || starts("PK\5\6")) return ArchiveKind::zip;
    if (is_arc_header(std::string_view(head).substr(0, real))) return ArchiveKind::arc;
    // A ZIP with other data in front, such as a self-extracting program, shows no magic at its
    // start and is found by its end record.
    std::uint64_t at = 0, size = 0;
    return find_zip_directory(bytes, at, size) ? ArchiveKind::zip : ArchiveKind::none;
}

namespace {

// Folders are views into the members' names, gathered in a set so that each counts once.
// "A/B/C.TXT" adds "A/B" and "A"; a directory member "A/B/" then adds nothing new.
void count_members(Contents& contents) {
    std::set<std::string_view> folders;
    for (const Member& member : contents.members) {
        std::string_view path = member.name;
        while (path.ends_with('/')) path.remove_suffix(1);
        if (member.directory) {
            if (!path.empty()) folders.insert(path);
        } else {
            ++contents.files;
        }
        // Stopping at a slash in position 0 leaves out an empty root folder and keeps slash - 1
        // from wrapping round.
        for (std::size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
             slash = path.rfind('/', slash - 1)) {
            folders.insert(path.substr(0, slash));
        }
    }
    contents.folders = folders.size();
}

}  // namespace

Contents read_contents(ArchiveBytes& bytes, ArchiveKind kind, char ellipsis) {
    Contents contents;
    contents.kind = kind;
    bool read = false;
    switch (kind) {
        case ArchiveKind::arc:
            read = read_arc(bytes, contents);
            break;
        case ArchiveKind::arj:
            read = read_arj(bytes, contents);
            break;
        case ArchiveKind::zoo:
            read = read_zoo(bytes, contents);
            break;
        case ArchiveKind::none:
            return contents;
        case ArchiveKind::zip:
            read = read_zip(bytes, contents);
            break;
        default:
            read = read_with_library(bytes, contents);
            // Runs after the library has listed the members, whose missing sizes and methods it
            // supplies.
            if (read && kind == ArchiveKind::lzh) add_lha_sizes(bytes, contents);
            break;
    }
    if (read && contents.has_description) {
        std::string colours;
        std::string text = description_text(contents.diz, ellipsis, &colours);
        const std::size_t size = text.size();
        // One shared string holds the description followed by its colours, and both views point
        // into it. Copies of Contents share that string, so their views stay valid; `size` is
        // taken before the text is moved away.
        contents.shaped = std::make_shared<const std::string>(std::move(text) + colours);
        contents.description = std::string_view(*contents.shaped).substr(0, size);
        contents.colours = std::string_view(*contents.shaped).substr(size);
    }
    contents.diz = std::string();
    if (read) count_members(contents);
    if (!read) {
        // Members gathered before the failure are dropped, while `why` stays to tell the reason.
        // `files` and `folders` are still 0, as counting runs only after a good read.
        contents.unreadable = true;
        contents.members.clear();
        contents.count = 0;
        contents.has_description = false;
        contents.description = contents.colours = {};
        contents.shaped.reset();
    }
    return contents;
}

}  // namespace travex
