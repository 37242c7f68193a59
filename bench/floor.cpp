// The floor of a run that opens the listing again for every row, as the DOS program did: it reads
// the listing once, then for every entry opens the listing by its full path, takes a shared lock,
// reads the entry's line and closes it, and writes the page in 64 KiB blocks. Usage: travex_floor
// LISTING PAGE BASE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kBlock = 65536;

struct Page {
    int fd;
    std::string buffer;
    void put(std::string_view bytes) {
        buffer.append(bytes);
        if (buffer.size() >= kBlock) flush();
    }
    void flush() {
        for (std::size_t at = 0; at < buffer.size();) {
            const ssize_t n = write(fd, buffer.data() + at, buffer.size() - at);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
        buffer.clear();
    }
};

bool is_entry(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: travex_floor LISTING PAGE BASE\n");
        return 2;
    }
    const char* listing = argv[1];
    const std::string base = argv[3];
    std::string all;
    {
        const int fd = open(listing, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 1;
        char chunk[kBlock];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
            all.append(chunk, static_cast<std::size_t>(n));
        }
        close(fd);
    }
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        if (is_entry(all[at])) starts.push_back(at);
        at = end + 1;
    }
    Page page{open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), {}};
    if (page.fd < 0) return 1;
    page.put("<html>\r\n<head>\r\n<title>Listing</title>\r\n</head>\r\n<body>\r\n<table>\r\n");
    char line[512];
    for (const std::size_t start : starts) {
        const int fd = open(listing, O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        fcntl(fd, F_OFD_SETLK, &lock);
        const ssize_t got = pread(fd, line, sizeof line, static_cast<off_t>(start));
        close(fd);
        if (got <= 0) continue;
        const std::string_view text(line, static_cast<std::size_t>(got));
        const std::string_view entry = text.substr(0, text.find_first_of("\r\n"));
        const std::string_view name = entry.substr(0, entry.find(' '));
        const std::size_t cut = entry.find(']');
        const std::string_view description =
            cut == std::string_view::npos ? std::string_view() : entry.substr(cut + 2);
        page.put("<tr><td valign=top width=25%><a href=\"");
        page.put(base);
        page.put(name);
        page.put("\">");
        page.put(name);
        page.put("</a></td>\r\n<td><pre>");
        page.put(description);
        page.put("\r\n</pre></td></tr>\r\n");
    }
    page.put("</table>\r\n</body></html>\r\n");
    page.flush();
    close(page.fd);
    return 0;
}
