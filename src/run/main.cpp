#include <new>

#include "host/process.h"
#include "host/signals.h"
#include "host/terminal.h"
#include "run/ends.h"
#include "run/help.h"
#include "run/run.h"

int main(int argc, char** argv) {
    using namespace travex;
    host::open_missing_standard_streams();
    host::set_arguments(argc, argv);
    if (const InfoRequest request = info_request(host::arguments()); request != InfoRequest::none) {
        host::write_stdout(info_text(request));
        return 0;
    }
    host::install_signal_handlers();
    RunStop stop;
    try {
        stop.kind = run();
    } catch (const RunStop& ended) {
        stop = ended;
    } catch (const std::bad_alloc&) {
        stop = RunStop{EndKind::error, kOutOfStringSpace, site_address(here()), 0, {}};
    }
    return finish_run(stop);
}
