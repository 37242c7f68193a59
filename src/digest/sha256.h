// SHA-256 of bytes given in parts, by the system's crypto library, which uses the processor's
// SHA instructions where it has them; and a digest as the hexadecimal text sha256sum prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;
struct evp_md_st;

namespace travex {

using Digest = std::array<std::uint8_t, 32>;

// One of the crypto library's hashes by its name ("SHA256", "SHA1"), fetched once, as a fetch
// costs more than the hash of a record, and its context kept for every message.
class MessageHash {
  public:
    explicit MessageHash(const char* algorithm);
    MessageHash(const MessageHash&) = delete;
    MessageHash& operator=(const MessageHash&) = delete;
    ~MessageHash();

    void add(const void* bytes, std::size_t size);
    // The hash of what was added since the last one into `out`, which has room for it; ready
    // for the next.
    void finish(unsigned char* out);

  private:
    evp_md_st* method_;
    evp_md_ctx_st* context_;
};

class Sha256 {
  public:
    void add(const void* bytes, std::size_t size) { hash_.add(bytes, size); }
    // The digest of what was added since the last one, ready for the next.
    Digest finish();

  private:
    MessageHash hash_{"SHA256"};
};

std::string digest_hex(const Digest& digest);
// Appends the digest's 64 lower-case hexadecimal digits.
void append_digest_hex(std::string& out, const Digest& digest);

// Name-based UUIDs (version 5, SHA-1) in the namespace of travex's names, as "urn:uuid:...": the
// same name gives the same UUID on every run and every machine. The hash is fetched once for all
// the names of one maker.
class NameUuids {
  public:
    std::string of(std::string_view name);

  private:
    MessageHash sha1_{"SHA1"};
};

}  // namespace travex
