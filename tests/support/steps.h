// The numbers of files that the search's index writes as steps, read as the search page reads
// them: each step's last digit from "0".."v", the digits of base 16 above it as "A".."P".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace travex::testing {

// Each step from the number before, or from 0 when `each` (the numbers of a piece of names).
inline std::vector<std::uint32_t> numbers_of_steps(std::string_view steps, bool each = false) {
    std::vector<std::uint32_t> numbers;
    std::uint32_t last = 0, high = 0;
    for (const char c : steps) {
        if (c >= 'A' && c <= 'P') {
            high = high * 16 + static_cast<std::uint32_t>(c - 'A');
            continue;
        }
        const std::uint32_t step =
            high * 32 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        last = each ? step : last + step;
        numbers.push_back(last);
        high = 0;
    }
    return numbers;
}

}  // namespace travex::testing
