// What a board's run makes beside its index, kind by kind: each kind's name or the pattern of its
// names, whether it belongs to the board or to one area, its rank in the commit and what it
// links. The plan, the checks of names, the removal and the commit order are all read from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/publication.h"

namespace travex {

enum class Owner { board, area };

// How a kind's names are made: given by the operator (the index); one fixed name; a number
// between `prefix` and `suffix` (an area's); the same with the first of them bare (all.htm,
// all2.htm, ...); 16 hexadecimal digits of a hash of the file's bytes.
enum class NameForm { given, fixed, numbered, first_bare, hashed };

enum class Output {
    index,
    board_data,
    new_files,
    board_feed,
    all_files,
    search_page,
    search_piece,
    area_page,
    area_feed,
    area_data,
    area_sums,
    area_contents,
};

struct OutputKind {
    Output output;
    const char* what;  // in words, for the operator
    Owner owner;
    NameForm form;
    std::string_view prefix;  // the whole name of a fixed one
    std::string_view suffix;
    Rank rank;          // the commit puts the lower ranks in place first
    const char* links;  // which kinds it links, which must be in place before it
};

// Every kind, in the order of `Output`.
std::span<const OutputKind> output_kinds();
const OutputKind& kind_of(Output output);

// The name of the file of `output` numbered `number`: an area's number, a page's of all files
// (1 the bare one), a hash; nothing for a fixed name.
std::string output_name(Output output, std::uint64_t number = 0);

// The kind a leaf name is of, with the number in it; no kind when the board makes no file of
// that name. Names are matched exactly, in the lower case the board writes them in.
struct OutputOf {
    const OutputKind* kind = nullptr;
    std::uint64_t number = 0;
};
OutputOf output_of(std::string_view leaf);
// Whether `leaf` is a name of the kind `output`.
bool is_output(std::string_view leaf, Output output);

// The folder beside the index that the board keeps for the links to its download files.
inline constexpr const char* kLinksDirectory = "files";

}  // namespace travex
