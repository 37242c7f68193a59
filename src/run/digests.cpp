#include "run/digests.h"

#include <algorithm>

#include "host/regular_files.h"
#include "host/site.h"
#include "page/outputs.h"
#include "page/page_key.h"

namespace travex {

namespace {

// The SHA-256 of the file open as `read` into `digest`, read through `block`; `bytes` counts what
// was read. False for a failed read.
bool hash_open_file(host::WholeRead& read, Sha256& sha, std::vector<char>& block, Digest& digest,
                    std::uint64_t& bytes) {
    for (long n; (n = host::read_next(read, block)) != 0;) {
        if (n < 0) {
            sha.finish();  // the next file starts afresh
            return false;
        }
        sha.add(block.data(), static_cast<std::size_t>(n));
        bytes += static_cast<std::uint64_t>(n);
    }
    digest = sha.finish();
    return true;
}

// The store's records and this run's, one after the other, as they are looked up by state.
struct DigestRecords {
    const StoredDigests& stored;
    const KnownDigests& made;
    struct Record {
        host::FileState state;
    };
    std::size_t size() const { return stored.size() + made.size(); }
    Record operator[](std::size_t i) const {
        return {i < stored.size() ? stored.state(i) : made[i - stored.size()].state};
    }
    Digest digest(std::size_t i) const {
        return i < stored.size() ? stored.digest(i) : made[i - stored.size()].digest;
    }
};

// Records are added in batches, so that a first run does not write once for every file, and
// at least every 256 MiB hashed, so that a run stopped early keeps what it did.
constexpr std::size_t kWaitingRecords = 256;
// 256 MiB of hashed files also force a write, so that a few large files do not wait for a full
// batch of records.
constexpr std::uint64_t kWaitingBytes = 256ull << 20;

// A digest made this run, added to the store in batches.
void keep_digest(RunState& run, BoardDigests& digests, const host::FileState& state,
                 const Digest& digest, std::uint64_t bytes) {
    digests.made.push_back({state, digest});
    add_record(run, digests.store, digest_store_record(digests.board, state, digest),
               kWaitingRecords * kDigestRecord);
    digests.waiting_bytes += bytes;
    if (digests.waiting_bytes >= kWaitingBytes) {
        add_waiting(run, digests.store);
        digests.waiting_bytes = 0;
    }
}

// The digest (when `found` is empty) and the contents (when `contents` is null) of the file `name`
// of the download directory `stored`, found there in `state`, read through one descriptor, then
// one look at its state for both: a file that changed while it was read gets neither, and is
// left for the next run. `listed` is its name as the listing gives it, for a warning.
void read_once(RunState& run, BoardDigests& digests, BoardArchives& archives,
               const StoredNames& stored, const std::string& name, const host::FileState& state,
               std::optional<Sha256>& sha, std::optional<Digest>& found, const Contents*& contents,
               std::string_view listed) {
    std::optional<Contents> held;
    Digest digest;
    std::uint64_t bytes = 0;
    const bool hashing = !found;
    if (hashing && !sha) sha.emplace();
    if (state.size == 0) {
        // Nothing to read: no bytes are no archive, and their digest is that of nothing.
        if (contents == nullptr) held.emplace();
        if (hashing && !digests.of_nothing) digests.of_nothing = sha->finish();
        if (hashing) digest = *digests.of_nothing;
    } else {
        host::WholeRead read;
        if (!host::open_whole(stored.dir.get(), name, state, read)) return;
        if (contents == nullptr) held = read_open_archive(read.file.get(), state);
        if ((hashing && !hash_open_file(read, *sha, digests.block, digest, bytes)) ||
            !host::unchanged_since_read(read)) {
            return;
        }
    }
    if (held) {
        const Text shown =
            held->unreadable ? Text(listed) + " (" + stored.host_path + "/" + name + ")" : Text();
        contents = keep_contents(run, archives, state, std::move(*held), shown);
    }
    if (hashing) {
        found = digest;
        keep_digest(run, digests, state, digest, bytes);
    }
}

// "1,234 files".
Text counted_files(long files) {
    std::string digits = std::to_string(files);
    // Goes from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits + (files == 1 ? " file" : " files");
}

}  // namespace

void open_digests(RunState& run, int dir, int state, BoardDigests& digests) {
    digests.store.state = state;
    digests.board = host::directory_number(dir);
    bool whole = false;
    if (host::map_state_file(state, kDigestFile, digests.mapped)) {
        digests.stored = read_digest_store(digests.mapped.bytes(), digests.board, whole);
    }
    read_records(digests.store, digests.stored.size());
    if (!whole) {
        write_store(run, digests.store,
                    digest_store_header(digests.board) + std::string(digests.stored.records),
                    digests.stored.size());
    }
}

void close_digests(RunState& run, BoardDigests& digests) {
    add_waiting(run, digests.store);
    if (!mostly_dead(digests.store)) return;
    std::string bytes = digest_store_header(digests.board);
    const std::size_t stored = digests.stored.size();
    for (std::size_t i = 0; i < stored; ++i) {
        if (digests.store.used[i]) bytes += digests.stored.record(i);
    }
    for (std::size_t i = 0; i < digests.made.size(); ++i) {
        if (!digests.store.used[stored + i]) continue;
        bytes += digest_store_record(digests.board, digests.made[i].state, digests.made[i].digest);
    }
    write_store(run, digests.store, bytes, digests.store.live);
}

AreaDigests area_digests(RunState& run, BoardDigests& digests, BoardArchives& archives,
                         StoredNames& stored, const Listing& listing) {
    AreaDigests area;
    area.digests.resize(listing.entries.size());
    area.names.resize(listing.entries.size());
    area.states.resize(listing.entries.size());
    area.contents.resize(listing.entries.size());
    start_area(archives);
    if (!stored.listed) return area;
    const std::uint64_t directory = host::directory_number(stored.dir.get());
    const bool again = std::find(digests.directories.begin(), digests.directories.end(),
                                 directory) != digests.directories.end();
    if (!again) digests.directories.push_back(directory);
    const DigestRecords records{digests.stored, digests.made};
    // What the stores know first, so that the console can say how many files are to be hashed.
    std::vector<std::size_t> unknown;
    long to_hash = 0;
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const std::string* name = stored_file(stored, listing.entries[i].name, area.states[i]);
        if (name == nullptr || !area.states[i]) continue;
        const host::FileState& state = *area.states[i];
        area.names[i] = name;
        if (const std::size_t found = find_record(digests.index, records, state,
                                                  again ? records.size() : digests.stored.size());
            found != kNotKnown) {
            area.digests[i] = records.digest(found);
            mark_used(digests.store, found);
        } else {
            ++to_hash;
        }
        area.contents[i] = known_contents(archives, state, again);
        if (!area.digests[i] || area.contents[i] == nullptr) unknown.push_back(i);
    }
    if (to_hash > 0) run.console.write_open("Hashing " + counted_files(to_hash) + "...");
    // Each file read is opened once, for its digest and what it holds as an archive alike.
    std::optional<Sha256> sha;  // made at the first file to hash: it costs a fetch of the hash
    for (const std::size_t i : unknown) {
        read_once(run, digests, archives, stored, *area.names[i], *area.states[i], sha,
                  area.digests[i], area.contents[i], listing.entries[i].name);
    }
    if (to_hash > 0) {
        add_waiting(run, digests.store);
        run.console.write_line("done.");
    }
    return area;
}

