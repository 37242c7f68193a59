#include "search/search_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "page/code_page.h"
#include "page/html.h"

namespace travex {

namespace {

// How the Latin letters of the code pages fold; the page's script folds a query by the same
// table, which it is given.
struct Fold {
    char16_t from;
    const char* to;
};
constexpr Fold kLatin[] = {
    {u'à', "a"},  {u'á', "a"},  {u'â', "a"}, {u'ã', "a"}, {u'ä', "a"}, {u'å', "a"},
    {u'æ', "ae"}, {u'ç', "c"},  {u'è', "e"}, {u'é', "e"}, {u'ê', "e"}, {u'ë', "e"},
    {u'ì', "i"},  {u'í', "i"},  {u'î', "i"}, {u'ï', "i"}, {u'ð', "d"}, {u'ñ', "n"},
    {u'ò', "o"},  {u'ó', "o"},  {u'ô', "o"}, {u'õ', "o"}, {u'ö', "o"}, {u'ø', "o"},
    {u'ù', "u"},  {u'ú', "u"},  {u'û', "u"}, {u'ü', "u"}, {u'ý', "y"}, {u'þ', "th"},
    {u'ÿ', "y"},  {u'ß', "ss"}, {u'ı', "i"}, {u'ƒ', "f"}, {u'µ', "μ"}, {u'ς', "σ"}};

// A character in lower case: Latin, Greek and Cyrillic capitals to their small letters.
char32_t lower(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Appends `c` folded to `word` and says whether it belongs in a word at all.
bool fold_into(std::string& word, char32_t c) {
    c = lower(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        word += static_cast<char>(c);
        return true;
    }
    for (const Fold& fold : kLatin) {
        if (fold.from == c) {
            word += fold.to;
            return true;
        }
    }
    if ((c >= 0x3B1 && c <= 0x3C9) || (c >= 0x430 && c <= 0x4FF)) {
        append_utf8(word, c);
        return true;
    }
    return false;
}

}  // namespace

void append_name_key(std::string& key, std::string_view name, int code_page) {
    const auto& characters = characters_of(code_page);
    for (const char byte : name) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 'A' && b <= 'Z') {
            key += static_cast<char>(b + 0x20);
        } else if (b >= 0x80) {
            append_utf8(key, characters[b - 0x80]);
        } else if (b >= 0x20 && b != 0x7F) {
            key += byte;
        }
    }
}

std::string latin_fold_table() {
    std::string table = "{";
    for (const Fold& fold : kLatin) {
        table += table.size() > 1 ? ",\"" : "\"";
        append_utf8(table, fold.from);
        table += "\":\"" + std::string(fold.to) + "\"";
    }
    return table + "}";
}

// Whether a character parts the tokens of a text: a blank, a control byte or a no-break space.
bool parts_tokens(char32_t c) {
    return c <= 0x20 || c == 0x7F || c == 0xA0;
}

WordReader::WordReader(int code_page, bool tokens) {
    const auto& characters = characters_of(code_page);
    std::string folded;
    for (int b = 0; b < 256; ++b) {
        folded.clear();
        const char32_t c = b < 0x80 ? char32_t(b) : char32_t(characters[b - 0x80]);
        const bool in_word = fold_into(folded, c);
        if (tokens && !in_word && c != 0 && c < 0x80 &&
            std::strchr("\"\\<>&", static_cast<int>(c)) != nullptr) {
            dropped[b] = true;
        } else if (tokens && !in_word && !parts_tokens(c)) {
            append_utf8(folded, c);
        }
        if (!folded.empty()) {
            size[b] = static_cast<std::uint8_t>(folded.size());
            folded.copy(bytes[b].data(), folded.size());
            if (folded.size() == 1) single[b] = folded[0];
        }
    }
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;

// The high bit of each byte of `v` from `low` to `high`, for bytes below 0x80 (no sum carries).
constexpr std::uint64_t bytes_between(std::uint64_t v, unsigned low, unsigned high) {
    return (v + (0x80 - low) * kOnes) & ~(v + (0x7F - high) * kOnes) & kHighBits;
}

// Reads a word on from `in` while eight bytes at a time are ASCII letters and digits, which fold
// to themselves or their small letters and are most of any text, then stops at the first other:
// a branch a word, where a byte at a time takes one a byte.
void read_ascii(const unsigned char*& in, const unsigned char* end, char*& out) {
    if constexpr (std::endian::native != std::endian::little) return;
    while (end - in >= 8) {
        std::uint64_t v;
        std::memcpy(&v, in, 8);
        const std::uint64_t capitals = bytes_between(v, 'A', 'Z');
        const std::uint64_t letters =
            (capitals | bytes_between(v, 'a', 'z') | bytes_between(v, '0', '9')) & ~v;
        const std::uint64_t folded = v | capitals >> 2;  // 0x80 >> 2 is the case bit
        std::memcpy(out, &folded, 8);
        const std::uint64_t others = ~letters & kHighBits;
        const int taken = others == 0 ? 8 : std::countr_zero(others) / 8;
        in += taken;
        out += taken;
        if (taken < 8) return;
    }
}

}  // namespace

void WordReader::read(std::string_view text) {
    words.clear();
    // Room for four bytes of every byte, and the eight that a read of eight bytes may store.
    if (room.size() < 4 * text.size() + 8) room.resize(4 * text.size() + 8);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = in + text.size();
    char* out = room.data();
    for (;;) {
        while (in != end && size[*in] == 0) ++in;
        if (in == end) break;
        char* const begin = out;
        read_ascii(in, end, out);
        for (; in != end; ++in) {
            if (const char one = single[*in]; one != 0) {
                *out++ = one;
                continue;
            }
            if (size[*in] == 0) {
                if (dropped[*in]) continue;
                break;
            }
            std::memcpy(out, bytes[*in].data(), 4);  // a whole entry, the size of one store
            out += size[*in];
        }
        words.emplace_back(begin, static_cast<std::size_t>(out - begin));
    }
}

std::size_t character_end(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

void inner_starts(std::string_view token, std::vector<std::size_t>& starts) {
    starts.clear();
    // A token of digits and signs alone has none: the page looks for a text without a letter
    // inside every key.
    if (std::none_of(token.begin(), token.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
        })) {
        return;
    }
    std::vector<std::size_t> characters;  // where each character begins
    for (std::size_t at = 0; at < token.size(); at = character_end(token, at)) {
        characters.push_back(at);
    }
    for (std::size_t i = 1; i + 2 <= characters.size(); ++i) starts.push_back(characters[i]);
}

std::string inner_key(std::string_view token, std::size_t start) {
    std::string key(" ");
    return key.append(token.substr(start));
}

std::vector<std::string> folded_words(std::string_view text, int code_page) {
    WordReader reader(code_page);
    reader.read(text);
    return std::vector<std::string>(reader.words.begin(), reader.words.end());
}

std::vector<std::string> folded_tokens(std::string_view text, int code_page) {
    WordReader reader(code_page, true);
    reader.read(text);
    return std::vector<std::string>(reader.words.begin(), reader.words.end());
}

}  // namespace travex
