// The listing scan on any listing: read in short blocks or long ones it gives the same entries,
// every entry has its own first line, and an unchanged listing is never taken as changed.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "fuzz_support.h"
#include "listing/listing.h"

namespace {

using Row = std::pair<std::string, std::vector<std::string>>;

std::vector<Row> rows_of(std::size_t limit, bool& fatal) {
    using namespace travex;
    RunState run;
    run.read_limit = limit;
    std::vector<Row> rows;
    fuzz::as_run([&] {
        Listing listing;
        scan_listing(run, "LIST.BBS", kMonthDayYear, listing);
        try {
            check_unchanged(run, listing);
        } catch (const RunStop& stop) {
            fatal = stop.kind == EndKind::fatal;
            throw;
        }
        for (const Entry& entry : listing.entries) {
            if (entry.lines.empty() || find_blank(entry.name) != std::string_view::npos) {
                __builtin_trap();
            }
            rows.emplace_back(std::string(entry.name), texts_of(entry.lines));
        }
    });
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace travex;
    if (size == 0) return 0;
    fuzz::scratch_dir();
    {
        std::ofstream out("LIST.BBS", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    bool fatal = false;
    const std::vector<Row> short_reads = rows_of(data[0] % 16 + 1, fatal);
    if (fatal || short_reads != rows_of(65536, fatal) || fatal) __builtin_trap();
    return 0;
}
