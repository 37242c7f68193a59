/*
 * Turns lists of pieces into JSON and back, and finishes a piece's script, hashing its full bytes
 * for the key its leaf is made from.
 */
#include "search/search_pieces.h"

#include "page/json_text.h"
#include "page/page_key.h"
#include "page/search_page.h"

namespace travex {

void append_piece_ranges(std::string& out, std::span<const PieceRange> ranges) {
    out += '[';
    for (const PieceRange& range : ranges) {
        out += &range == ranges.data() ? "[" : ",[";
        append_json_utf8(out, range.first);
        // The leaf goes in unescaped, so it must hold no quote or backslash.
        out.append(",\"").append(range.leaf).append("\"]");
    }
    out += ']';
}

bool read_piece_ranges(std::string_view& in, std::vector<PieceRange>& ranges) {
    const auto skip = [&in](char c) {
        if (in.empty() || in[0] != c) return false;
        in.remove_prefix(1);
        return true;
    };
    if (!skip('[')) return false;
    if (skip(']')) return true;
    do {
        PieceRange& range = ranges.emplace_back();
        // On failure `in` and `ranges` stay partly read, this unfinished entry included, so a
        // caller must drop both.
        if (!skip('[') || !read_json_string(in, range.first) || !skip(',') ||
            !read_json_string(in, range.leaf) || !skip(']') || !is_search_piece(range.leaf)) {
            return false;
        }
    } while (skip(','));
    return skip(']');
}

SearchPiece search_piece(std::string script) {
    SearchPiece piece;
    piece.bytes = std::move(script);
    piece.bytes.append(kPieceEnd);
    // Hashed only once the end is on, so the key covers the bytes exactly as stored.
    piece.key = bytes_key(piece.bytes);
    piece.leaf = search_piece_leaf(piece.key);
    return piece;
}

}  // namespace travex
