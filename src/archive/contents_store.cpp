#include "archive/contents_store.h"

namespace travex {

namespace {

constexpr std::string_view kMagic = "travex contents 3\n";
constexpr std::size_t kHeader = 32;
// The bytes after its state of a file that is no archive: kind, flags, four counts, three
// texts' lengths and the members' count, all zero.
constexpr std::size_t kNothing = 2 + 4 * 8 + 3 * 4 + 4;

// Lowest byte first, as little_endian reads it: 258 in 2 bytes is 02 01. Higher bytes that do not
// fit are dropped.
void put(std::string& out, std::uint64_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
}
void put_text(std::string& out, std::string_view text) {
    put(out, text.size(), 4);
    out.append(text);
}

// Reads the record's fields in turn; any read past its end spoils it.
struct Fields {
    std::string_view rest;
    bool ok = true;
    std::uint64_t take(int bytes) {
        if (rest.size() < static_cast<std::size_t>(bytes)) {
            ok = false;
            return 0;
        }
        const std::uint64_t n = little_endian(rest, 0, bytes);
        rest.remove_prefix(bytes);
        return n;
    }
    std::string_view view() {
        const std::uint64_t size = take(4);
        if (size > rest.size()) ok = false;
        if (!ok) return {};
        const std::string_view out = rest.substr(0, size);
        rest.remove_prefix(size);
        return out;
    }
    std::string text() { return std::string(view()); }
};

// Reads a record's contents into `c`, every field of it, so that a Contents a run keeps for one
// area after another is read anew in place.
bool read_record(Fields& in, Contents& c) {
    if (in.rest.size() < kStateBytes) return false;
    in.rest.remove_prefix(kStateBytes);
    const std::uint64_t kind = in.take(1), flags = in.take(1);
    if (kind > static_cast<std::uint64_t>(ArchiveKind::zoo)) return false;
    c.kind = static_cast<ArchiveKind>(kind);
    c.unreadable = flags & 1;
    c.cut = flags & 2;
    c.has_description = flags & 4;
    c.count = in.take(8);
    c.total = in.take(8);
    c.files = in.take(8);
    c.folders = in.take(8);
    c.why.assign(in.view());
    c.description = in.view();
    c.colours = in.view();
    const std::uint64_t members = in.take(4);
    if (!in.ok || members > kMaxMembers || members > c.count) return false;
    // The members are read only when a page shows them: the record's check vouches for them.
    c.stored_count = static_cast<std::uint32_t>(members);
    c.stored_members = in.rest;
    c.members.clear();
    c.diz.clear();
    c.shaped.reset();
    c.described_by = 0;
    return true;
}

bool read_members(std::string_view bytes, std::uint32_t count, std::vector<Member>& members) {
    Fields in{bytes};
    for (std::uint64_t i = 0; i < count && in.ok; ++i) {
        Member m;
        m.name = in.text();
        const std::uint64_t marks = in.take(1);
        m.utf8 = marks & 1;
        m.directory = marks & 2;
        m.encrypted = marks & 4;
        m.time.year = static_cast<std::int16_t>(in.take(2));
        for (std::int8_t* part :
             {&m.time.month, &m.time.day, &m.time.hour, &m.time.minute, &m.time.second}) {
            *part = static_cast<std::int8_t>(in.take(1));
        }
        m.size = static_cast<std::int64_t>(in.take(8));
        m.packed = static_cast<std::int64_t>(in.take(8));
        m.method = in.text();
        members.push_back(std::move(m));
    }
    return in.ok && in.rest.empty();
}

}  // namespace

std::string contents_store_header(std::uint64_t board) {
    std::string header(kMagic);
    // The magic's 18 bytes are filled with zeros to 24, and the board's 8 make up the 32.
    header.resize(kHeader - 8);
    put(header, board, 8);
    return header;
}

std::string contents_store_record(std::uint64_t board, const host::FileState& state,
                                  const Contents& c) {
    std::string payload;
    append_state(payload, state);
    put(payload, static_cast<std::uint64_t>(c.kind), 1);
    put(payload, (c.unreadable ? 1 : 0) | (c.cut ? 2 : 0) | (c.has_description ? 4 : 0), 1);
    put(payload, c.count, 8);
    put(payload, c.total, 8);
    put(payload, c.files, 8);
    put(payload, c.folders, 8);
    put_text(payload, c.why);
    put_text(payload, c.description);
    put_text(payload, c.colours);
    if (c.stored_count > 0) {
        put(payload, c.stored_count, 4);
        payload.append(c.stored_members);
    } else {
        put(payload, c.members.size(), 4);
    }
    for (const Member& m : c.members) {
        put_text(payload, m.name);
        put(payload, (m.utf8 ? 1 : 0) | (m.directory ? 2 : 0) | (m.encrypted ? 4 : 0), 1);
        put(payload, static_cast<std::uint16_t>(m.time.year), 2);
        for (const std::int8_t part :
             {m.time.month, m.time.day, m.time.hour, m.time.minute, m.time.second}) {
            put(payload, static_cast<std::uint8_t>(part), 1);
        }
        put(payload, static_cast<std::uint64_t>(m.size), 8);
        put(payload, static_cast<std::uint64_t>(m.packed), 8);
        put_text(payload, m.method);
    }
    std::string record;
    put(record, payload.size(), 4);
    record += payload;
    put(record, store_check(board, payload), 8);
    return record;
}

namespace {

// A file that is no archive: what most are, and what costs no contents of its own.
bool holds_nothing(const Contents& contents) {
    return contents.kind == ArchiveKind::none && !contents.unreadable && !contents.cut &&
           contents.count == 0 && contents.members.empty() && !contents.has_description;
}

}  // namespace

const Contents* add_known(KnownContents& known, const host::FileState& state, Contents contents) {
    if (holds_nothing(contents)) {
        known.files.push_back({state, kNoArchive, {}});
        return no_archive();
    }
    known.files.push_back({state, static_cast<std::uint32_t>(known.archives.size()), {}});
    return &known.archives.emplace_back(std::move(contents));
}

const std::vector<Member>& MemberList::get() const {
    return stored ? parsed : *members;
}

MemberList members_of(const Contents& contents) {
    MemberList list{{}, &contents.members, contents.stored_count > 0};
    if (list.stored && !read_members(contents.stored_members, contents.stored_count, list.parsed)) {
        list.parsed.clear();
    }
    return list;
}

bool stored_contents(std::string_view record, Contents& contents) {
    Fields in{record.substr(4, record.size() - 12)};
    return read_record(in, contents);
}

const Contents* no_archive() {
    static const Contents none;
    return &none;
}

KnownContents read_contents_store(std::string_view bytes, std::uint64_t board, bool& whole) {
    KnownContents known;
    whole = false;
    if (bytes.size() < kHeader || bytes.substr(0, kHeader) != contents_store_header(board)) {
        return known;
    }
    // No record is shorter than that of a file that is no archive; pages reserved past the
    // records there are are never touched.
    known.files.reserve((bytes.size() - kHeader) / (4 + kStateBytes + 50 + 8));
    Fields records{bytes.substr(kHeader)};
    while (!records.rest.empty()) {
        const std::uint64_t size = records.take(4);
        if (!records.ok || size > records.rest.size() || records.rest.size() - size < 8) {
            return known;
        }
        const std::string_view payload = records.rest.substr(0, size);
        const std::string_view record(payload.data() - 4, 4 + size + 8);
        records.rest.remove_prefix(size);
        if (records.take(8) != store_check(board, payload)) return known;
        // A record's check vouches for its bytes; an archive's are read when a run looks it up.
        if (payload.size() < kStateBytes) return known;
        static constexpr char kZeros[kNothing] = {};
        const bool archive = payload.substr(kStateBytes) != std::string_view(kZeros, kNothing);
        known.files.push_back({state_at(payload, 0), archive ? kStoredArchive : kNoArchive,
                               archive ? record : std::string_view()});
    }
    whole = true;
    return known;
}

}  // namespace travex