std::uint64_t sums_key(const AreaDigests& area) {
    // The digests and names the lines are made of, each name with its length: the same list
    // gives the same key, and any other list another.
    std::string made;
    for (std::size_t i = 0; i < area.digests.size(); ++i) {
        if (!area.digests[i]) continue;
        made.append(reinterpret_cast<const char*>(area.digests[i]->data()),
                    area.digests[i]->size());
        const std::uint32_t size = static_cast<std::uint32_t>(area.names[i]->size());
        made.append(reinterpret_cast<const char*>(&size), sizeof size).append(*area.names[i]);
    }
    return made.empty() ? 0 : bytes_key(made);
}

std::string sums_text(const AreaDigests& area) {
    std::string sums;
    for (std::size_t i = 0; i < area.digests.size(); ++i) {
        if (area.digests[i]) append_sums_line(sums, *area.digests[i], *area.names[i]);
    }
    return sums;
}

void append_sums_line(std::string& out, const Digest& digest, std::string_view name) {
    const bool special = name.find_first_of("\\\n\r") != std::string_view::npos;
    if (special) out += '\\';
    append_digest_hex(out, digest);
    out += "  ";
    if (!special) {
        out.append(name);
    } else {
        for (const char c : name) {
            if (c == '\\') {
                out += "\\\\";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else {
                out += c;
            }
        }
    }
    out += '\n';
}

std::string sums_file_of(long area) {
    return output_name(Output::area_sums, static_cast<std::uint64_t>(area));
}

}  // namespace travex
