// Whole runs, as processes, side by side on the same listing and all pinned to one processor: the
// floor of a reopen per row, as the DOS program had it (bench/floor.cpp), the physical limit of
// reading the listing once and writing a page of the same size (bench/limit.cpp), and a one-pass
// Python converter (bench/one_pass.py). The best of a few runs of each, the ratios and the time per
// row. With --board, a whole board of 200 areas of 1,000 files instead (-I), first and again,
// beside the limit of such a run (bench/board_limit.cpp); --areas N makes it N areas, and --bytes
// gives its files bytes: 20 areas (unless --areas says) of files of 10 to 500 KB.
// Usage: travex_whole_run [--quick] [--board [--areas N] [--bytes]] [ENTRIES...]
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Timing {
    double seconds = 0;
    long peak_kib = 0;
};

// Runs `argv` in `dir` with standard output to a file; the wall time and the peak size.
Timing run(const std::vector<std::string>& argv, const std::string& dir,
           const std::vector<std::string>& env) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int out = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out, 1);
        dup2(null, 2);
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", argv[0].c_str(), status);
        std::exit(1);
    }
    return Timing{took.count(), usage.ru_maxrss};
}

// The median time of `timings`, and their median peak.
Timing median_of(std::vector<Timing> timings) {
    const std::size_t middle = timings.size() / 2;
    std::sort(timings.begin(), timings.end(),
              [](const Timing& a, const Timing& b) { return a.seconds < b.seconds; });
    Timing median = timings[middle];
    std::sort(timings.begin(), timings.end(),
              [](const Timing& a, const Timing& b) { return a.peak_kib < b.peak_kib; });
    median.peak_kib = timings[middle].peak_kib;
    return median;
}

Timing best_of(int times, const std::vector<std::string>& argv, const std::string& dir,
               const std::vector<std::string>& env) {
    Timing best{1e30, 0};
    for (int i = 0; i < times; ++i) {
        const Timing t = run(argv, dir, env);
        if (t.seconds < best.seconds) best = t;
    }
    return best;
}

