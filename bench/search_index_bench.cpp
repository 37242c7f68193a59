// The cost of the board search's index, by itself: 200 areas of 1,000 files with names and
// descriptions made as bench/search_bench.py makes them (names from a stock of programs and
// versions, description words from a vocabulary in which few words are frequent and most rare).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "page/list_pages.h"
#include "search/search_index.h"
#include "search/search_words.h"
#include "search/word_table.h"

namespace {

using namespace travex;

struct Board {
    std::vector<IndexArea> areas;
    ListedFiles files;
    Template none;
};

// Both benchmarks call this with the same arguments and the generator starts from the same seed,
// so they measure the same board. The draws share one sequence: adding, dropping or moving one
// changes every name, text and date after it, and figures taken before no longer compare.
Board make_board(int areas, int per_area) {
    static const char* const stock[] = {
        "PKZ",   "ARJ",   "LHA",   "QEDIT",  "DOOM",  "WOLF", "TETRIS", "CHESS", "TDRAW", "FONTS",
        "VGA",   "MODEM", "TELIX", "ZMODEM", "BBS",   "DOOR", "LORD",   "SOUND", "MIDI",  "GIF",
        "PAINT", "CALC",  "DBASE", "PASCAL", "DEBUG", "SCAN", "NORTON", "CACHE", "MOUSE", "NET"};
    // ZIP fills four of the eight places, so about half of the files get it.
    static const char* const extensions[] = {"ZIP", "ZIP", "ZIP", "ZIP",
                                             "ARJ", "LZH", "EXE", "TXT"};
    static const char* const syllables[] = {"ka", "lo", "mi", "ra", "te", "su", "no", "vi",
                                            "da", "re", "po", "li", "ma", "tu", "se", "ni",
                                            "ko", "ba", "de", "fu", "ga", "hi", "jo", "ke"};
    std::mt19937 random(1993);
    // Gives 0 to n - 1, so n must be above zero and no larger than the array it indexes: 30, 8 and
    // 24 below are the lengths of the three tables above.
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    std::vector<std::string> vocabulary(4000);
    for (std::string& word : vocabulary) {
        // The loop runs once more than the number drawn, 0 to 3, so a word has one to four
        // syllables and is never empty. Words may repeat in the vocabulary, and the chances of the
        // copies then add up.
        for (int n = pick(4); n >= 0; --n) word += syllables[pick(24)];
    }
    std::vector<double> weights(vocabulary.size());
    // The word at rank 0 weighs 1, the next 0.5 and the last 1/4000. The weights sum to about 8.9,
    // so the first word alone is about one draw in nine.
    for (std::size_t rank = 0; rank < weights.size(); ++rank) weights[rank] = 1.0 / (rank + 1);
    std::discrete_distribution<int> word(weights.begin(), weights.end());

    Board board;
    std::vector<std::string> texts;
    for (int a = 0; a < areas; ++a) {
        IndexArea& area = board.areas.emplace_back();
        area.number = a + 1;
        area.name = "Area " + std::to_string(a + 1);
        area.page = "area" + std::to_string(a + 1) + ".htm";
        for (int i = 0; i < per_area; ++i) {
            std::string name = stock[pick(30)] + std::to_string(1 + pick(999));
            // Six letters and three digits are one too many: ZMODEM123 becomes ZMODEM12. Equal
            // names are not weeded out, even within an area.
            name = name.substr(0, 8) + "." + extensions[pick(8)];
            std::vector<std::string> lines(1 + pick(3));
            for (std::string& line : lines) {
                for (int n = 4 + pick(5); n > 0; --n) line += vocabulary[word(random)] + " ";
                // The cut can fall inside a word, which leaves a fragment that need not be in the
                // vocabulary.
                line = line.substr(0, 45);
            }
            // The marks point into the strings of `lines`, which must not change or move until the
            // row has been added.
            std::vector<DescriptionLine> marks;
            for (const std::string& line : lines) {
                marks.push_back(
                    DescriptionLine{line.data(), static_cast<std::uint32_t>(line.size())});
            }
            BoardRow row;
            row.name = name;
            row.href = "/files/" + name;
            row.bytes = 100 + pick(2000000);
            // Days stop at 28, so the date exists in every month.
            row.date = Date{static_cast<std::int16_t>(1988 + pick(12)),
                            static_cast<std::int8_t>(1 + pick(12)),
                            static_cast<std::int8_t>(1 + pick(28))};
            row.lines = marks;
            // The area is given by its position from 0, while its number counts from 1.
            board.files.add(row, static_cast<std::uint32_t>(a));
        }
    }
    return board;
}

void SearchIndexOfABoard(benchmark::State& state) {
    const Board board = make_board(200, 1000);
    const ListSources sources{board.areas,  board.files, 437,        "Board",
                              "index.html", "new.htm",   board.none, board.none};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const SearchIndex index = build_search_index(sources);
        // Starts again on each pass, so the counter shows the size of one index and not the sum
        // over passes.
        bytes = 0;
        for (const SearchPiece& piece : index.pieces) bytes += piece.bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = static_cast<double>(board.files.rows.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(SearchIndexOfABoard)->Unit(benchmark::kMillisecond);

// The first step of any index of every word, and the least of it: each file's name and
// description lines read into folded words and each word looked up once per file, with nothing
// sorted, numbered or written.
void SearchWordsReadOfABoard(benchmark::State& state) {
    const Board board = make_board(200, 1000);
    std::size_t postings = 0;
    for (auto _ : state) {
        // New tables on each pass, so their growth and release are part of the time.
        WordTable names, lines;
        WordReader reader(437);
        std::uint32_t number = 0;
        for (const ListedFiles::Row& row : board.files.rows) {
            reader.read(board.files.name(row));
            for (const std::string_view word : reader.words) names.add(word, number);
            reader.read(board.files.lines(row));
            for (const std::string_view word : reader.words) lines.add(word, number);
            ++number;
        }
        postings = names.postings.size() + lines.postings.size();
        benchmark::DoNotOptimize(postings);
    }
    state.counters["postings"] = static_cast<double>(postings);
}
BENCHMARK(SearchWordsReadOfABoard)->Unit(benchmark::kMillisecond);

}  // namespace
