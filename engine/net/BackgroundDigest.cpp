#include "engine/net/BackgroundDigest.h"

#include <algorithm>

namespace engine {

BackgroundDigest::BackgroundDigest() : worker_([this] { run(); }) {}

BackgroundDigest::~BackgroundDigest() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundDigest::add(const void* data, std::size_t size) {
    if (size == 0) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ < kMaxWaiting; });
    auto* bytes = static_cast<const unsigned char*>(data);
    waiting_ += size;
    // Small pieces join the last one still waiting, so that the digest takes big steps.
    if (!jobs_.empty() && jobs_.back().prefixPath.empty() && jobs_.back().bytes.size() + size <= kPiece) {
        jobs_.back().bytes.insert(jobs_.back().bytes.end(), bytes, bytes + size);
        return;
    }
    // A buffer the digest is done with is used again: a fresh one of this size would come
    // from new pages each time.
    std::vector<unsigned char> copy;
    if (!spare_.empty()) {
        copy = std::move(spare_.back());
        spare_.pop_back();
    }
    copy.reserve(std::max(size, kPiece));
    copy.assign(bytes, bytes + size);
    bool idle = jobs_.empty();
    jobs_.push_back({std::move(copy), {}, 0});
    if (idle) changed_.notify_all();
}

void BackgroundDigest::addFilePrefix(const std::string& path, std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    jobs_.push_back({{}, path, bytes});
    changed_.notify_all();
}

void BackgroundDigest::reset() {
    std::unique_lock lock(mutex_);
    jobs_.clear();
    waiting_ = 0;
    // A job under way belongs to the digest before: it is let finish, then all starts again.
    changed_.wait(lock, [&] { return !busy_; });
    digest_.reset();
    spoiled_ = false;
    changed_.notify_all();
}

std::string BackgroundDigest::hex() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    std::string text = digest_.hex();
    return spoiled_ ? "" : text;
}

void BackgroundDigest::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        bool read = true;
        if (job.prefixPath.empty()) digest_.add(job.bytes.data(), job.bytes.size());
        else read = Sha256::addFilePrefix(job.prefixPath, job.prefixBytes, digest_);
        lock.lock();
        if (!read) spoiled_ = true;
        waiting_ -= job.bytes.size();
        if (!job.bytes.empty() && spare_.size() < kSpareBuffers) spare_.push_back(std::move(job.bytes));
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace engine
