/*
 * Streams bytes through one OpenSSL digest context, owned by each Sha256 and started afresh by
 * reset(). add() feeds it, and hex() closes the digest and turns it into text. Both file readers
 * work in 256 KiB pieces, so memory use does not grow with the file.
 */
#include "engine/net/Sha256.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace engine {

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) { reset(); }

// Defined here because unique_ptr can delete State only where its full type is known.
Sha256::~Sha256() = default;

void Sha256::reset() { EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr); }

void Sha256::add(const void* data, std::size_t size) {
    if (size > 0) EVP_DigestUpdate(state_->context, data, size);
}

std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, digest, &length);
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first: byte 0xa7 gives "a7".
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    // A finalised context takes no more bytes until it is initialised again.
    reset();
    return text;
}

// On false, `into` may already hold the bytes read before the file ended.
bool Sha256::addFilePrefix(const std::string& path, std::uint64_t bytes, Sha256& into) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<unsigned char> chunk(256 * 1024);
    std::uint64_t left = bytes;
    while (left > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        std::size_t got = std::fread(chunk.data(), 1, want, file);
        if (got == 0) break;
        into.add(chunk.data(), got);
        left -= got;
    }
    std::fclose(file);
    return left == 0;
}

std::string Sha256::ofFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "";
    Sha256 digest;
    std::vector<unsigned char> chunk(256 * 1024);
    bool ok = true;
    for (;;) {
        std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        if (got > 0) digest.add(chunk.data(), got);
        // A short read means the end or an error, and only ferror tells which.
        if (got < chunk.size()) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    return ok ? digest.hex() : "";
}

}  // namespace engine
