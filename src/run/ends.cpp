#include "run/ends.h"

#include <csignal>

#include "host/process.h"
#include "host/signals.h"
#include "host/terminal.h"
#include "text/channels.h"
#include "text/console.h"

namespace travex {

namespace {

constexpr int kFatalStatus = 1;
constexpr int kUsageStatus = 2;
constexpr int kPartialStatus = 3;

void wait_for_key_when_attended() {
    const Console& c = console();
    if (!c.out_is_console || !c.in_is_console) return;
    host::write_stdout("\r\nHit any key to return to system");
    host::pause_briefly();
    host::wait_for_key();
    host::write_stdout("\r\n");
}

// The console line of the row that found its listing changed ends with the message; a break
// that comes in while it is written ends the run as a break.
void report_fatal() {
    try {
        console().report("Fatal error!");
        console().flush();
    } catch (const RunStop& stop) {
        finish_run(stop);
    }
}

}  // namespace

void report_stop(const RunStop& stop) {
    console().flush();
    if (stop.kind == EndKind::fatal) {
        report_fatal();
        warn_failure("the listing changed while the page was written; run again");
    } else if (stop.kind == EndKind::error) {
        host::write_stdout(error_report(stop.error, stop.address));
        console().column = 0;
        warn_failure(stop.diagnostic.empty() ? Text(error_text(stop.error)) : stop.diagnostic);
    }
}

int finish_run(RunStop stop) {
    // What the console holds goes out before any report of the end.
    console().flush();
    switch (stop.kind) {
        case EndKind::normal:
        case EndKind::partial:
        case EndKind::usage:
            try {
                close_all(true);
            } catch (const RunStop& failed) {
                return finish_run(failed);
            }
            if (stop.kind == EndKind::partial) return kPartialStatus;
            return stop.kind == EndKind::normal ? 0 : kUsageStatus;
        case EndKind::fatal:
            report_stop(stop);
            close_all(false);
            return kFatalStatus;
        case EndKind::error:
            report_stop(stop);
            close_all(false);
            wait_for_key_when_attended();
            return stop.error;
        case EndKind::signal:
            host::write_stdout("*Break*\r\n");
            console().column = 0;
            close_all(false);
            if (stop.signal == SIGINT) wait_for_key_when_attended();
            host::exit_by_signal(stop.signal);
    }
    return 0;
}

}  // namespace travex
