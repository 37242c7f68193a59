// The cost of a run per listing entry: the scan, which reads the listing once and makes every
// entry, and the rows written from the entries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "io/run_state.h"
#include "listing/listing.h"
#include "page/page.h"
#include "run/stored_names.h"

namespace {

using namespace travex;

// A scratch directory, made current, holding LIST.BBS with `entries` entries.
struct ListingDir {
    explicit ListingDir(long entries) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvbXXXXXX").string();
        path = mkdtemp(pattern.data());
        if (chdir(path.c_str()) != 0) std::abort();
        std::ofstream out("LIST.BBS", std::ios::binary);
        for (long i = 0; i < entries; ++i) {
            out << "F" << i << ".ZIP    12345 01-02-95 [ 3] File number " << i
                << " of the area, a useful program\r\n"
                << "                                 | with a second line of description\r\n";
        }
    }
    ~ListingDir() {
        if (chdir("/") != 0) std::abort();
        std::filesystem::remove_all(path);
    }
    std::string path;
};

void BM_Scan(benchmark::State& state) {
    ListingDir dir(state.range(0));
    RunState run;
    for (auto _ : state) {
        Listing listing;
        scan_listing(run, "LIST.BBS", kMonthDayYear, listing);
        benchmark::DoNotOptimize(listing.entries.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The rows rendered, with (range 1) or without a download directory that stores every file in
// lower case, so that each link is found by the case step of the lookup.
void BM_Rows(benchmark::State& state) {
    ListingDir dir(state.range(0));
    RunState run;
    Listing listing;
    scan_listing(run, "LIST.BBS", kMonthDayYear, listing);
    StoredNames stored;
    if (state.range(1) != 0) {
        std::filesystem::create_directory("FILES");
        for (const Entry& entry : listing.entries) {
            std::ofstream("FILES/" + lower_ascii(entry.name));
        }
        stored = read_stored_names(run, "FILES");
    }
    ClassicRows rows{0, "/files/", {}};
    Text out;
    for (auto _ : state) {
        for (const Entry& entry : listing.entries) {
            const std::string* link = stored_name(stored, entry.name);
            out.clear();
            append_row(out, rows, entry, link != nullptr ? *link : std::string(entry.name));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Scan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"entries", "stored"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
