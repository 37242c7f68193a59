// The formats libarchive reads: LHA, RAR, RAR 5, 7-Zip and tar, plain or gzip-compressed, and
// the FILE_ID.DIZ of a ZIP.
// libarchive takes its bytes through the three functions it is opened with, which read through
// ArchiveBytes, so that what it reads is counted and stopped once past the bound.
#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <ctime>
#include <memory>
#include <string>

#include "archive/contents.h"

namespace travex {

namespace {

struct Source {
    ArchiveBytes* bytes;
    std::uint64_t at = 0;
    std::uint64_t limit = 0;  // of bytes read
    std::string block;
};

constexpr std::size_t kBlock = 16 * 1024;

la_ssize_t read_block(struct archive* archive, void* data, const void** buffer) {
    Source& source = *static_cast<Source*>(data);
    if (source.bytes->read > source.limit) {
        archive_set_error(archive, EIO, "bound reached");
        return -1;
    }
    const std::uint64_t left = source.bytes->size - std::min(source.at, source.bytes->size);
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
    if (n > 0 && !read_at(*source.bytes, source.at, n, source.block)) {
        archive_set_error(archive, EIO, "read failed");
        return -1;
    }
    source.at += n;
    *buffer = source.block.data();
    return static_cast<la_ssize_t>(n);
}

la_int64_t skip_bytes(struct archive*, void* data, la_int64_t request) {
    Source& source = *static_cast<Source*>(data);
    const std::uint64_t left = source.bytes->size - std::min(source.at, source.bytes->size);
    const std::uint64_t n = std::min<std::uint64_t>(left, static_cast<std::uint64_t>(request));
    source.at += n;
    return static_cast<la_int64_t>(n);
}

la_int64_t seek_to(struct archive*, void* data, la_int64_t offset, int whence) {
    Source& source = *static_cast<Source*>(data);
    const auto base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? static_cast<la_int64_t>(source.at)
                                           : static_cast<la_int64_t>(source.bytes->size);
    if (base + offset < 0) return ARCHIVE_FATAL;
    source.at = static_cast<std::uint64_t>(base + offset);
    return static_cast<la_int64_t>(source.at);
}

struct Closer {
    void operator()(struct archive* archive) const { archive_read_free(archive); }
};

void support(struct archive* archive, ArchiveKind kind) {
    switch (kind) {
        case ArchiveKind::lzh:
            archive_read_support_format_lha(archive);
            break;
        case ArchiveKind::rar:
            archive_read_support_format_rar(archive);
            break;
        case ArchiveKind::rar5:
            archive_read_support_format_rar5(archive);
            break;
        case ArchiveKind::seven_zip:
            archive_read_support_format_7zip(archive);
            break;
        case ArchiveKind::tar_gzip:
            archive_read_support_filter_gzip(archive);
            [[fallthrough]];
        default:
            archive_read_support_format_tar(archive);
            break;
    }
}

// The method an LHA member is packed with, as libarchive names the format of its entry:
// "lha -lh5-".
std::string method_of(struct archive* archive, ArchiveKind kind) {
    const char* format = archive_format_name(archive);
    const std::string name = format != nullptr ? format : "";
    if (kind == ArchiveKind::lzh && name.starts_with("lha ")) return name.substr(4);
    return {};
}

Member member_of(struct archive* archive, struct archive_entry* entry, ArchiveKind kind) {
    Member member;
    // The bytes as stored where libarchive has them; the names it keeps as wide characters (7-Zip,
    // RAR 5) it gives as UTF-8 only.
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) name = archive_entry_pathname_utf8(entry);
    std::string_view stored = name != nullptr ? name : "";
    while (stored.starts_with("./")) stored.remove_prefix(2);
    member.name = stored;
    member.utf8 = valid_utf8(member.name);
    if (archive_entry_mtime_is_set(entry)) {
        // A DOS time is the uploader's clock, which libarchive took as this one's; the others
        // are UTC. Either way the member's time shows as the archive has it.
        const bool dos = kind == ArchiveKind::lzh || kind == ArchiveKind::rar;
        const time_t t = archive_entry_mtime(entry);
        member.time = dos ? local_time(t) : utc_time(t);
    }
    if (archive_entry_size_is_set(entry)) member.size = archive_entry_size(entry);
    member.directory = archive_entry_filetype(entry) == AE_IFDIR;
    member.encrypted = archive_entry_is_encrypted(entry) != 0;
    if (!member.directory) member.method = method_of(archive, kind);
    return member;
}

// While an archive is read, names libarchive holds as wide characters become UTF-8: it converts
// them to the locale's characters, of which the C locale has no others. The locale is made once:
// making it reads the system's locale files.
struct Utf8Locale {
    Utf8Locale() {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (utf8 != static_cast<locale_t>(0)) was = uselocale(utf8);
    }
    ~Utf8Locale() {
        if (was != static_cast<locale_t>(0)) uselocale(was);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;
    locale_t was = static_cast<locale_t>(0);
};

// The member's data, up to kDescriptionBytes of it, as the archive's description.
void read_description(struct archive* archive, Contents& contents) {
    std::string& text = contents.diz;
    text.resize(kDescriptionBytes);
    std::size_t have = 0;
    la_ssize_t n = 1;
    while (have < text.size() &&
           (n = archive_read_data(archive, text.data() + have, text.size() - have)) > 0) {
        have += static_cast<std::size_t>(n);
    }
    contents.has_description = n >= 0;
    text.resize(n >= 0 ? have : 0);
}

// Why libarchive stopped, as the reason an archive is unreadable.
bool failed(struct archive* archive, Contents& contents, const char* otherwise) {
    const char* why = archive_error_string(archive);
    contents.why = why != nullptr ? why : otherwise;
    return false;
}

}  // namespace

bool read_with_library(ArchiveBytes& bytes, Contents& contents) {
    const Utf8Locale names;
    const std::unique_ptr<struct archive, Closer> archive(archive_read_new());
    if (!archive) return false;
    support(archive.get(), contents.kind);
    Source source{
        &bytes,
        0,
        bytes.read + (contents.kind == ArchiveKind::tar_gzip ? kUnpackedBytes : kHeaderBytes),
        {}};
    archive_read_set_callback_data(archive.get(), &source);
    archive_read_set_read_callback(archive.get(), read_block);
    archive_read_set_skip_callback(archive.get(), skip_bytes);
    archive_read_set_seek_callback(archive.get(), seek_to);
    if (archive_read_open1(archive.get()) != ARCHIVE_OK) {
        const char* why = archive_error_string(archive.get());
        // A file compressed with gzip that holds no tar is no archive.
        if (contents.kind == ArchiveKind::tar_gzip && why != nullptr &&
            std::string_view(why) == "Unrecognized archive format") {
            contents.kind = ArchiveKind::none;
            return true;
        }
        return failed(archive.get(), contents, "libarchive cannot open it");
    }
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int got = archive_read_next_header(archive.get(), &entry);
        if (got == ARCHIVE_EOF) return true;
        if (got < ARCHIVE_WARN || bytes.read > source.limit) {
            if (bytes.read > source.limit && contents.count > 0) {
                contents.cut = true;
                return true;
            }
            return failed(archive.get(), contents, "a header cannot be read");
        }
        Member member = member_of(archive.get(), entry, contents.kind);
        if (member.name.empty() || member.name == ".") continue;  // a tar's own directory
        if (takes_description(contents, member)) read_description(archive.get(), contents);
        // The next header of a compressed tar lies past this member's data, which has to be
        // unpacked to reach it.
        const la_int64_t next =
            archive_filter_bytes(archive.get(), 0) + std::max<la_int64_t>(member.size, 0);
        add_member(contents, std::move(member));
        if (contents.kind == ArchiveKind::tar_gzip &&
            next > static_cast<la_int64_t>(kUnpackedBytes)) {
            contents.cut = true;
            return true;
        }
    }
}

void read_zip_description(ArchiveBytes& bytes, std::uint64_t offset, std::uint64_t packed,
                          Contents& contents) {
    const std::unique_ptr<struct archive, Closer> archive(archive_read_new());
    if (!archive) return;
    archive_read_support_format_zip_streamable(archive.get());
    // Its local header, its name and extra field, and its data: read as a stream from there.
    // What a ZIP claims of its size is not believed past kHeaderBytes: a description is 4 KiB.
    Source source{
        &bytes, offset, bytes.read + 30 + 2 * 65535 + std::min(packed, kHeaderBytes) + 16, {}};
    archive_read_set_callback_data(archive.get(), &source);
    archive_read_set_read_callback(archive.get(), read_block);
    struct archive_entry* entry = nullptr;
    if (archive_read_open1(archive.get()) != ARCHIVE_OK ||
        archive_read_next_header(archive.get(), &entry) < ARCHIVE_WARN ||
        description_rank(archive_entry_pathname(entry) != nullptr ? archive_entry_pathname(entry)
                                                                  : "") == 0) {
        return;
    }
    read_description(archive.get(), contents);
}

}  // namespace travex
