#include "engine/net/BackgroundDigest.h"

#include <algorithm>

namespace engine {

BackgroundDigest::BackgroundDigest() {
    worker_.start("nura-digest", [this] { run(); });
}

BackgroundDigest::~BackgroundDigest() { worker_.stop(); }

void BackgroundDigest::add(const void* data, std::size_t size) {
    if (size == 0) return;
    std::unique_lock lock(worker_.mutex());
    // With its thread gone, nothing would take the bytes: they would only pile up.
    if (worker_.ended() || !worker_.wait(lock, [&] { return waiting_ < kMaxWaiting; })) return;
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
    bool wasIdle = jobs_.empty();
    jobs_.push_back({std::move(copy), {}, 0});
    if (wasIdle) worker_.notify();
}

void BackgroundDigest::addFilePrefix(const std::string& path, std::uint64_t bytes) {
    std::lock_guard lock(worker_.mutex());
    jobs_.push_back({{}, path, bytes});
    worker_.notify();
}

void BackgroundDigest::reset() {
    std::unique_lock lock(worker_.mutex());
    for (const auto& job : jobs_) waiting_ -= job.bytes.size();
    jobs_.clear();
    // A piece under way belongs to the digest before: it is let finish (it takes its own
    // bytes off the count), then all starts again.
    worker_.wait(lock, [&] { return !busy_; });
    digest_.reset();
    spoiled_ = worker_.ended();
    worker_.notify();
}

std::string BackgroundDigest::hex() {
    std::unique_lock lock(worker_.mutex());
    worker_.wait(lock, [&] { return idle(); });
    if (!idle() || spoiled_ || worker_.ended()) return "";
    return digest_.hex();
}

void BackgroundDigest::run() {
    std::unique_lock lock(worker_.mutex());
    while (worker_.wait(lock, [&] { return !jobs_.empty(); })) {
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
        worker_.notify();
    }
}

}  // namespace engine
