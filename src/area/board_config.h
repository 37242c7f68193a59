// ProBoard's "CONFIG.PRO" beside FILECFG.PRO: the board's own name and what a new caller may see,
// who is the visitor of the board pages, and which areas that visitor may not list. Only this
// module knows where a field lies in the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "area/area_record.h"
#include "dos/dos_name.h"
#include "dos/text.h"
#include "io/run_state.h"

namespace travex {

inline constexpr const char* kBoardConfigName = "CONFIG.PRO";
// The file is 2,000 bytes; the fields read lie in the first 1,390.
inline constexpr std::size_t kBoardConfigNeeded = 1390;

struct BoardConfig {
    bool read = false;  // the file was there and long enough
    Text board_name;    // blanks stripped; empty when the board has none
    std::uint16_t new_user_level = 0;
    std::uint32_t new_user_flags = 0;  // as an area's access flags
};

// Who the board pages are for: the level and flags of a caller, and what set them.
struct Visitor {
    int level = 0;
    std::uint32_t flags = 0;
    Text source;  // "CONFIG.PRO", "-S", "-S and CONFIG.PRO", "no CONFIG.PRO"
};

DosName board_config_file();
// The fields of the file's bytes, which hold at least kBoardConfigNeeded of them.
BoardConfig decode_board_config(std::string_view bytes);
// CONFIG.PRO when it is there, as none when it is not; one that is there but short, or cannot be
// read, stops the run with 70, and a FIFO or socket with 75.
BoardConfig read_board_config(RunState& run);
// The visitor of `config`, at `level` when -S gave one.
Visitor visitor_of(const BoardConfig& config, bool level_given, int level);

// Why the visitor may not list the area, as the console says it; empty when they may: its access
// level above theirs, a flag it requires that they lack, a flag it excludes that they have, or a
// minimum age, since a visitor's age is not known.
Text hidden_from_visitors(const Area& area, const Visitor& visitor);

// Flags as the board writes them: A to Z then 1 to 6, flag A the highest bit, "-" for a flag not
// set.
Text flags_text(std::uint32_t flags);

}  // namespace travex
