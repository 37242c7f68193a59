// What an archive holds, as the board's archive view lists it: each member's name, time, sizes
// and method, read from the member headers alone, and the FILE_ID.DIZ it carries. An archive is
// told by its first bytes (a ZIP also by the directory at its end), never by its name; the
// board's own older formats are read here, the others through libarchive. Reading one archive
// is bounded in the bytes it reads and the members it keeps, whatever the archive claims.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace travex {

enum class ArchiveKind : std::uint8_t {
    none,
    zip,
    lzh,
    rar,
    rar5,
    seven_zip,
    tar,
    tar_gzip,
    arc,
    arj,
    zoo,
};
// "ZIP", "LHA", "RAR", "RAR 5", "7-Zip", "tar", "tar.gz", "ARC", "ARJ", "ZOO"; "" for none.
const char* kind_name(ArchiveKind kind);

// A member's time as the archive gives it, in its own (local) clock; year 0: none.
struct MemberTime {
    std::int16_t year = 0;
    std::int8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const MemberTime&) const = default;
};
MemberTime dos_time(std::uint16_t date, std::uint16_t time);
MemberTime utc_time(std::int64_t seconds);  // since 1970
// A time since 1970 as this machine's clock shows it, as DOS archivers store their times.
MemberTime local_time(std::int64_t seconds);
// Whether `text` is UTF-8 throughout.
bool valid_utf8(std::string_view text);

struct Member {
    std::string name;   // as stored, with "/" between its directories
    bool utf8 = false;  // the name is UTF-8; else bytes of the page's code page
    MemberTime time;
    std::int64_t size = -1;    // original size; -1: not told
    std::int64_t packed = -1;  // compressed size; -1: not told
    std::string method;        // empty where the format names none
    bool directory = false;
    bool encrypted = false;
    bool operator==(const Member&) const = default;
};

inline constexpr std::size_t kMaxMembers = 100000;             // kept; the rest only counted
inline constexpr std::uint64_t kHeaderBytes = 1u << 20;        // read of headers, at most
inline constexpr std::uint64_t kZipDirectoryBytes = 8u << 20;  // of a ZIP's directory, at most
inline constexpr std::uint64_t kUnpackedBytes = 64u << 20;     // of a compressed tar, at most
inline constexpr std::size_t kDescriptionBytes = 4096;         // of a FILE_ID.DIZ, at most

struct Contents {
    ArchiveKind kind = ArchiveKind::none;
    bool unreadable = false;
    std::string why;          // what made it unreadable
    bool cut = false;         // members left unread, or read and not kept
    std::uint64_t count = 0;  // members read, kept or not
    std::uint64_t total = 0;  // members the archive says it holds (a ZIP's end record); 0: not said
    // Of the members kept: those that are files, and the distinct directories of their paths,
    // given as members or implied by a name.
    std::uint64_t files = 0, folders = 0;
    std::vector<Member> members;
    // Members a store holds and the run has not read: their bytes there and how many, for
    // members_of.
    std::string_view stored_members;
    std::uint32_t stored_count = 0;
    // FILE_ID.DIZ or DESC.SDI at the top: its bytes read into `diz`, which read_contents makes
    // into `description` as description_text does, and `colours`, the description with its
    // colour codes (empty when it sets none). Both are views: of `shaped`, or of the store's
    // bytes, where a store's records stay while the run holds them.
    bool has_description = false;
    std::string diz;
    std::string_view description;
    std::string_view colours;
    std::shared_ptr<const std::string> shaped;
    int described_by = 0;  // while it is read: the description_rank of the member it came from
};
// A FILE_ID.DIZ as a description: its lines, each ended by a line feed, at most 10 of at most 45
// characters (bytes of its code page), without control bytes, escape sequences or Avatar codes
// (a TAB goes to the next 8-column stop), without blanks at their ends and without the empty
// lines at its start and end. A longer line keeps 44 and ends with `ellipsis`; past the 10th
// line, the 10th ends so. With `colours`, the same lines with the colour codes (ANSI SGR) of the
// DIZ kept before the characters they colour, or nothing for a DIZ that sets no colour.
std::string description_text(std::string_view diz, char ellipsis, std::string* colours = nullptr);

// The little-endian numbers of archive headers, at `at` of `bytes`, which holds them.
inline std::uint64_t little_endian(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t n = 0;
    for (int i = size; i-- > 0;) n = n << 8 | static_cast<unsigned char>(bytes[at + i]);
    return n;
}
inline std::uint16_t le16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(little_endian(bytes, at, 2));
}
inline std::uint32_t le32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(little_endian(bytes, at, 4));
}

// Counts `member`, keeping it among the first kMaxMembers.
void add_member(Contents& contents, Member&& member);
// What a member is as the archive's description, at its top level and in any case: 2 for
// FILE_ID.DIZ, 1 for DESC.SDI, which serves only where there is no FILE_ID.DIZ; else 0.
int description_rank(std::string_view name);
// Whether the member `name`, unencrypted and no directory, gives a better description than the
// one `contents` has; its rank is then taken.
bool takes_description(Contents& contents, const Member& member);

// An archive's bytes as its readers take them: a regular file open for reading or, for the
// tests and fuzz targets, bytes in memory. `read` counts what was read.
struct ArchiveBytes {
    int fd = -1;
    std::string_view memory;
    std::uint64_t size = 0;
    std::uint64_t read = 0;
};
// `n` bytes at `offset` into `out`; false when they are not all there.
bool read_at(ArchiveBytes& bytes, std::uint64_t offset, std::size_t n, std::string& out);

// Where a ZIP's central directory lies and how long it is, from the end record in the last
// 65,557 bytes (the record and the longest comment), through the ZIP64 one where that is used;
// false when no valid end record says.
// With `total` and `offset`, also the number of entries and the offset the record gives the
// directory.
bool find_zip_directory(ArchiveBytes& bytes, std::uint64_t& at, std::uint64_t& size,
                        std::uint64_t* total = nullptr, std::uint64_t* offset = nullptr);

// The kind of archive `bytes` is, from its first bytes and, for a ZIP, its last 65,557.
ArchiveKind identify_archive(ArchiveBytes& bytes);
// Everything of an archive of `kind`; anything that cannot be read makes it unreadable. A line of
// its description cut short ends with `ellipsis`.
Contents read_contents(ArchiveBytes& bytes, ArchiveKind kind, char ellipsis);

// Whether the first bytes of a file begin an ARJ archive (its main header, with its check) or an
// ARC one (a first header of a known method and a name).
bool is_arj_header(std::string_view head);
bool is_arc_header(std::string_view head);

// The readers of the board's older formats, and the one of libarchive; each false on a header
// that is not what its format allows, with `why` set.
bool read_arc(ArchiveBytes& bytes, Contents& contents);
bool read_arj(ArchiveBytes& bytes, Contents& contents);
bool read_zoo(ArchiveBytes& bytes, Contents& contents);
bool read_with_library(ArchiveBytes& bytes, Contents& contents);
bool read_zip(ArchiveBytes& bytes, Contents& contents);
// An LHA's compressed sizes and methods, which libarchive does not give, from its headers.
void add_lha_sizes(ArchiveBytes& bytes, Contents& contents);
// The description of a ZIP: the member whose local header is at `offset`, of `packed` bytes,
// unpacked by libarchive.
void read_zip_description(ArchiveBytes& bytes, std::uint64_t offset, std::uint64_t packed,
                          Contents& contents);

}  // namespace travex
