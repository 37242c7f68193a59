// The physical limit of a run: read the listing once, whole, and write a page of a given size in
// 64 KiB blocks to a temporary file that is synced and renamed over the page, as travex commits
// its own. Nothing is looked at in between. Usage: travex_limit LISTING PAGE BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: travex_limit LISTING PAGE BYTES\n");
        return 2;
    }
    constexpr std::size_t kBlock = 65536;
    std::vector<char> block(kBlock, 'x');
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0) return 1;
    while (read(in, block.data(), kBlock) > 0) {
    }
    close(in);
    const std::string temporary = std::string(argv[2]) + ".limit";
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return 1;
    for (long left = std::atol(argv[3]); left > 0;) {
        const ssize_t n = write(out, block.data(), std::min<std::size_t>(kBlock, left));
        if (n <= 0) return 1;
        left -= n;
    }
    if (fsync(out) != 0 || close(out) != 0) return 1;
    return rename(temporary.c_str(), argv[2]) == 0 ? 0 : 1;
}
