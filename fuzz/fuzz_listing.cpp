// The listing scan and every row's description on any listing: each row must find its own line.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "area/area_record.h"
#include "fuzz_support.h"
#include "listing/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace travex;
    fuzz::scratch_dir();
    {
        std::ofstream out("LIST.BBS", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    AreaRecord record;
    const std::string path = "LIST.BBS";
    std::copy(path.begin(), path.end(), record.bytes.begin() + kListingPathOffset);
    NameTable table;
    const Text listing = listing_file(record);
    fuzz::as_run([&] { scan_listing(listing, table); });
    for (long slot = 1; slot < table.count() && slot <= 200; ++slot) {
        bool ended = false;
        fuzz::as_run([&] {
            try {
                Description description;
                read_description(listing, table, slot, description);
            } catch (const RunStop& stop) {
                ended = stop.kind == EndKind::fatal;
                throw;
            }
        });
        if (ended) __builtin_trap();  // the listing did not change: no row may lose its line
    }
    return 0;
}
