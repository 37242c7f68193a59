// Test support: a scratch directory that becomes the current directory for the test, files
// written into it byte for byte, and runs of the built program with all streams redirected.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace travex::testing {

class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes `bytes` to `relative`, creating the directories on the way; throws when it cannot.
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // The names in a directory, sorted.
    std::vector<std::string> list(const std::string& relative = ".") const;
    // The same, with the pieces of a search index ("search-<hash>.js") as one "search-*.js".
    std::vector<std::string> pages(const std::string& relative = ".") const;

  private:
    std::string path_;
    std::string previous_cwd_;
};

// A FILECFG.PRO of records with the given listing and file paths, NUL-padded, each area named
// "File area N" unless it is given a name.
struct AreaFields {
    AreaFields(std::string listing_path, std::string files_dir,
               std::optional<std::string> area_name = std::nullopt)
        : listing(std::move(listing_path)),
          files(std::move(files_dir)),
          name(std::move(area_name)) {}
    std::string listing;
    std::string files;
    std::optional<std::string> name;
};
std::string filecfg(const std::vector<AreaFields>& areas);
// One record of FILECFG.PRO: the area's name, listing, download directory and access level.
std::string area_record(const std::string& name, const std::string& listing,
                        const std::string& files, unsigned level = 0);

// What the shell command `command` writes to its standard output.
std::string output_of(const std::string& command);

// Lines joined with CR LF after each.
std::string crlf(const std::vector<std::string>& lines);

struct RunResult {
    std::string console;  // standard output, byte for byte
    std::string errors;   // standard error, byte for byte
    int status = -1;      // exit status, or -1 when ended by a signal
    int signal = 0;
    long peak_kib = 0;       // the run's largest resident size
    bool timed_out = false;  // killed after the time it was given
};

using Environment = std::map<std::string, std::string>;

// The environment of a board whose drive C: is `drive_c` and whose ProBoard directory is C:\PB.
Environment board_env(const std::string& drive_c);

// How a run is started beyond its arguments and environment.
struct Launch {
    unsigned uid = 0;              // run as this user (and group of the same number) when not 0
    unsigned long file_size = 0;   // the largest file it may write, when not 0
    unsigned long open_files = 0;  // the most descriptors it may hold, when not 0
    bool closed_streams = false;   // started with standard input, output and error closed
    std::string stdout_path = "";  // standard output goes to this file instead, when not empty
    bool stdout_closed = false;    // started with standard output closed
    std::vector<std::string> wrapper = {};  // started by this command line, such as strace's
};

// Runs the built program in `dir` with `args`; the environment holds only PATH and `env`.
RunResult run_travex(const std::string& dir, const std::vector<std::string>& args,
                     const Environment& env = {}, const Launch& how = {});

// The same run started in the background, its console going to `console_path` and its standard
// error to `console_path` + ".err".
int start_travex(const std::string& dir, const std::vector<std::string>& args,
                 const Environment& env, const std::string& console_path, const Launch& how = {});
// Waits for the run to end, killing it after `seconds`.
RunResult wait_travex(int pid, const std::string& console_path, int seconds = 120);
// In a child process: moves to `dir` and becomes the built program; never returns.
// `program` is the built program, or a copy of it.
[[noreturn]] void exec_travex(const std::string& dir, const std::vector<std::string>& args,
                              const Environment& env, const std::vector<std::string>& wrapper = {},
                              const std::string& program = TRAVEX_BINARY);

// A listing the run waits on: `path` becomes a link to a terminal, a character device, which the
// run reads as it stands, waiting for its bytes. Until `give`, a run that reads it waits there.
class SlowListing {
  public:
    explicit SlowListing(const std::string& path);
    ~SlowListing();
    SlowListing(const SlowListing&) = delete;
    SlowListing& operator=(const SlowListing&) = delete;
    // The device the run holds open while it waits, as /proc names it.
    const std::string& device() const { return device_; }
    // Sends `bytes` and then Ctrl-Z, where a DOS text ends.
    void give(const std::string& bytes) const;

  private:
    int master_ = -1;
    std::string device_;
};

// Another program holding a write lock on `path`, until `release_lock`; throws when it cannot.
int hold_write_lock(const std::string& path);
void release_lock(int holder);

// Waits up to five seconds for the process to hold open a file whose path ends in `tail`; a run
// whose console is no terminal shows its progress only at its end, so tests watch its files.
bool wait_for_open(int pid, const std::string& tail);
// Waits up to five seconds for the process to hold no file whose path ends in `tail`.
bool wait_for_close(int pid, const std::string& tail);
// The paths of the files the process holds open.
std::vector<std::string> files_held(int pid);

}  // namespace travex::testing
