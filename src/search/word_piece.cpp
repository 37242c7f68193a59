#include "search/word_piece.h"

#include <algorithm>
#include <cstdint>

#include "page/json_text.h"
#include "search/search_words.h"
#include "search/word_table.h"

namespace travex {

namespace {

// A words piece's items, read one at a time, each a word and its steps, as the index writes them:
// neither has a quote or a backslash, and the words are in order.
struct WordItems {
    explicit WordItems(std::string_view piece)
        : body(piece), readable(piece.find('\\') == std::string_view::npos) {
        next();
    }

    std::string_view body;
    bool readable;
    bool held = false;  // whether there is an item: `word` and `steps`, `begin` to `end` of `body`
    std::string_view word, steps;
    std::size_t begin = 0, end = 0;

    // Moves to the next item; false at the end, and where the piece is not as the index writes
    // one, which `readable` then says.
    bool next() {
        held = false;
        if (!readable || end == body.size()) return false;
        std::size_t at = end;
        if (at != 0 && body[at++] != ',') return readable = false;
        const std::string_view last = word;
        const auto quoted = [this, &at](std::string_view& text) {
            if (at == body.size() || body[at] != '"') return false;
            const std::size_t close = body.find('"', at + 1);
            if (close == std::string_view::npos) return false;
            text = body.substr(at + 1, close - at - 1);
            at = close + 1;
            return true;
        };
        begin = at;
        if (!quoted(word) || at == body.size() || body[at++] != ',' || !quoted(steps) ||
            (begin != 0 && !(last < word))) {
            return readable = false;
        }
        end = at;
        return held = true;
    }
};

// A word's steps with every span changed.
struct WordSplice {
    std::span<const PatchSpan> spans;
    std::vector<std::uint32_t> numbers;  // the files of the word to put in, ascending
    std::vector<std::uint32_t> scratch;
    std::string steps, other;
    bool readable = true;

    // `of` with its numbers in every span replaced by those of `numbers` there, into `steps`:
    // false when nothing changes.
    bool apply(std::string_view of) {
        bool any = false;
        auto number = numbers.begin();
        for (const PatchSpan& span : spans) {
            while (number != numbers.end() && *number < span.from) ++number;
            auto end = number;
            while (end != numbers.end() && *end < span.to) ++end;
            const Spliced was =
                span.keep && number == end
                    ? Spliced::none
                    : splice_steps(any ? std::string_view(steps) : of, span.from, span.to,
                                   span.keep, std::span(number, end), scratch, other);
            readable = readable && was != Spliced::unreadable;
            number = end;
            if (was != Spliced::changed) continue;
            steps.swap(other);
            any = true;
        }
        return any;
    }
};

// The piece's items as they are written: the words kept as they were gathered into runs of the
// piece's bytes, copied when another word comes between.
struct ItemsOut {
    std::string_view body;
    std::string& json;
    std::size_t& largest;
    std::size_t run = std::string_view::npos;  // where the words copied as they are begin
    std::size_t run_end = 0;

    void keep(const WordItems& item) {
        if (run == std::string_view::npos) run = item.begin;
        run_end = item.end;
        largest = std::max(largest, item.end - item.begin + 1);
    }
    void flush() {
        if (run == std::string_view::npos) return;
        json.append(json.back() == '[' ? "" : ",").append(body.substr(run, run_end - run));
        run = std::string_view::npos;
    }
    void put(std::string_view word, std::string_view steps) {
        flush();
        json.append(json.back() == '[' ? "\"" : ",\"").append(word).append("\",\"");
        json.append(steps).append("\"");
        largest = std::max(largest, word.size() + steps.size() + 6);
    }
};

// Whether the file `number` had in the last run is one taken out.
bool is_dropped(std::span<const PatchSpan> spans, std::uint32_t number) {
    return std::any_of(spans.begin(), spans.end(), [number](const PatchSpan& span) {
        return !span.keep && number >= span.from && number < span.to;
    });
}

bool skip(std::string_view& in, std::string_view expected) {
    if (!in.starts_with(expected)) return false;
    in.remove_prefix(expected.size());
    return true;
}

}  // namespace

bool patch_word_piece(std::string_view body, const std::vector<PatchedList::Added>& added,
                      std::span<const PatchSpan> spans, std::string& json, bool& changed,
                      std::size_t& largest) {
    WordItems item(body);
    WordSplice splice{spans, {}, {}, {}, {}, true};
    ItemsOut out{body, json, largest};
    for (auto add = added.begin();;) {
        const bool adds = add != added.end();
        for (; item.held && (!adds || item.word < add->key); item.next()) {
            splice.numbers.clear();
            if (!splice.apply(item.steps) || splice.steps == item.steps) {
                out.keep(item);
                continue;
            }
            changed = true;
            if (splice.steps.empty()) {
                out.flush();
            } else {
                out.put(item.word, splice.steps);
            }
        }
        if (!adds) break;
        const std::string_view word = add->key;
        std::vector<std::uint32_t>& numbers = splice.numbers;
        numbers.clear();
        for (; add != added.end() && add->key == word; ++add) numbers.push_back(add->number);
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        const bool known = item.held && item.word == word;
        if (splice.apply(known ? item.steps : std::string_view()) &&
            (!known || splice.steps != item.steps)) {
            out.put(word, splice.steps);
            changed = true;
        } else if (known) {
            out.keep(item);
        }
        if (known) item.next();
    }
    out.flush();
    return splice.readable && item.readable;
}

bool patch_name_piece(std::string_view body, const std::vector<PatchedList::Added>& added,
                      std::span<const PatchSpan> spans, bool dropping, std::string& json,
                      bool& changed) {
    std::string_view keys = body;
    if (!skip_json_string(body) || !skip(body, ",\"") || !body.ends_with('"')) return false;
    keys = keys.substr(1, keys.size() - body.size() - 4);
    std::string_view numbers = body.substr(0, body.size() - 1);
    std::string kept;  // the numbers of the names kept
    json += '"';
    bool empty = true;
    if (!dropping) {
        json.append(keys);
        kept = numbers;
        empty = numbers.empty();
    } else {
        kept.reserve(numbers.size());
        while (!numbers.empty()) {
            const std::string_view step = numbers;
            std::uint32_t number = 0;
            if (!read_step(numbers, number)) return false;
            const std::size_t end = std::min(keys.find(' '), keys.size());
            if (is_dropped(spans, number)) {
                changed = true;
            } else {
                json.append(empty ? "" : " ").append(keys.substr(0, end));
                kept.append(step.substr(0, step.size() - numbers.size()));
                empty = false;
            }
            keys.remove_prefix(std::min(end + 1, keys.size()));
        }
    }
    for (const PatchedList::Added& name : added) {
        if (!empty) json += ' ';
        append_json_text(json, name.key);
        append_steps(kept, std::span(&name.number, 1));
        empty = false;
        changed = true;
    }
    json.append("\",\"").append(kept).append("\"");
    return true;
}

}  // namespace travex
