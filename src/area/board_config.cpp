/*
 * Reads the board's name and a new caller's rights from CONFIG.PRO, and judges from them which
 * areas a visitor may list. read_board_config fetches the leading bytes and hands them to
 * decode_board_config; visitor_of merges the result with a level given by -S, and
 * hidden_from_visitors tests an Area against that visitor. A missing file is an ordinary result,
 * marked by `read` being false, whereas one that exists but cannot be read in full stops the run.
 */
#include "area/board_config.h"

#include "area/area_record.h"
#include "host/reading.h"
#include "io/breaks.h"
#include "io/file_errors.h"
#include "io/names.h"

namespace travex {

namespace {

constexpr std::size_t kNewUserLevelOffset = 422;  // 16 bits, little-endian
constexpr std::size_t kNewUserFlagsOffset = 426;  // 4 bytes, little-endian
constexpr std::size_t kBoardNameOffset = 1354;
// The name is the last field read: 1354 + 36 = 1390, which is kBoardConfigNeeded. A field added
// beyond it needs that constant raised.
constexpr std::size_t kNameLength = 36;  // NUL-terminated

Text name_at(std::string_view bytes, std::size_t offset) {
    const std::string_view field = bytes.substr(offset, kNameLength);
    // A name that fills all 36 bytes has no NUL; find then gives npos and substr keeps the whole
    // field.
    return clean_text(field.substr(0, field.find('\0')));
}

}  // namespace

DosName board_config_file() {
    return canonical_name(text_concat(system_dir(), kBoardConfigName), NameOrigin::typed);
}

BoardConfig decode_board_config(std::string_view bytes) {
    BoardConfig config;
    config.read = true;
    config.board_name = name_at(bytes, kBoardNameOffset);
    config.new_user_level =
        static_cast<std::uint16_t>(little_endian(bytes, kNewUserLevelOffset, 2));
    config.new_user_flags = little_endian(bytes, kNewUserFlagsOffset, 4);
    return config;
}

BoardConfig read_board_config(RunState& run) {
    check_break();
    const DosName name = board_config_file();
    host::HostFile file;
    // Read without keeping writers out: a board that holds the file locked while it writes it
    // must not leave the run without the visitor's rights.
    host::HostStatus status = host::open_existing(run.walk, name.host, false, file, true);
    // Only these two errors mean that there is no file; other failures fall through to the errors
    // below.
    if (status.error == host::kDosFileNotFound || status.error == host::kDosPathNotFound) {
        return BoardConfig();
    }
    if (status.extended == host::kPipeRefused) {
        raise_open_error(run, status, OpenKind::reading, name);
    }
    // Turned into a failed status so that the read loop is skipped and the error is raised in the
    // common place below.
    if (status.ok() && !file.kind.seekable) {
        status = host::status_of(host::kDosAccessDenied, host::kNotRegular);
    }
    Text bytes(kBoardConfigNeeded, '\0');
    std::size_t got = 0;
    // One read may return fewer bytes than asked, so the parts are added up until the buffer is
    // full; a part of 0 is the end of the file.
    while (status.ok() && got < bytes.size()) {
        std::size_t part = 0;
        status = host::read_file(file, got, bytes.data() + got, bytes.size() - got, part);
        if (part == 0) break;
        got += part;
    }
    // Read as none, it would make the visitor a caller of level 0 and take every area above
    // that off the site: the board is left as it is.
    const Text unchanged = "; who may see the areas is not known, so the board is left as it is";
    if (!status.ok()) raise_error(kPermissionDenied, failure(run, name, status) + unchanged);
    // Tested after the status, so a short count here means a short file and not a failed read.
    if (got < kBoardConfigNeeded) {
        raise_error(kPermissionDenied, described(run, name) + " is " + std::to_string(got) +
                                           " bytes, shorter than 1,390" + unchanged);
    }
    return decode_board_config(bytes);
}

Visitor visitor_of(const BoardConfig& config, bool level_given, int level) {
    Visitor visitor;
    // A level from -S wins over the file's, but the flags still come from the file; without a file
    // they are 0.
    visitor.level = level_given || !config.read ? level : config.new_user_level;
    visitor.flags = config.new_user_flags;
    if (!config.read) {
        visitor.source = level_given ? "-S" : "no CONFIG.PRO";
    } else {
        visitor.source = level_given ? "-S and CONFIG.PRO" : "CONFIG.PRO";
    }
    return visitor;
}

Text flags_text(std::uint32_t flags) {
    static constexpr char kNames[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456";
    Text text(32, '-');
    for (std::size_t i = 0; i < 32; ++i) {
        // Bit 31 is position 0, so 0xA0000001 gives "A-C", 28 dashes and "6".
        if (flags & (std::uint32_t{1} << (31 - i))) text[i] = kNames[i];
    }
    return text;
}

Text hidden_from_visitors(const Area& area, const Visitor& visitor) {
    // An equal level is enough. The tests run in order and only the first reason met is reported.
    if (area.access_level > visitor.level) {
        const Text needed = std::to_string(area.access_level);
        return "access level " + needed + " (-S " + needed + " publishes it)";
    }
    // An area needing A and C (0xA0000000) and a visitor with A alone (0x80000000) leave
    // 0x20000000, so only C is named.
    if (const std::uint32_t lacked = area.access_flags & ~visitor.flags; lacked != 0) {
        return "it requires flags " + flags_text(lacked) + ", which the visitor lacks";
    }
    if (const std::uint32_t barred = area.excluded_flags & visitor.flags; barred != 0) {
        return "it excludes flags " + flags_text(barred) + ", which the visitor has";
    }
    if (area.minimum_age > 0) return "minimum age " + std::to_string(area.minimum_age);
    return Text();
}

}  // namespace travex
