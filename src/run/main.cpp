/*
 * Answers an information request at once, or else carries out the run and brings a returned end, a
 * thrown RunStop or a failed allocation to one RunStop, from which finish_run gives the exit
 * status.
 */
#include <new>
#include <string>
#include <vector>

#include "host/process.h"
#include "host/signals.h"
#include "io/run_state.h"
#include "run/ends.h"
#include "run/help.h"
#include "run/run.h"

int main(int argc, char** argv) {
    using namespace travex;
    const bool stdout_closed = host::open_missing_standard_streams();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const InfoRequest request = info_request(arguments); request != InfoRequest::none) {
        return answer_info(request, stdout_closed);
    }
    host::install_signal_handlers();
    host::settle_time_zone();
    // Declared outside the try block, so that finish_run still has it after a throw.
    RunState state;
    state.console = host_console();
    RunStop stop;
    try {
        stop.kind = run(state, arguments);
    } catch (const RunStop& ended) {
        stop = ended;
    } catch (const std::bad_alloc&) {
        stop = RunStop{EndKind::error, kOutOfStringSpace, site_address(here()), 0, {}};
    }
    return finish_run(state, stop);
}
