// The name rules and the host lookup on any name, against a small directory tree.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "dos/dos_name.h"
#include "fuzz_support.h"
#include "run/page_sources.h"

// Builds the directory tree once per process, then takes each whole input as a name and gives it
// to three calls in turn. Each call has its own as_run, so a RunStop thrown by one does not keep
// the next from running.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace travex;
    static const bool tree = [] {
        // Called for its effect: it makes the scratch directory current, so the relative names
        // below are made there.
        fuzz::scratch_dir();
        mkdir("sub", 0755);
        mkdir("Sub.Dir", 0755);
        for (const char* name :
             {"files.bbs", "FILES.BBS", "sub/index.html", "Sub.Dir/a", ".hidden", "trvxhead.htm"}) {
            std::ofstream(name) << "x\r\n";
        }
        setenv("TRAVEX_DRIVE_C", fuzz::scratch_dir().c_str(), 1);
        return true;
    }();
    (void)tree;
    const std::string name(reinterpret_cast<const char*>(data), size);
    fuzz::as_run([&] { canonical_name(name); });
    RunState run;
    fuzz::as_run([&] { open_reader(run, name, true); });
    fuzz::as_run([&] { dir_search(name); });
    return 0;
}
