// The words of a board's files, each once with each of its files once: the postings of the
// search's index, over one text and one list, so that millions of words make no allocation each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace travex {

// Words are found or added by `id`, and given their files in ascending order by `post`; `gather`
// then puts each word's files together, in that order, `order_by_text` the words in the order of
// their text, and `sort` does both, so that the words' files lie in the order of their text.
struct WordTable {
    struct Word {
        std::uint32_t at = 0;  // in `text`
        std::uint32_t size = 0;
        std::uint32_t count = 0;
        std::uint32_t last = ~0u;  // the last file given
        std::uint32_t first = 0;   // where its files begin in `files`, once sorted
    };
    // A word's first eight bytes beside its hash, so that a word of eight bytes or fewer (most
    // are) is found without reading its text.
    struct Slot {
        std::uint64_t head = 0;
        std::uint32_t hash = 0;  // 0: free
        std::uint32_t word = 0;
    };
    std::vector<Slot> slots = std::vector<Slot>(1024);
    std::vector<Word> words;
    std::string text;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> postings;  // word, file
    std::vector<std::uint32_t> files;                               // by word, once sorted
    std::vector<std::uint32_t> order;                               // the words by their text

    std::string_view word_text(const Word& word) const {
        return std::string_view(text).substr(word.at, word.size);
    }
    std::uint32_t id(std::string_view word);
    void post(std::uint32_t word, std::uint32_t file) {
        Word& known = words[word];
        if (known.last == file) return;
        known.last = file;
        ++known.count;
        postings.emplace_back(word, file);
    }
    void add(std::string_view word, std::uint32_t file) { post(id(word), file); }
    void gather();
    void order_by_text();
    void sort() {
        order_by_text();
        gather();
    }

  private:
    std::uint32_t add_word(std::string_view word, const Slot& slot, std::size_t at);
};

// Sorts `keyed` by its numbers, in eight passes of a byte each, keeping the order of equal ones.
void sort_by_number(std::vector<std::pair<std::uint64_t, std::uint32_t>>& keyed);
// The numbers of `texts` in the order of their bytes, equal texts in their own order: sorted by
// their first eight bytes, and compared only where those are the same.
std::vector<std::uint32_t> text_order(std::span<const std::string_view> texts);

// A set of file numbers as a bit for each: `set_bits` sets those of `files` (each below 64 times
// the size of `bits`), `numbers_of_bits` gives the numbers set, ascending, into `out`. Many
// files are put in order so faster than by a sort.
void set_bits(std::vector<std::uint64_t>& bits, std::span<const std::uint32_t> files);
void numbers_of_bits(std::span<const std::uint64_t> bits, std::vector<std::uint32_t>& out);

// Ascending numbers of files as the search page reads them: each the step from the one before
// (the first from `last`),
// its last five bits as a digit of "0".."v", the bits above them in base 16 before it, each a
// letter of "A".."P", the highest first.
void append_steps(std::string& out, std::span<const std::uint32_t> ids, std::uint32_t last = 0);
// Reads the step `steps` begins with into `step`, and moves `steps` past it; false when it
// begins with none.
bool read_step(std::string_view& steps, std::uint32_t& step);
// `steps` (as `append_steps` writes them) with its numbers from `from` to before `to` replaced,
// into `out`: by `inside` (ascending, within them), with those it has kept too when `keep`. It is
// read only as far as the first number past them and the rest copied as it is, for the steps
// after a number do not change with what comes before it. `none` when nothing changes (no
// number to take out and none to put in), and `out` is left alone.
enum class Spliced { none, changed, unreadable };
Spliced splice_steps(std::string_view steps, std::uint32_t from, std::uint32_t to, bool keep,
                     std::span<const std::uint32_t> inside, std::vector<std::uint32_t>& scratch,
                     std::string& out);

}  // namespace travex
