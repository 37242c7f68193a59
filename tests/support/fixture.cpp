/*
 * Gives tests a throwaway directory, configuration bytes for a board, and ways to launch the built
 * program and watch it as a child process. start_travex forks, arranges the child's streams,
 * limits and user as Launch asks, and ends in exec_travex, which replaces the child. wait_travex
 * then reaps it and gathers its exit, peak size and output into a RunResult, so both calls need
 * the same console path; run_travex joins them. A test that calls the two halves itself can act in
 * between, following the run's open files with wait_for_open and wait_for_close.
 */
#include "support/fixture.h"

#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace travex::testing {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps every
// byte as it was written.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

// Moves the whole process into the new directory, so objects that overlap must be destroyed in the
// reverse order of their making. If the old directory cannot be found, previous_cwd_ stays empty
// and the destructor skips the way back.
ScratchDir::ScratchDir() {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) previous_cwd_ = cwd;
    // Eight characters without a dot: the name rules leave such a component as it is, so
    // absolute names into the scratch directory find it and no other.
    std::string pattern = (fs::temp_directory_path() / "tvXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

ScratchDir::~ScratchDir() {
    // Leaves before removing, so the process does not stand in a deleted directory; when it cannot
    // go back, the scratch directory is left on disk.
    if (!previous_cwd_.empty() && chdir(previous_cwd_.c_str()) != 0) return;
    std::error_code ignored;
    // A test may have taken rights from the directory, and without write and search rights its
    // entries could not be removed.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& relative, const std::string& bytes) const {
    const fs::path target = fs::path(path_) / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, since a write still in the buffer may fail only when it is flushed.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::string ScratchDir::read(const std::string& relative) const {
    return read_file(fs::path(path_) / relative);
}

bool ScratchDir::exists(const std::string& relative) const {
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return lstat((fs::path(path_) / relative).c_str(), &st) == 0;
}

std::vector<std::string> ScratchDir::list(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path_) / relative)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order; sorting lets tests compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ScratchDir::pages(const std::string& relative) const {
    std::vector<std::string> names;
    for (std::string& name : list(relative)) {
        // Renamed before the comparison with the last name, so neighbours in the sorted list such
        // as search-1.js and search-2.js become a single search-*.js, and a test need not know how
        // many there are.
        if (name.starts_with("search-") && name.ends_with(".js")) name = "search-*.js";
        if (names.empty() || names.back() != name) names.push_back(std::move(name));
    }
    return names;
}

std::string filecfg(const std::vector<AreaFields>& areas) {
    std::string bytes;
    for (const AreaFields& area : areas) {
        std::string record(266, '\0');
        // The bytes so far tell the area's number: with one record of 266 written, 266 / 266 + 1
        // names the next "File area 2".
        const std::string name =
            area.name.value_or("File area " + std::to_string(bytes.size() / 266 + 1));
        // Each replace puts in as many bytes as it takes out, at most 80, so the record stays 266
        // long and the later fields keep their offsets.
        record.replace(0, std::min<std::size_t>(name.size(), 80), name, 0, 80);
        record.replace(80, std::min<std::size_t>(area.listing.size(), 80), area.listing, 0, 80);
        record.replace(160, std::min<std::size_t>(area.files.size(), 80), area.files, 0, 80);
        bytes += record;
    }
    return bytes;
}

std::string area_record(const std::string& name, const std::string& listing,
                        const std::string& files, unsigned level) {
    std::string bytes(266, '\0');
    bytes.replace(0, name.size(), name);
    bytes.replace(80, listing.size(), listing);
    bytes.replace(160, files.size(), files);
    // The level is written low byte first: 300 becomes 0x2C at 240 and 0x01 at 241.
    bytes[240] = static_cast<char>(level & 0xFF);
    bytes[241] = static_cast<char>(level >> 8);
    return bytes;
}

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char block[512];
        // Appends by the count read, so zero bytes in the output are kept. A command that cannot
        // be started gives an empty string, and its exit status is not reported.
        for (std::size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
        pclose(pipe);
    }
    return out;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

Environment board_env(const std::string& drive_c) {
    return {{"PROBOARD", "C:\\PB"}, {"TRAVEX_DRIVE_C", drive_c}};
}

// Runs in the forked child and never returns. The wrapper's words come first, so its first word is
// what is executed; execve does not search PATH, so that word must be a path. The environment
// holds PATH and what `env` gives, nothing inherited from the test.
void exec_travex(const std::string& dir, const std::vector<std::string>& args,
                 const Environment& env, const std::vector<std::string>& wrapper,
                 const std::string& program) {
    std::vector<std::string> argv_text = wrapper;
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of argv_text, which must not be changed or resized from
    // here until execve.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (chdir(dir.c_str()) == 0) execve(argv[0], argv.data(), envp.data());
    // Reached when chdir or execve failed. _exit skips the exit handlers and static destructors
    // copied from the test process, which would otherwise run in the child too.
    _exit(127);
}

namespace {

// A copy of the built program that any user can run, made once for the tests that run it as
// another user: the build directory may lie where only its owner can reach.
struct ProgramCopy {
    ProgramCopy() {
        dir = (fs::temp_directory_path() / "tvbinXXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) throw std::runtime_error("mkdtemp");
        program = dir + "/travex";
        fs::copy_file(TRAVEX_BINARY, program);
        // mkdtemp makes a directory that only its owner can enter, so the directory needs the
        // wider mode as well as the program.
        if (chmod(dir.c_str(), 0755) != 0 || chmod(program.c_str(), 0755) != 0) {
            throw std::runtime_error("cannot make the copy of the program reachable");
        }
    }
    ~ProgramCopy() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string dir;
    std::string program;
};

const std::string& reachable_program() {
    static const ProgramCopy copy;
    return copy.program;
}

}  // namespace

int start_travex(const std::string& dir, const std::vector<std::string>& args,
                 const Environment& env, const std::string& console_path, const Launch& how) {
    // Chosen before the fork, so the copy is made once in the test process and serves later runs
    // too; made in the child, it would be made again for each run.
    const std::string program = how.uid != 0 ? reachable_program() : std::string(TRAVEX_BINARY);
    // A plain fork, not a vfork: the run's peak size then starts from what this process holds
    // now, not from the most it ever held.
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((console_path + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit status 126 marks a failure in this preparation, 127 one in exec_travex, so a test
        // can tell them apart.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        if (how.file_size != 0) {
            signal(SIGXFSZ, SIG_DFL);  // the run must not die of the limit it meets
            struct rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered; the hard one stays as getrlimit gave it.
            limit.rlim_cur = how.file_size;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (how.open_files != 0) {
            struct rlimit limit {};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = how.open_files;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
        }
        // The group goes first, since after setuid the child may no longer have the right to
        // change it. The console files were opened earlier, with the test's own rights.
        if (how.uid != 0 && (setgid(how.uid) != 0 || setuid(how.uid) != 0)) _exit(126);
        // Done after the change of user, so the path is opened with that user's rights, and after
        // the console is in place, so it replaces stream 1 alone.
        if (!how.stdout_path.empty()) {
            const int other = open(how.stdout_path.c_str(), O_WRONLY);
            if (other < 0 || dup2(other, 1) < 0) _exit(126);
        }
        if (how.stdout_closed) close(1);
        if (how.closed_streams) {
            close(0);
            close(1);
            close(2);
        }
        exec_travex(dir, args, env, how.wrapper, program);
    }
    return pid;
}

SlowListing::SlowListing(const std::string& path) {
    char name[64];
    int slave = -1;
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("no terminal for a slow listing");
    }
    // Keeps a program started later from inheriting the master side, which would hold the terminal
    // open after this object closes it.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    termios raw{};
    tcgetattr(slave, &raw);
    // Raw mode passes bytes on unaltered and without echo; otherwise the terminal would treat the
    // closing 0x1A as a control key.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // Only the run's own open of the listing holds the device, even in a child not yet the run.
    close(slave);
    device_ = name;
    // symlink fails on a name that exists, so any listing already there is taken away first.
    unlink(path.c_str());
    if (symlink(name, path.c_str()) != 0) throw std::runtime_error("cannot link " + path);
}

SlowListing::~SlowListing() {
    close(master_);
}

void SlowListing::give(const std::string& bytes) const {
    // While the master is open a reader meets no end of file, so the 0x1A byte ends the text
    // instead.
    const std::string all = bytes + "\x1a";
    if (write(master_, all.data(), all.size()) != static_cast<ssize_t>(all.size())) {
        throw std::runtime_error("the slow listing took not all of its bytes");
    }
}

// The lock is held by a child because fcntl locks belong to a process and do not conflict with its
// own. The child sends one byte once it has tried, so on return the lock is in place. Pass the
// result to release_lock.
int hold_write_lock(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(path.c_str(), O_RDWR);
        struct flock lock {};
        // With start and length left at zero, the lock covers the whole file, however far it
        // grows.
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool held = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
        (void)!write(ready[1], held ? "k" : "e", 1);
        if (held) pause();
        _exit(0);
    }
    char byte = 'e';
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
    if (byte != 'k') {
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot lock " + path);
    }
    return pid;
}

void release_lock(int holder) {
    kill(holder, SIGKILL);
    // Waiting for the child's end means the lock is gone when this returns, and leaves no zombie.
    waitpid(holder, nullptr, 0);
}

RunResult wait_travex(int pid, const std::string& console_path, int seconds) {
    RunResult result;
    int wstatus = 0;
    struct rusage usage {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // wait4 reports the usage of this child alone, so the peak is not mixed with that of earlier
    // runs.
    while (wait4(pid, &wstatus, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed run, so a timed-out result also carries SIGKILL as its signal.
            wait4(pid, &wstatus, 0, &usage);
            result.timed_out = true;
            break;
        }
        usleep(2000);
    }
    result.peak_kib = usage.ru_maxrss;
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    result.console = read_file(console_path);
    result.errors = read_file(console_path + ".err");
    unlink(console_path.c_str());
    unlink((console_path + ".err").c_str());
    return result;
}

RunResult run_travex(const std::string& dir, const std::vector<std::string>& args,
                     const Environment& env, const Launch& how) {
    // The process number keeps test processes that share a directory from writing to the same
    // console file.
    const std::string console_path = dir + "/.console-" + std::to_string(getpid());
    return wait_travex(start_travex(dir, args, env, console_path, how), console_path);
}

std::vector<std::string> files_held(int pid) {
    std::vector<std::string> paths;
    std::error_code ignored;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        // A descriptor closed since it was listed gives an empty string, and a process already
        // gone an empty list.
        paths.push_back(fs::read_symlink(entry.path(), ignored).string());
    }
    return paths;
}

namespace {

bool holds(int pid, const std::string& tail) {
    for (const std::string& target : files_held(pid)) {
        if (target.ends_with(tail)) return true;
    }
    return false;
}

}  // namespace

// Looks every 10 ms, up to 500 times, so it gives up after about five seconds.
bool wait_for_open(int pid, const std::string& tail) {
    for (int i = 0; i < 500; ++i) {
        if (holds(pid, tail)) return true;
        usleep(10000);
    }
    return false;
}

// Also true at once when the process has ended or has not opened the file yet, so wait_for_open
// should come first.
bool wait_for_close(int pid, const std::string& tail) {
    for (int i = 0; i < 500; ++i) {
        if (!holds(pid, tail)) return true;
        usleep(10000);
    }
    return false;
}

}  // namespace travex::testing
