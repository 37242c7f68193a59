// The physical limit of a whole board's run: read every area's listing once, list its download
// directory and stat each file in it (and read and hash each one that holds bytes), then write
// files of the sizes a run of travex wrote (the files of SITE and of its state directory) to
// temporary files beside them in OUT, sync once and rename them all. Nothing is
// looked at in between. Without SITE and OUT it stops after the stats: the least an unchanged
// run does, which must look at every source of every page to know it unchanged.
// Usage: travex_board_limit FILES_DIR [SITE OUT]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    closedir(listing);
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: travex_board_limit FILES_DIR [SITE OUT]\n");
        return 2;
    }
    const std::string files = argv[1];
    const bool whole = argc == 4;
    std::vector<char> block(1 << 20, 'x');
    EVP_MD_CTX* sha = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    for (const std::string& area : entries(files)) {
        const std::string dir = files + "/" + area;
        const int listing = open((dir + "/FILES.BBS").c_str(), O_RDONLY | O_CLOEXEC);
        if (listing < 0) return 1;
        while (read(listing, block.data(), block.size()) > 0) {
        }
        close(listing);
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (const std::string& name : entries(dir)) {
            struct stat st {};
            fstatat(fd, name.c_str(), &st, 0);
            if (!whole || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
            const int file = openat(fd, name.c_str(), O_RDONLY | O_CLOEXEC);
            EVP_DigestInit_ex(sha, EVP_sha256(), nullptr);
            for (ssize_t n; (n = read(file, block.data(), block.size())) > 0;) {
                EVP_DigestUpdate(sha, block.data(), static_cast<std::size_t>(n));
            }
            EVP_DigestFinal_ex(sha, digest, nullptr);
            close(file);
        }
        close(fd);
    }
    EVP_MD_CTX_free(sha);
    if (!whole) return 0;
    const std::string site = argv[2], out = argv[3];
    mkdir((out + "/.travex").c_str(), 0700);
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<std::string> written = entries(site);
    for (const std::string& state : entries(site + "/.travex")) {
        written.push_back(".travex/" + state);
    }
    for (const std::string& page : written) {
        struct stat st {};
        if (stat((site + "/" + page).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::string temporary = out + "/" + page + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return 1;
        for (off_t left = st.st_size; left > 0;) {
            const ssize_t n = write(fd, block.data(), std::min<std::size_t>(block.size(), left));
            if (n <= 0) return 1;
            left -= n;
        }
        close(fd);
        renames.emplace_back(temporary, out + "/" + page);
    }
    const int dir = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || syncfs(dir) != 0) return 1;
    for (const auto& [from, to] : renames) {
        if (rename(from.c_str(), to.c_str()) != 0) return 1;
    }
    fsync(dir);
    close(dir);
    return 0;
}
