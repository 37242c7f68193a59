// The cost of a run per listing entry: the scan, the rows (each reopening the listing at its own
// entry), and beside them the bare open, lock, short read and close that every row must pay.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "area/area_record.h"
#include "host/directories.h"
#include "listing/listing.h"
#include "page/page.h"
#include "text/channels.h"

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
        const std::string name = "LIST.BBS";
        std::copy(name.begin(), name.end(), record.bytes.begin() + 80);
    }
    ~ListingDir() {
        host::change_directory("/");
        std::filesystem::remove_all(path);
    }
    std::string path;
    AreaRecord record;
};

void BM_Scan(benchmark::State& state) {
    ListingDir dir(state.range(0));
    for (auto _ : state) {
        NameTable table;
        scan_listing("LIST.BBS", table);
        benchmark::DoNotOptimize(table.names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The rows, with (range 1) or without a download directory that stores every file in lower case,
// so that each link is found by the case step of the lookup; read ahead by the helper threads
// (range 2) or each by the row itself.
void BM_Rows(benchmark::State& state) {
    ListingDir dir(state.range(0));
    NameTable table;
    scan_listing("LIST.BBS", table);
    Page page;
    if (state.range(1) != 0) {
        std::filesystem::create_directory("FILES");
        for (const Text& name : table.names) std::ofstream("FILES/" + lower_ascii(name));
        page.stored = read_stored_names("FILES");
    }
    page.base = "/files/";
    page.listing = "LIST.BBS";
    page.writer = open_writer(kPageChannel, "PAGE.HTM");
    for (auto _ : state) {
        if (state.range(2) != 0) read_ahead("LIST.BBS", table.offsets);
        for (long slot = 1; slot < table.count(); ++slot) {
            write_row(page, table, slot);
        }
        stop_reading_ahead();
    }
    close_all(false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BareOpenLockReadClose(benchmark::State& state) {
    ListingDir dir(1000);
    char buffer[4096];
    for (auto _ : state) {
        const int fd = open("LIST.BBS", O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        fcntl(fd, F_OFD_SETLK, &lock);
        benchmark::DoNotOptimize(pread(fd, buffer, sizeof buffer, 40000));
        close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Scan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rows)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {0, 1}})
    ->ArgNames({"entries", "stored", "ahead"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOpenLockReadClose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
