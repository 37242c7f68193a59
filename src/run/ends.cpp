#include "run/ends.h"

#include <csignal>

#include "host/process.h"
#include "host/signals.h"
#include "host/status.h"
#include "host/terminal.h"

namespace travex {

namespace {

constexpr int kFatalStatus = 1;
constexpr int kUsageStatus = 2;
constexpr int kPartialStatus = 3;
constexpr int kBusyStatus = 4;

void wait_for_key_when_attended(const Console& console) {
    if (!console.out_is_console || !console.in_is_console) return;
    host::write_stdout("\r\nHit any key to return to system");
    host::pause_briefly();
    host::wait_for_key();
    host::write_stdout("\r\n");
}

// A console that could not be written is no failure of the run, but the operator learns of it.
void say_console_error(Console& console) {
    console.flush();
    if (console.stdout_error != 0) {
        console.warn_failure("standard output: " +
                             host::reason(host::from_errno(console.stdout_error, 0)));
    }
}

}  // namespace

void report_stop(Console& console, const RunStop& stop) {
    console.flush();
    if (stop.kind == EndKind::fatal) {
        // "Fatal error!" is a report line of its own, shown also in a quiet run.
        console.render("Fatal error!", true, console.pending);
        console.flush();
        console.warn_failure("the listing changed while the page was written; run again");
    } else if (stop.kind == EndKind::error) {
        Text report = error_report(stop.error, stop.address);
        // The DOS report opens with a line end, which ends the line a run was on; at the start of
        // a line, a board's run shows no empty line before it, as a log read by line has it.
        if (console.board && console.column == 0 && report.starts_with("\r\n")) {
            report.erase(0, 2);
        }
        console.send_now(report);
        console.warn_failure(stop.diagnostic.empty() ? Text(error_text(stop.error))
                                                     : stop.diagnostic);
    }
}

int finish_run(RunState& run, RunStop stop) {
    Console& console = run.console;
    // What the console holds goes out before any report of the end.
    console.flush();
    // A break that came in by the time the listing was found changed ends the run as a break.
    if (const int pending = host::pending_signal(); stop.kind == EndKind::fatal && pending != 0) {
        stop = RunStop{EndKind::signal, 0, 0, pending, {}};
    }
    int status = 0;
    switch (stop.kind) {
        case EndKind::normal:
            break;
        case EndKind::partial:
            status = kPartialStatus;
            break;
        case EndKind::usage:
            status = kUsageStatus;
            break;
        case EndKind::fatal:
            report_stop(console, stop);
            status = kFatalStatus;
            break;
        case EndKind::busy:
            console.warn_failure(stop.diagnostic);
            status = kBusyStatus;
            break;
        case EndKind::failed:
            console.warn_failure("no area could be published; the board is left as it was");
            status = stop.error;
            break;
        case EndKind::error:
            report_stop(console, stop);
            wait_for_key_when_attended(console);
            status = stop.error;
            break;
        case EndKind::signal:
            console.send_now("*Break*\r\n");
            if (stop.signal == SIGINT) wait_for_key_when_attended(console);
            host::exit_by_signal(stop.signal);
    }
    run.walk.forget();
    say_console_error(console);
    return status;
}

}  // namespace travex
