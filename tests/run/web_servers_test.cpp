// The board served by real nginx and Apache, as the README and --server-config set them up, each
// started on a free port of the loopback as this user: every page with its bytes, compressed to a
// client that asks, every download link with its file's bytes, and nothing a visitor may not see:
// no state directory, no hidden area's files, no listing of a directory.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"

namespace travex {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// The paths are absolute because execv() does not search PATH; have() checks the same strings
// before a test uses them.
constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kApache = "/usr/sbin/apache2";
constexpr const char* kApacheModules = "/usr/lib/apache2/modules";

// The README's block for `language` (```nginx, ```apache) that holds `holding`.
std::string readme_block(const std::string& language, const std::string& holding) {
    // An unreadable README gives an empty string, so no fence is found and the callers' ASSERT_NE
    // on the block reports it.
    std::ifstream in(TRAVEX_SOURCE_DIR "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), {});
    const std::string fence = "```" + language + "\n";
    for (std::size_t at = readme.find(fence); at != std::string::npos;
         at = readme.find(fence, at + 1)) {
        const std::size_t start = at + fence.size();
        // The block starts after the fence's own line and ends before the next three backticks, so
        // it keeps its last newline.
        const std::string block = readme.substr(start, readme.find("```", start) - start);
        if (block.find(holding) != std::string::npos) return block;
    }
    return {};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a `to` that contains `from` cannot loop: "aa"
    // with "a" made "aa" gives "aaaa". `from` must not be empty. Text without `from` comes back
    // unchanged.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Binding to port 0 makes the kernel choose a free port, which getsockname() reads back. The
// socket is closed so that the server can bind the port itself.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    // The port is in network byte order: 8080 is stored as the bytes 1F 90, which a little-endian
    // machine would read as 36895 without ntohs().
    return ntohs(address.sin_port);
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A server in the foreground, stopped with the test.
struct Server {
    Server(const std::vector<std::string>& argv, int port_, const std::string& log) : port(port_) {
        // The child becomes the server and does not return from this constructor; the parent keeps
        // its pid to watch and stop it.
        pid = fork();
        if (pid == 0) {
            // The log's directory must exist by now, as open() creates the file but no directory.
            // Both output streams go there, so a failed start can be shown in the assertion's
            // message.
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<char*> args;
            // The pointers refer to argv's own strings, which live until execv() replaces the
            // process; execv() also needs the null pointer that ends the list.
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            // Reached only if execv() fails. _exit() leaves out the exit handlers and buffered
            // output that the child inherited from the test process.
            _exit(127);
        }
    }
    ~Server() {
        // Waiting after the signal makes sure the server is gone before the test goes on. The
        // tests declare the server after its board, so it ends before the board is destroyed.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // Whether it listens: it does once its port takes a connection, unless it ended first.
    bool listening() const {
        // 500 tries with 20 ms between them allow about ten seconds for a slow start.
        for (int i = 0; i < 500; ++i) {
            if (accepts(port)) return true;
            // With WNOHANG the call returns 0 while the server runs and its pid once it has ended,
            // so a refused configuration fails at once instead of using up all the tries.
            if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    pid_t pid = -1;
    int port;
};

struct Answer {
    // The HTTP status if the headers hold one; otherwise 0 if curl succeeded and -1 if it failed.
    int status = 0;
    std::string body;
    std::string headers;
};

// Runs curl through the shell and reads back the two files it writes. The path stands in single
// quotes, so it must contain none; -g keeps curl from expanding brackets and braces. With `gzip`
// the body stays compressed, as curl is not told to unpack it.
Answer fetch(const ScratchDir& dir, int port, const std::string& path, bool gzip = false) {
    // Both files lie beside the site, not in it, so they do not appear among the leaves that
    // expect_served() lists.
    const std::string body = dir.path() + "/.body", headers = dir.path() + "/.headers";
    const std::string command = "curl -s -g -o '" + body + "' -D '" + headers + "' " +
                                (gzip ? "-H 'Accept-Encoding: gzip' " : "") +
                                "'http://127.0.0.1:" + std::to_string(port) + path + "'";
    Answer answer;
    answer.status = std::system(command.c_str()) == 0 ? 0 : -1;
    answer.body = dir.read(".body");
    answer.headers = dir.read(".headers");
    std::smatch code;
    // Without -f curl also succeeds on an error page, so the status must come from the headers:
    // "HTTP/1.1 404 Not Found" gives 404.
    if (std::regex_search(answer.headers, code, std::regex("^HTTP/[0-9.]+ ([0-9]+)"))) {
        answer.status = std::stoi(code[1]);
    }
    return answer;
}

// Two public areas whose directories end in the same name, and a hidden one.
struct ServedBoard {
    ServedBoard() {
        dir.write("PB/FILECFG.PRO",
                  testing::area_record("One", "C:\\L\\1.BBS", "C:\\A\\UTILS") +
                      testing::area_record("Two", "C:\\L\\2.BBS", "C:\\B\\UTILS") +
                      testing::area_record("Hidden", "C:\\L\\3.BBS", "C:\\H\\SECRET", 100));
        // The list says A#B.TXT but the disk has a#b.txt, so a working link needs the disk's case
        // and the # written as %23; a bare # would begin a fragment.
        dir.write("L/1.BBS", "ONE.ZIP the first area's\r\nA#B.TXT stored in lower case\r\n");
        dir.write("L/2.BBS", "TWO.ZIP the second area's\r\n");
        dir.write("L/3.BBS", "SECRET.ZIP for the sysop\r\n");
        dir.write("A/UTILS/ONE.ZIP", std::string(3000, 'o'));
        dir.write("A/UTILS/a#b.txt", "lower");
        dir.write("B/UTILS/TWO.ZIP", "two");
        dir.write("H/SECRET/SECRET.ZIP", "secret");
        dir.write("site/.keep", "");
        // A server that runs as another user must reach the tree; the state stays 0700.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    }
    void publish(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"-I", "site/index.html"};
        args.insert(args.end(), more.begin(), more.end());
        const testing::RunResult result =
            testing::run_travex(dir.path(), args, testing::board_env(dir.path()));
        // ASSERT needs a function that returns void, and it leaves only this function: the calling
        // test goes on after a failure.
        ASSERT_EQ(result.status, 0) << result.errors;
    }
    std::string server_config(const std::string& server) const {
        // The "/files/" given here must be the one given to publish(), or the server would map
        // other paths than the pages link to.
        const testing::RunResult result = testing::run_travex(
            dir.path(), {"--server-config", server, "-I", "site/index.html", "-B", "/files/"},
            testing::board_env(dir.path()));
        EXPECT_EQ(result.status, 0) << result.errors;
        return result.console;
    }
    std::string site() const { return dir.path() + "/site"; }
    ScratchDir dir;
};

// What every server must do for the board, whichever way it maps the files.
void expect_served(const ServedBoard& board, int port) {
    const ScratchDir& dir = board.dir;
    // A set, so a file linked from several pages is fetched once.
    std::set<std::string> downloads;
    for (const std::string& leaf : dir.list("site")) {
        if (leaf.starts_with(".") || leaf == "files") continue;
        const Answer page = fetch(dir, port, "/" + leaf);
        EXPECT_EQ(page.status, 200) << leaf;
        EXPECT_EQ(page.body, dir.read("site/" + leaf)) << leaf;
        // What compression can shrink: servers send a piece of a few bytes as it is.
        if (!leaf.ends_with(".sha256") && page.body.size() >= 512) {
            // Only the header is checked, as this body is compressed and cannot be compared with
            // the file.
            const Answer packed = fetch(dir, port, "/" + leaf, true);
            EXPECT_NE(packed.headers.find("Content-Encoding: gzip"), std::string::npos)
                << leaf << " is served compressed to a client that asks:\n"
                << packed.headers;
        }
        // This leaves out index.html too, since it ends in ".html"; its links are not collected.
        if (!leaf.ends_with(".htm")) continue;
        // The match iterator keeps references into these bytes and to the regex, so both need
        // names that outlive the loop.
        const std::string bytes = dir.read("site/" + leaf);
        const std::regex link("<a href=\"([^\"]+\\.(ZIP|TXT))\"", std::regex::icase);
        for (std::sregex_iterator it(bytes.begin(), bytes.end(), link), end; it != end; ++it) {
            downloads.insert((*it)[1].str());
        }
    }
    // Keys are the names as links spell them. The hidden area's SECRET.ZIP is absent, so a link to
    // it fails the check below.
    const std::map<std::string, std::string> files = {
        {"ONE.ZIP", std::string(3000, 'o')}, {"a%23b.txt", "lower"}, {"TWO.ZIP", "two"}};
    std::set<std::string> reached;
    for (const std::string& href : downloads) {
        // The pages lie at the site's root, so a relative link needs just a leading slash; one
        // that has a slash is used as it is.
        const std::string path = href.starts_with("/") ? href : "/" + href;
        const Answer file = fetch(dir, port, path);
        const std::string leaf = href.substr(href.find_last_of('/') + 1);
        EXPECT_EQ(file.status, 200) << href;
        ASSERT_TRUE(files.contains(leaf)) << href;
        EXPECT_EQ(file.body, files.at(leaf)) << href;
        reached.insert(leaf);
    }
    // `reached` holds only names that are in `files`, so equal sizes mean that all three were
    // fetched.
    EXPECT_EQ(reached.size(), files.size()) << "every area's files are linked and reached";
    for (const char* refused :
         {"/.travex/manifest", "/.travex/", "/files/", "/files/UTILS/", "/files/UTILS-2/",
          "/files/SECRET/SECRET.ZIP", "/files/SECRET/", "/files/area3/SECRET.ZIP"}) {
        // Any status but 200 will do, since servers may answer 403 or 404 for what they refuse.
        EXPECT_NE(fetch(dir, port, refused).status, 200) << refused;
    }
}

std::string nginx_conf(const std::string& prefix, const std::string& server) {
    // Only root can switch users, so the line is left out otherwise. The pid, log and temporary
    // paths all go under `prefix`, where an ordinary user can write.
    return std::string(geteuid() == 0 ? "user nobody nogroup;\n" : "") + "pid " + prefix +
           "/nginx.pid;\nerror_log " + prefix +
           "/error.log;\nworker_processes 1;\nevents { worker_connections 64; }\nhttp {\n"
           "include /etc/nginx/mime.types;\ndefault_type application/octet-stream;\n"
           "access_log off;\nclient_body_temp_path " +
           prefix + "/body;\nproxy_temp_path " + prefix + "/proxy;\nfastcgi_temp_path " + prefix +
           "/fastcgi;\nuwsgi_temp_path " + prefix + "/uwsgi;\nscgi_temp_path " + prefix +
           "/scgi;\n" + server + "}\n";
}

std::string apache_conf(const std::string& prefix, int port, const std::string& host) {
    std::string conf = "ServerRoot " + prefix + "\nListen 127.0.0.1:" + std::to_string(port) +
                       "\nPidFile " + prefix + "/apache.pid\nErrorLog " + prefix +
                       "/error.log\nDefaultRuntimeDir " + prefix + "\nServerName localhost\n";
    for (const char* module :
         {"mpm_prefork", "authz_core", "mime", "dir", "alias", "deflate", "filter", "headers"}) {
        // One name gives both parts: "dir" loads dir_module from mod_dir.so.
        conf += std::string("LoadModule ") + module + "_module " + kApacheModules + "/mod_" +
                module + ".so\n";
    }
    if (geteuid() == 0) conf += "User nobody\nGroup nogroup\n";
    // As Debian's own apache2.conf has it: nothing is served that a site does not grant.
    conf +=
        "TypesConfig /etc/mime.types\nDirectoryIndex index.html\n"
        "<Directory />\n    Options FollowSymLinks\n    AllowOverride None\n"
        "    Require all denied\n</Directory>\n";
    // The host comes last because Apache reads from the top and knows a module's directives only
    // after its LoadModule line.
    return conf + host;
}

bool have(const char* program) {
    // curl is needed as well, since fetch() runs it for each request.
    if (access(program, X_OK) == 0 && access("/usr/bin/curl", X_OK) == 0) return true;
    std::cout << "skipped: no " << program << " or curl (install nginx, apache2 and curl)\n";
    return false;
}

TEST(WebServers, NginxServesTheBoardAsTheReadmeSetsItUp) {
    if (!have(kNginx)) GTEST_SKIP() << "no nginx";
    const std::string block = readme_block("nginx", "server {");
    ASSERT_NE(block, "") << "the README's nginx block";
    // The first round takes the README's block as printed, the second what --server-config prints.
    // Each has a new board, as the links differ with -B.
    for (const bool mapped : {false, true}) {
        ServedBoard board;
        const std::string prefix = board.dir.path() + "/nginx";
        fs::create_directories(prefix);
        const int port = free_port();
        std::string server;
        if (mapped) {
            board.publish({"-B", "/files/"});
            server = "server {\nlisten 127.0.0.1:" + std::to_string(port) + ";\n" +
                     board.server_config("nginx") + "}\n";
        } else {
            board.publish();
            // Only the address and the root are changed; the rest of the README's block is tested
            // as a reader would copy it.
            server = replaced(
                replaced(block, "listen 80;", "listen 127.0.0.1:" + std::to_string(port) + ";"),
                "/var/www/bbs.example.org", board.site());
        }
        board.dir.write("nginx/nginx.conf", nginx_conf(prefix, server));
        // "daemon off;" keeps nginx in the process that was forked, so the pid that Server watches
        // and signals is the right one.
        const Server running(
            {kNginx, "-p", prefix, "-c", prefix + "/nginx.conf", "-g", "daemon off;"}, port,
            prefix + "/out.log");
        ASSERT_TRUE(running.listening()) << board.dir.read("nginx/out.log");
        expect_served(board, port);
    }
}

TEST(WebServers, ApacheServesTheBoardAsTheReadmeSetsItUp) {
    if (!have(kApache)) GTEST_SKIP() << "no apache2";
    const std::string block = readme_block("apache", "<VirtualHost");
    ASSERT_NE(block, "") << "the README's Apache block";
    for (const bool mapped : {false, true}) {
        ServedBoard board;
        const std::string prefix = board.dir.path() + "/apache";
        fs::create_directories(prefix);
        const int port = free_port();
        // The newline is part of the text because the README's opening line is replaced together
        // with its own.
        const std::string host = "<VirtualHost 127.0.0.1:" + std::to_string(port) + ">\n";
        std::string site;
        if (mapped) {
            board.publish({"-B", "/files/"});
            site = host + board.server_config("apache") + "</VirtualHost>\n";
        } else {
            board.publish();
            site = replaced(replaced(block, "<VirtualHost *:80>\n", host),
                            "/var/www/bbs.example.org", board.site());
        }
        board.dir.write("apache/apache2.conf", apache_conf(prefix, port, site));
        // -X keeps Apache in the foreground as a single process, so it too stays under the forked
        // pid.
        const Server running({kApache, "-X", "-f", prefix + "/apache2.conf"}, port,
                             prefix + "/out.log");
        // Both logs are shown, as Apache may complain on its error output before it opens its
        // ErrorLog.
        ASSERT_TRUE(running.listening())
            << board.dir.read("apache/out.log") << board.dir.read("apache/error.log");
        expect_served(board, port);
    }
}

}  // namespace
}  // namespace travex
