// The cost of a run per listing entry: the scan, which reads the listing once and makes every
// entry, and the rows written from the entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/directories.h"
#include "listing/listing.h"
#include "page/page.h"
#include "text/channels.h"
#include "text/page_writer.h"

namespace {

using namespace travex;

// A scratch directory, made current, holding LIST.BBS with `entries` entries.
struct ListingDir {
    explicit ListingDir(long entries) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvbXXXXXX").string();
        path = mkdtemp(pattern.data());
        host::change_directory(path);
        std::ofstream out("LIST.BBS", std::ios::binary);
        for (long i = 0; i < entries; ++i) {
            out << "F" << i << ".ZIP    12345 01-02-95 [ 3] File number " << i
                << " of the area, a useful program\r\n"
                << "                                 | with a second line of description\r\n";
        }
    }
    ~ListingDir() {
        host::change_directory("/");
        std::filesystem::remove_all(path);
    }
    std::string path;
};

void BM_Scan(benchmark::State& state) {
    ListingDir dir(state.range(0));
    for (auto _ : state) {
        Listing listing;
        scan_listing("LIST.BBS", kMonthDayYear, listing);
        benchmark::DoNotOptimize(listing.entries.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The rows, with (range 1) or without a download directory that stores every file in lower case,
// so that each link is found by the case step of the lookup.
void BM_Rows(benchmark::State& state) {
    ListingDir dir(state.range(0));
    Listing listing;
    scan_listing("LIST.BBS", kMonthDayYear, listing);
    Page page;
    if (state.range(1) != 0) {
        std::filesystem::create_directory("FILES");
        for (const Entry& entry : listing.entries) {
            std::ofstream("FILES/" + lower_ascii(entry.name));
        }
        page.stored = read_stored_names("FILES");
    }
    page.base = "/files/";
    page.writer = open_page(kPageChannel, "PAGE.HTM");
    for (auto _ : state) {
        for (const Entry& entry : listing.entries) write_row(page, entry);
    }
    close_all(false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Scan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"entries", "stored"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
