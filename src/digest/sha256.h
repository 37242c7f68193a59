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

class Sha256 {
  public:
    Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256();

    void add(const void* bytes, std::size_t size);
    // The digest of what was added since the last one, ready for the next.
    Digest finish();

  private:
    evp_md_st* method_;  // fetched once, as a fetch at every digest costs more than a record's
    evp_md_ctx_st* context_;
};

std::string digest_hex(const Digest& digest);

// Name-based UUIDs (version 5, SHA-1) in the namespace of travex's names, as "urn:uuid:...": the
// same name gives the same UUID on every run and every machine. The hash is fetched once for all
// the names of one maker.
class NameUuids {
  public:
    NameUuids();
    NameUuids(const NameUuids&) = delete;
    NameUuids& operator=(const NameUuids&) = delete;
    ~NameUuids();

    std::string of(std::string_view name);

  private:
    evp_md_st* method_;
    evp_md_ctx_st* context_;
};

}  // namespace travex
