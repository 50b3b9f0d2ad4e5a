#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/WorkerThread.h"
#include "engine/net/Sha256.h"

namespace engine {

// A SHA-256 digest taken on a thread of its own, so that hashing a download overlaps its
// transfer instead of slowing the frame that receives it. Bytes are copied in as they come
// (the copy is bounded: past a few megabytes waiting, adding waits for the digest to catch
// up); a file's first bytes can be added too, read on that thread. A digest whose thread
// failed is spoiled: what is added after is dropped and hex() is empty.
class BackgroundDigest {
public:
    BackgroundDigest();
    ~BackgroundDigest();
    BackgroundDigest(const BackgroundDigest&) = delete;
    BackgroundDigest& operator=(const BackgroundDigest&) = delete;

    void add(const void* data, std::size_t size);
    // The file's first `bytes` bytes, in their place among what is added; a file shorter
    // than that spoils the digest (hex() is then empty).
    void addFilePrefix(const std::string& path, std::uint64_t bytes);
    // Everything added so far is dropped; the digest starts again empty.
    void reset();
    // Waits for what was added, then gives the digest (empty when a prefix could not be read).
    std::string hex();

    static constexpr std::size_t kMaxWaiting = 8 * 1024 * 1024;
    static constexpr std::size_t kSpareBuffers = 8;
    static constexpr std::size_t kPiece = 1024 * 1024;

private:
    struct Job {
        std::vector<unsigned char> bytes;
        std::string prefixPath;
        std::uint64_t prefixBytes = 0;
    };
    void run();
    bool idle() const { return jobs_.empty() && !busy_; }

    // Its state is kept under the worker's lock, which its waits share.
    std::deque<Job> jobs_;
    std::vector<std::vector<unsigned char>> spare_;
    std::size_t waiting_ = 0;
    bool busy_ = false;
    bool spoiled_ = false;
    Sha256 digest_;
    WorkerThread worker_;
};

}  // namespace engine
