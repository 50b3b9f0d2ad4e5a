#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// A SHA-256 digest taken as bytes stream in, given as 64 lower-case hex digits.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(const void* data, std::size_t size);
    // The digest of what was added; the digest starts again empty after it.
    std::string hex();
    void reset();

    // A file's digest, read in pieces; empty when it cannot be read.
    static std::string ofFile(const std::string& path);
    // The digest of the file's first `bytes` bytes, added to `into`; false when the file is
    // shorter or cannot be read.
    static bool addFilePrefix(const std::string& path, std::uint64_t bytes, Sha256& into);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
