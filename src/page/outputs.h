// What a board's run makes beside its index, kind by kind: each kind's name or the pattern of its
// names, whether it belongs to the board or to one area, its place in the commit and what it
// links. The plan, the checks of names, the removal and the commit order are all read from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace travex {

enum class Owner { board, area };

// How a kind's names are made: given by the operator (the index); one fixed name; a number
// between `prefix` and `suffix` (an area's); the same with the first of them bare (all.htm,
// all2.htm, ...); 16 hexadecimal digits of a hash of the file's bytes; a name of the board's
// choosing in a folder of the site (`prefix` holds the folder and its "/").
enum class NameForm { given, fixed, numbered, first_bare, hashed, in_folder };

// In the order of the commit, which puts a kind's files in place only after those of every kind
// it links (the links that lead down, to what a file shows; a page's navigation back up to the
// index and the lists cannot be ordered, and resolves once the commit is done). Removal goes the
// other way.
enum class Output {
    download_link,
    search_piece,
    area_sums,
    area_contents,
    area_page,
    area_data,
    area_feed,
    new_files,
    all_files,
    search_page,
    board_feed,
    board_data,
    index,
};

constexpr std::uint32_t bit(Output output) {
    return std::uint32_t{1} << static_cast<unsigned>(output);
}

struct OutputKind {
    Output output;
    const char* what;  // in words, for the operator
    Owner owner;
    NameForm form;
    std::string_view prefix;  // the whole name of a fixed one
    std::string_view suffix;
    std::uint32_t links;  // the kinds its files link, as bits of `bit`
};

// Where the files of `output` go in the commit: lower first.
constexpr std::size_t commit_order(Output output) {
    return static_cast<std::size_t>(output);
}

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

// The folder beside the index that the board keeps for the links to its download directories.
inline constexpr const char* kLinksDirectory = "files";
// Whether `name` can name a link there: a leaf that is neither hidden nor a temporary file's.
bool is_link_name(std::string_view name);

}  // namespace travex
