// The pieces of the search's index as files: their bytes, the names their bytes give them, and
// the data's lists of them (pieces.md describes them).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace travex {

// A piece of the index: its leaf name, its bytes and their hash.
struct SearchPiece {
    std::string leaf;
    std::string bytes;
    std::uint64_t key = 0;  // the hash of the bytes, which names it
};

// A piece holds about this many bytes, so that a query loads little more than it needs. A piece
// of names holds more: a pattern that begins with a wildcard loads them all, and a page loads
// few large scripts sooner than many small ones.
inline constexpr std::size_t kPieceBytes = 32 * 1024;
inline constexpr std::size_t kNamePieceBytes = 128 * 1024;

// A piece of a list of the index, the words' or the names': the first key it holds, and its leaf.
struct PieceRange {
    std::string first;
    std::string leaf;
};
// The data's list of `ranges`, in their order: the first key and leaf of each, as JSON.
void append_piece_ranges(std::string& out, std::span<const PieceRange> ranges);
// Reads such a list at the start of `in` into `ranges`, and moves `in` past it.
bool read_piece_ranges(std::string_view& in, std::vector<PieceRange>& ranges);

// A piece's bytes begin with this call, then its JSON, then the call's end; `search_piece` ends
// the call and names the piece by its bytes, which it takes over rather than copies.
inline constexpr std::string_view kPieceStart = "travexPiece(";
inline constexpr std::string_view kPieceEnd = ");\n";
SearchPiece search_piece(std::string script);

}  // namespace travex
