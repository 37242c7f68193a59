/*
 * Builds the lines a web server needs to serve the board and prints them. print_server_config
 * reads the areas and the board's configuration, works out the visitor and the site's directory,
 * and gets the area links for that visitor. server_config_text turns those links into a map from
 * URL name to directory, which nginx_text or apache_text writes out in the server's own syntax.
 * The text is complete before any of it is printed, so an error raised while reading leaves no
 * half configuration on standard output.
 */
#include "run/server_config.h"

#include <set>

#include "area/area_record.h"
#include "area/board_config.h"
#include "dos/run_stop.h"
#include "host/status.h"
#include "host/terminal.h"
#include "io/names.h"

namespace travex {

namespace {

// Shared by both servers. text/html is not in it because nginx's gzip always covers that type,
// while apache_text has to name it itself.
constexpr const char* kCompressed =
    "text/css text/javascript application/javascript application/json application/atom+xml "
    "text/xml application/xml text/plain";

// A value in double quotes, as both servers read it.
std::string quoted(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        // A quote or backslash inside the value would end or change the string, so each gets a
        // backslash: a"b\c becomes "a\"b\\c".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool has_control(std::string_view text) {
    for (const char c : text) {
        // The cast keeps bytes from 128 up, as in UTF-8 names, from counting as negative and so as
        // control characters where char is signed.
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    }
    return false;
}

// The path part of the base URL: what follows the host of a full URL, or the base as it is,
// below the site's root.
std::string base_path(const Text& base) {
    std::string path = base;
    if (const std::size_t scheme = path.find("://"); scheme != std::string::npos) {
        const std::size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    if (!path.starts_with("/")) path = "/" + path;
    return path;
}

std::string nginx_text(const std::string& site, const std::string& prefix,
                       const std::map<std::string, std::string>& mapped) {
    std::string out = "# The board's site, in its server block (travex --server-config nginx)\n";
    out += "root " + quoted(site) + ";\nindex index.html;\nautoindex off;\n";
    // The ^~ keeps a regular expression location elsewhere in the server block from taking over
    // these paths.
    out += "location ^~ /.travex/ { return 404; }\n";
    out += std::string("gzip on;\ngzip_types ") + kCompressed + ";\n";
    if (mapped.empty() && prefix.empty()) {
        out += "# the links in files/ are followed, as nginx does unless disable_symlinks says\n";
    }
    for (const auto& [name, target] : mapped) {
        // alias replaces the matched part of the URL with the directory, so both end in a slash.
        out += "location ^~ " + quoted(prefix + name + "/") + " { alias " + quoted(target + "/") +
               "; }\n";
    }
    return out;
}

std::string apache_text(const std::string& site, const std::string& prefix,
                        const std::map<std::string, std::string>& mapped) {
    std::string out =
        "# The board's site, in its VirtualHost (travex --server-config apache)\n"
        "DocumentRoot " +
        quoted(site) + "\n<Directory " + quoted(site) + ">\n";
    // Without a base URL the files are reached through the site's links.
    out += prefix.empty() ? "    Options FollowSymLinks\n" : "    Options None\n";
    out += "    AllowOverride None\n    Require all granted\n</Directory>\n";
    // Matches "/.travex" and whatever is below it, but not a longer name such as "/.travexa".
    out += "RedirectMatch 404 \"^/\\.travex(/|$)\"\n";
    out += std::string("AddOutputFilterByType DEFLATE text/html ") + kCompressed + "\n";
    for (const auto& [name, target] : mapped) {
        out += "Alias " + quoted(prefix + name + "/") + " " + quoted(target + "/") + "\n";
        out += "<Directory " + quoted(target) +
               ">\n    Options None\n    AllowOverride None\n    Require all granted\n"
               "</Directory>\n";
    }
    return out;
}

}  // namespace

std::string server_config_text(RunState& run, const std::string& server, const std::string& site,
                               const Text& base, const std::map<long, AreaLink>& links) {
    // base_path turns an empty base into "/", so the empty case is kept apart: an empty prefix
    // means that nothing is mapped.
    const std::string prefix = base.empty() ? std::string() : base_path(base);
    std::map<std::string, std::string> mapped;  // a name after the prefix -> its directory
    for (const auto& [number, link] : links) {
        if (prefix.empty()) break;
        if (has_control(link.name) || has_control(link.target)) {
            run.console.warn("area " + std::to_string(number) + ": its download directory " +
                             link.target + " has a name no server configuration can hold");
            continue;
        }
        // Links come in order of area number and emplace keeps the first entry, so of two areas
        // with one name the lower number's directory is used.
        mapped.emplace(link.name, link.target);
    }
    return server == "nginx" ? nginx_text(site, prefix, mapped) : apache_text(site, prefix, mapped);
}

EndKind print_server_config(RunState& run, const RunOptions& options, int level) {
    const AreaFile read = read_areas(run);
    const BoardConfig config = read_board_config(run);
    const Visitor visitor = visitor_of(config, options.level_given, level);
    const DosName index = canonical_name(clean_text(options.index_page), NameOrigin::page);
    const Text index_path = host_path(run, index);
    // "/srv/www/index.html" gives "/srv/www", without the last slash.
    const std::string site = index_path.substr(0, index_path.find_last_of('/'));
    const std::map<long, AreaLink> links = area_links(run, read.areas, visitor, site);
    const std::string text =
        server_config_text(run, options.server_config, site, clean_text(options.base_url), links);
    if (const int error = host::write_stdout(text); error != 0) {
        raise_error(kDeviceIoError, "standard output: " + host::reason(host::from_errno(error, 0)));
    }
    return EndKind::normal;
}

}  // namespace travex
