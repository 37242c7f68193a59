/*
 * Hashes messages through OpenSSL's EVP interface, and builds name-based UUIDs and hexadecimal
 * text from the results. A message is any number of `add` calls closed by one `finish`, which also
 * starts the next message, so one object serves many in turn. Bytes added and not finished
 * therefore become part of whatever is hashed next.
 */
#include "digest/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace travex {

MessageHash::MessageHash(const char* algorithm)
    : method_(EVP_MD_fetch(nullptr, algorithm, nullptr)), context_(EVP_MD_CTX_new()) {
    // The destructor does not run for a constructor that throws, so both are freed here; OpenSSL's
    // free functions accept null. An algorithm the library does not offer ends here too, as
    // bad_alloc.
    if (method_ == nullptr || context_ == nullptr ||
        EVP_DigestInit_ex(context_, method_, nullptr) != 1) {
        EVP_MD_CTX_free(context_);
        EVP_MD_free(method_);
        throw std::bad_alloc();
    }
}

MessageHash::~MessageHash() {
    EVP_MD_CTX_free(context_);
    EVP_MD_free(method_);
}

void MessageHash::add(const void* bytes, std::size_t size) {
    EVP_DigestUpdate(context_, bytes, size);
}

void MessageHash::finish(unsigned char* out) {
    unsigned size = 0;
    EVP_DigestFinal_ex(context_, out, &size);
    // A finalised context takes no more data until it is initialised again; the method fetched at
    // construction is reused.
    EVP_DigestInit_ex(context_, method_, nullptr);
}

Digest Sha256::finish() {
    Digest digest{};
    hash_.finish(digest.data());
    return digest;
}

std::string NameUuids::of(std::string_view name) {
    // The namespace of the names travex gives its feeds and their entries.
    static constexpr unsigned char kNamespace[16] = {0x5b, 0x1c, 0x8e, 0x04, 0x9a, 0x3f,
                                                     0x4d, 0x62, 0xb1, 0x77, 0x0e, 0xc9,
                                                     0x2a, 0x51, 0xd8, 0x36};
    // Room for any EVP hash. SHA-1 fills 20 bytes, of which the UUID uses the first 16.
    unsigned char hash[EVP_MAX_MD_SIZE];
    sha1_.add(kNamespace, sizeof kNamespace);
    sha1_.add(name.data(), name.size());
    sha1_.finish(hash);
    // Only the upper four bits are replaced: 0xA7 becomes 0x57.
    hash[6] = static_cast<unsigned char>((hash[6] & 0x0F) | 0x50);  // version 5
    hash[8] = static_cast<unsigned char>((hash[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uuid = "urn:uuid:";
    for (int i = 0; i < 16; ++i) {
        // Hyphens before these bytes group the digits 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
        uuid += kHex[hash[i] >> 4];
        uuid += kHex[hash[i] & 15];
    }
    return uuid;
}

// Grows `out` once and writes the digits in place, upper half of each byte first: 0x3F gives "3f".
// Text already in `out` stays.
void append_digest_hex(std::string& out, const Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::size_t at = out.size();
    out.resize(at + 2 * digest.size());
    for (std::size_t i = 0; i < digest.size(); ++i) {
        out[at + 2 * i] = kHex[digest[i] >> 4];
        out[at + 2 * i + 1] = kHex[digest[i] & 15];
    }
}

std::string digest_hex(const Digest& digest) {
    std::string hex;
    append_digest_hex(hex, digest);
    return hex;
}

}  // namespace travex
