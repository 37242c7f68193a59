// Test support: what a call raised, as the run error number or end it carried.
#pragma once

#include <functional>

#include "dos/run_stop.h"

namespace travex::testing {

// The run error number a call raised; 0 when it returned, -1 for an end that is no run error.
inline int error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunStop& stop) {
        return stop.kind == EndKind::error ? stop.error : -1;
    }
    return 0;
}

// The stop a call raised; a normal end when it returned.
inline RunStop stop_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunStop& stop) {
        return stop;
    }
    return RunStop{};
}

}  // namespace travex::testing
