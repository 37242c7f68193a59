// The command tail, the option scan and the number conversion on any bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "run/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace travex;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::as_run([&] {
        RunOptions options;
        parse_tail(typed_tail_from({bytes}), options);
        if (options.base_url.size() > 0 && options.base_url.back() != '/') __builtin_trap();
    });
    fuzz::as_run([&] { numeric_value(bytes); });
    return 0;
}
