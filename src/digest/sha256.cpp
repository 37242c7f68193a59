#include "digest/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace travex {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context_);
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context_);
}

void Sha256::add(const void* bytes, std::size_t size) {
    EVP_DigestUpdate(context_, bytes, size);
}

Digest Sha256::finish() {
    Digest digest{};
    unsigned size = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &size);
    EVP_DigestInit_ex(context_, EVP_sha256(), nullptr);
    return digest;
}

std::string digest_hex(const Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const std::uint8_t b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

}  // namespace travex