// A board of `entries` files laid out as under an emulator: drive C: with PB/FILECFG.PRO, the
// listing PB/FILES/UTILS/FILES.BBS, and a download directory FILES/UTILS holding every file (for
// up to 100,000 entries) in upper case. The listing's Linux path, which the floor opens, is
// `listing_path`.
std::string make_board(long entries, std::string& listing_path) {
    std::string dir = (fs::temp_directory_path() / "tvbXXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) std::exit(1);
    const bool downloads = entries <= 100000;
    const std::string drive = dir + "/drive_c";
    fs::create_directories(drive + "/PB/FILES/UTILS");
    std::string record(266, '\0');
    record.replace(0, 9, "Utilities");
    const std::string listing_field = "C:\\PB\\FILES\\UTILS\\FILES.BBS";
    record.replace(80, listing_field.size(), listing_field);
    if (downloads) record.replace(160, 14, "C:\\FILES\\UTILS");
    std::ofstream(drive + "/PB/FILECFG.PRO", std::ios::binary) << record;
    listing_path = drive + "/PB/FILES/UTILS/FILES.BBS";
    std::ofstream listing(listing_path, std::ios::binary);
    if (downloads) fs::create_directories(drive + "/FILES/UTILS");
    char line[128];
    for (long i = 0; i < entries; ++i) {
        const int n =
            std::snprintf(line, sizeof line,
                          "F%07ld.ZIP  12345 01-02-93 [ 3] The description of file %ld\r\n", i, i);
        listing.write(line, n);
        if (downloads) {
            std::snprintf(line, sizeof line, "%s/FILES/UTILS/F%07ld.ZIP", drive.c_str(), i);
            close(open(line, O_WRONLY | O_CREAT, 0644));
        }
    }
    return dir;
}

// A whole board of `areas` areas of `files` files each, every file in its download directory:
// the -I run with the new and all files' pages, without the new files' page (-N 0), and the same
// board again unchanged, whose pages are all left as they were, beside what it cannot do without:
// reading every listing and stat'ing every file. Five rounds in turn; medians.
// The files of the site beside the index, by name: which file each is and when it was written.
std::map<std::string, std::pair<ino_t, long>> site_files(const std::string& site) {
    std::map<std::string, std::pair<ino_t, long>> files;
    for (const auto& entry : fs::directory_iterator(site)) {
        struct stat st {};
        if (!entry.is_regular_file() || stat(entry.path().c_str(), &st) != 0) continue;
        files[entry.path().filename().string()] = {
            st.st_ino, st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec};
    }
    return files;
}

// One upload to the middle area, dated today, a name and one line of six words: the run's time
// and the files of the site it replaced or added, the search's pieces counted apart.
struct Upload {
    Timing timing;
    std::size_t files = 0;
    std::size_t pieces = 0;
};
Upload upload(const std::string& dir, const std::string& host_dir, int number,
              const std::vector<std::string>& board, const std::vector<std::string>& env) {
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%m-%d-%y", std::gmtime(&now));
    const std::string name = "UPLOAD" + std::to_string(number) + ".ZIP";
    close(open((host_dir + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644));
    std::ofstream(host_dir + "/FILES.BBS", std::ios::binary | std::ios::app)
        << name << " " << today << " the sysop's new upload of today\r\n";
    const auto before = site_files(dir + "/site");
    Upload made;
    made.timing = run(board, dir, env);
    for (const auto& [leaf, file] : site_files(dir + "/site")) {
        const auto was = before.find(leaf);
        if (was != before.end() && was->second == file) continue;
        ++(leaf.starts_with("search-") ? made.pieces : made.files);
    }
    return made;
}

// The bytes of the `i`th file of an area of a board with bytes: 10 to 500 KB of no archive.
std::string file_bytes(long i) {
    static std::string noise;
    if (noise.empty()) {
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (int n = 0; n < (501 << 10); ++n) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            noise += static_cast<char>(x);
        }
    }
    return noise.substr(static_cast<std::size_t>(i % 97),
                        static_cast<std::size_t>(10 + i * 7919 % 491) << 10);
}

void whole_board(long areas, long files, bool bytes) {
    std::string dir = (fs::temp_directory_path() / "tvbXXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) std::exit(1);
    const std::string drive = dir + "/drive_c";
    fs::create_directories(drive + "/PB");
    fs::create_directories(dir + "/site");
    std::ofstream config(drive + "/PB/FILECFG.PRO", std::ios::binary);
    char line[160];
    for (long a = 1; a <= areas; ++a) {
        std::string record(266, '\0');
        const std::string name = "Area " + std::to_string(a);
        record.replace(0, name.size(), name);
        const std::string files_dir = "C:\\FILES\\A" + std::to_string(a);
        record.replace(160, files_dir.size(), files_dir);
        config << record;
        const std::string host_dir = drive + "/FILES/A" + std::to_string(a);
        fs::create_directories(host_dir);
        std::ofstream listing(host_dir + "/FILES.BBS", std::ios::binary);
        for (long i = 0; i < files; ++i) {
            const int n = std::snprintf(
                line, sizeof line, "F%07ld.ZIP  12345 %02ld-%02ld-93 [ 3] File %ld of area %ld\r\n",
                i, i % 12 + 1, i % 28 + 1, i, a);
            listing.write(line, n);
            std::snprintf(line, sizeof line, "%s/F%07ld.ZIP", host_dir.c_str(), i);
            if (bytes) {
                std::ofstream(line, std::ios::binary) << file_bytes(i);
            } else {
                close(open(line, O_WRONLY | O_CREAT, 0644));
            }
        }
    }
    config.close();
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "PROBOARD=C:\\PB",
                                          "TRAVEX_DRIVE_C=" + drive};
    const std::vector<std::string> board = {TRAVEX_BINARY, "-I", "site/index.html", "-B", "/f/"};
    std::vector<std::string> no_new = board;
    no_new.insert(no_new.end(), {"-N", "0"});
    // Rounds in turn, so that the machine's drift falls on every figure alike: a first run into
    // an empty site, the same run again unchanged, the stat floor and the limit; the median of
    // each.
    std::vector<Timing> firsts, agains, lookeds, limits;
    fs::create_directories(dir + "/limit");
    for (int round = 0; round < 5; ++round) {
        fs::remove_all(dir + "/site");
        fs::create_directories(dir + "/site");
        firsts.push_back(run(board, dir, env));
        agains.push_back(run(board, dir, env));
        lookeds.push_back(run({TRAVEX_BOARD_LIMIT, drive + "/FILES"}, dir, env));
        limits.push_back(
            run({TRAVEX_BOARD_LIMIT, drive + "/FILES", dir + "/site", dir + "/limit"}, dir, env));
    }
    const Timing first = median_of(firsts), again = median_of(agains);
    const Timing looked = median_of(lookeds), limit = median_of(limits);
    // Three uploads: the median time and files changed, and the most files any of them changed
    // (the first upload may cross a bound, as all.htm's split above 20,000 files).
    Upload uploaded, most;
    std::vector<Timing> uploads;
    std::vector<std::size_t> files_changed, pieces_changed;
    for (int number = 1; number <= 3; ++number) {
        const Upload one =
            upload(dir, drive + "/FILES/A" + std::to_string(areas / 2), number, board, env);
        uploads.push_back(one.timing);
        files_changed.push_back(one.files);
        pieces_changed.push_back(one.pieces);
        most.files = std::max(most.files, one.files);
        most.pieces = std::max(most.pieces, one.pieces);
    }
    uploaded.timing = median_of(uploads);
    std::sort(files_changed.begin(), files_changed.end());
    std::sort(pieces_changed.begin(), pieces_changed.end());
    uploaded.files = files_changed[1];
    uploaded.pieces = pieces_changed[1];
    fs::remove_all(dir + "/site");
    fs::create_directories(dir + "/site");
    const Timing without_new = run(no_new, dir, env);
    std::printf(
        "whole board, %ld areas of %ld files%s: -I %.3f s; with -N 0 %.3f s; unchanged, "
        "again %.3f s (%.2fx the first, %.2fx reading every listing and stat'ing every file, "
        "%.3f s); the limit (read, list, stat, write, one sync) %.3f s (-I %.2fx of it)\n",
        areas, files, bytes ? " of 10 to 500 KB" : "", first.seconds, without_new.seconds,
        again.seconds, again.seconds / first.seconds, again.seconds / looked.seconds,
        looked.seconds, limit.seconds, first.seconds / limit.seconds);
    std::printf(
        "after one upload %.3f s (%.2fx unchanged), %zu files replaced or added in the site and "
        "%zu search pieces (at most %zu and %zu); peak %ld KiB first, %ld KiB unchanged, %ld KiB "
        "after the upload\n",
        uploaded.timing.seconds, uploaded.timing.seconds / again.seconds, uploaded.files,
        uploaded.pieces, most.files, most.pieces, first.peak_kib, again.peak_kib,
        uploaded.timing.peak_kib);
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    bool board = false, bytes = false;
    long areas = 0;
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--quick") {
            quick = true;
        } else if (std::string(argv[i]) == "--board") {
            board = true;
        } else if (std::string(argv[i]) == "--bytes") {
            bytes = true;
        } else if (std::string(argv[i]) == "--areas" && i + 1 < argc) {
            areas = std::atol(argv[++i]);
        } else {
            sizes.push_back(std::atol(argv[i]));
        }
    }
    if (sizes.empty())
        sizes = quick ? std::vector<long>{1000, 10000}
                      : std::vector<long>{1000, 10000, 100000, 1000000};
    // One processor for every run, so that the figures do not depend on how many there are.
    cpu_set_t all, one;
    CPU_ZERO(&one);
    if (sched_getaffinity(0, sizeof all, &all) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    if (board) {
        if (areas == 0) areas = quick || bytes ? 20 : 200;
        whole_board(areas, 1000, bytes);
        return 0;
    }
    const bool python = access("/usr/bin/python3", X_OK) == 0;
    std::printf("%10s %10s %10s %7s %10s %7s %10s %10s %10s %10s %s\n", "entries", "travex s",
                "floor s", "/floor", "limit s", "/limit", "us/row", "peak KiB", "board s",
                "+us/row", python ? "python s" : "");
    for (const long entries : sizes) {
        std::string listing;
        const std::string dir = make_board(entries, listing);
        const int times = quick ? 1 : entries >= 1000000 ? 1 : entries >= 100000 ? 3 : 7;
        const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "PROBOARD=C:\\PB",
                                              "TRAVEX_DRIVE_C=" + dir + "/drive_c"};
        const Timing travex =
            best_of(times, {TRAVEX_BINARY, "-A", "1", "-D", "page.htm", "-B", "/files/"}, dir, env);
        const Timing floor =
            best_of(times, {TRAVEX_FLOOR, listing, "floor.htm", "/files/"}, dir, env);
        const std::string page_size = std::to_string(fs::file_size(dir + "/page.htm"));
        const Timing limit =
            best_of(times, {TRAVEX_LIMIT, listing, "limit.htm", page_size}, dir, env);
        // The board page of the same area: every file's date and size, and a stat where the
        // listing gives none.
        const Timing board = best_of(
            times, {TRAVEX_BINARY, "-A", "1", "-L", "-D", "board.htm", "-B", "/files/"}, dir, env);
        std::printf("%10ld %10.3f %10.3f %7.2f %10.3f %7.2f %10.2f %10ld %10.3f %10.2f", entries,
                    travex.seconds, floor.seconds, travex.seconds / floor.seconds, limit.seconds,
                    travex.seconds / limit.seconds,
                    travex.seconds * 1e6 / static_cast<double>(entries), travex.peak_kib,
                    board.seconds,
                    (board.seconds - travex.seconds) * 1e6 / static_cast<double>(entries));
        if (python && entries <= 100000) {
            const Timing one_pass = best_of(
                times, {"/usr/bin/python3", TRAVEX_ONE_PASS, listing, "python.htm", "/files/"}, dir,
                env);
            std::printf(" %10.3f (travex %.2fx faster)", one_pass.seconds,
                        one_pass.seconds / travex.seconds);
        }
        std::printf("\n");
        std::fflush(stdout);
        fs::remove_all(dir);
    }
    return 0;
}
