// The ids of a page's rows, by which a link names a file's row: each file's name made into an
// id, and made distinct.
#include <algorithm>
#include <array>
#include <cstring>

#include "page/board_frame.h"

namespace travex {

namespace {

// Each byte of a name as it stands in an id: itself, in upper case, or 0 for "%XX".
constexpr std::array<char, 256> kIdByte = [] {
    std::array<char, 256> plain{};
    for (int c = 0; c < 256; ++c) {
        const int up = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        if ((up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9') || up == '.' || up == '_' ||
            up == '-') {
            plain[c] = static_cast<char>(up);
        }
    }
    return plain;
}();

// "file-" and `name` in the bytes an id may hold.
void make_id(Text& id, std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    id.resize(5 + 3 * name.size());
    std::memcpy(id.data(), "file-", 5);
    char* out = id.data() + 5;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (kIdByte[byte] != 0) {
            *out++ = kIdByte[byte];
        } else {
            *out++ = '%';
            *out++ = kHex[byte >> 4];
            *out++ = kHex[byte & 15];
        }
    }
    id.resize(static_cast<std::size_t>(out - id.data()));
}

// Eight bytes at a time; never 0, and placed by the bits above the lowest.
std::uint64_t id_hash(std::string_view id) {
    std::uint64_t hash = id.size();
    std::size_t at = 0;
    for (; at + 8 <= id.size(); at += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, id.data() + at, 8);
        hash = (hash ^ eight) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = id.size(); i-- > at;) tail = tail << 8 | static_cast<unsigned char>(id[i]);
    hash = (hash ^ tail) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 32;
    return hash | 1;
}

}  // namespace

const Text& RowIds::next(std::string_view name) {
    make_id(id, name);
    if (2 * (used + 1) > hashes.size()) {
        const std::vector<std::uint64_t> old_hashes = std::move(hashes);
        const std::vector<std::uint32_t> old_counts = std::move(counts);
        hashes.assign(std::max<std::size_t>(64, 2 * old_hashes.size()), 0);
        counts.assign(hashes.size(), 0);
        for (std::size_t i = 0; i < old_hashes.size(); ++i) {
            if (old_hashes[i] == 0) continue;
            std::size_t slot = (old_hashes[i] >> 1) & (hashes.size() - 1);
            while (hashes[slot] != 0) slot = (slot + 1) & (hashes.size() - 1);
            hashes[slot] = old_hashes[i];
            counts[slot] = old_counts[i];
        }
    }
    const std::uint64_t hash = id_hash(id);
    std::size_t slot = (hash >> 1) & (hashes.size() - 1);
    while (hashes[slot] != 0 && hashes[slot] != hash) slot = (slot + 1) & (hashes.size() - 1);
    if (hashes[slot] == 0) {
        hashes[slot] = hash;
        ++used;
    }
    const std::uint32_t times = ++counts[slot];
    if (times > 1) {
        id += '-';
        append_number(id, times);
    }
    return id;
}

void RowIds::append_row_start(Text& out, std::string_view name) {
    if (rows > 0 && rows % kRowsPerBody == 0) out += "</tbody>\n<tbody>\n";
    ++rows;
    out += "<tr id=\"";
    out += next(name);
    out += "\">";
}

}  // namespace travex
