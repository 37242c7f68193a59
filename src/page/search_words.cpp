/*
 * Turns text in a board's code page into two forms: folded UTF-8 words to search by, and JSON
 * strings that can stand inside a script. Each byte becomes a Unicode character, through the code
 * page's table if it is 0x80 or above. For words, that character is lower-cased and then looked up
 * in the fold table or matched to a Greek or Cyrillic range, and one that fits neither ends the
 * word. The same fold table is written out as a JavaScript literal, so a change to it reaches both
 * sides.
 */
#include "page/search_words.h"

#include <array>
#include <cstdio>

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

// A code page without a table is read as 437, whose own table must exist, since that second lookup
// is not checked.
const std::array<char16_t, 128>& characters_of(int code_page) {
    const auto* table = code_page_table(code_page);
    return table != nullptr ? *table : *code_page_table(437);
}

// A character in lower case: Latin, Greek and Cyrillic capitals to their small letters.
char32_t lower(char32_t c) {
    // 0xD7 is the multiplication sign, which sits among the accented capitals but has no small
    // letter.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // These Cyrillic capitals lie 0x50 below their small letters, not 0x20: U+0401 becomes U+0451.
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
    // The table comes before the Greek range because final sigma lies within that range: looked up
    // later, it would be kept as it is instead of becoming the ordinary sigma.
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

void append_json_string(std::string& out, std::string_view text, int code_page) {
    const auto& characters = characters_of(code_page);
    out += '"';
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80) {
            append_utf8(out, characters[b - 0x80]);
        } else if (b == '"' || b == '\\') {
            out += '\\';
            out += byte;
        } else if (b == '<' || b == '>' || b == '&') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            out += escape;
        } else if (b >= 0x20 && b != 0x7F) {
            out += byte;
        } else if (b == '\t') {
            out += "\\t";
        }
    }
    out += '"';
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

// Returns the place of the character that ended the word, which the next call skips as a
// separator. In "ab c" the calls return 2 with "ab", 4 with "c", then 5 with no word: a word that
// reaches the end gives text.size(), so only one past it means none is left.
std::size_t next_word(std::string_view text, std::size_t at, int code_page, std::string& word) {
    const auto& characters = characters_of(code_page);
    word.clear();
    for (; at < text.size(); ++at) {
        const auto b = static_cast<unsigned char>(text[at]);
        if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            word += static_cast<char>(b);
        } else if (!fold_into(word, b < 0x80 ? char32_t(b) : char32_t(characters[b - 0x80])) &&
                   !word.empty()) {
            return at;
        }
    }
    return word.empty() ? text.size() + 1 : text.size();
}

std::vector<std::string> folded_words(std::string_view text, int code_page) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t at = 0; (at = next_word(text, at, code_page, word)) <= text.size();) {
        words.push_back(word);
    }
    return words;
}

}  // namespace travex
