// The line reader on any bytes, read in blocks of a size the input chooses: the lines must be the
// same whatever the block size.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

#include "fuzz_support.h"

namespace {

std::vector<std::string> read_all(std::size_t limit) {
    using namespace travex;
    RunState run;
    run.read_limit = limit;
    std::vector<std::string> lines;
    fuzz::as_run([&] {
        TextReader reader = open_reader(run, "IN.TXT", true);
        while (!reader.at_end()) lines.push_back(reader.read_line());
    });
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    travex::fuzz::scratch_dir();
    const std::size_t limit = data[0] % 16 + 1;
    {
        std::ofstream out("IN.TXT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if (read_all(limit) != read_all(65536)) __builtin_trap();
    return 0;
}
