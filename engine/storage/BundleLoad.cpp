#include "engine/storage/BundleLoad.h"

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "engine/storage/ContentBundle.h"

namespace engine {

namespace {
constexpr std::size_t kDecodeThreads = 4;

// Every {"asset": PATH} of a description, wherever it is.
void collectAssets(const nlohmann::json& value, std::set<std::string>& paths) {
    if (value.is_object()) {
        if (value.size() == 1 && value.contains("asset") && value["asset"].is_string()) paths.insert(value["asset"].get<std::string>());
        for (const auto& [key, item] : value.items()) collectAssets(item, paths);
    } else if (value.is_array()) {
        for (const auto& item : value) collectAssets(item, paths);
    }
}
}  // namespace

std::shared_ptr<BundleLoad> BundleLoad::start(std::shared_ptr<const ContentBundle> bundle, const std::string& asset,
                                              const AssetTypes& kinds) {
    auto load = std::shared_ptr<BundleLoad>(new BundleLoad(std::move(bundle), asset, kinds));
    load->worker_ = std::thread([raw = load.get()] { raw->run(); });
    return load;
}

BundleLoad::BundleLoad(std::shared_ptr<const ContentBundle> bundle, std::string asset, AssetTypes kinds)
    : bundle_(std::move(bundle)), name_(std::move(asset)), kinds_(std::move(kinds)) {}

BundleLoad::~BundleLoad() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void BundleLoad::run() {
    std::string why;
    auto loaded = read(*bundle_, name_, kinds_, &progress_, &stop_, why);
    {
        std::lock_guard lock(mutex_);
        asset_ = std::move(loaded);
        error_ = std::move(why);
    }
    progress_ = 1;
    done_ = true;
}

std::shared_ptr<const LoadedAsset> BundleLoad::loadNow(const ContentBundle& bundle, const std::string& asset,
                                                       const AssetTypes& kinds, std::string& why) {
    return read(bundle, asset, kinds, nullptr, nullptr, why);
}

std::shared_ptr<const LoadedAsset> BundleLoad::read(const ContentBundle& bundle, const std::string& name, const AssetTypes& kinds,
                                                    std::atomic<float>* progress, const std::atomic<bool>* stop, std::string& why) {
    auto asset = std::make_shared<LoadedAsset>();
    asset->name = name;
    if (!bundle.description(name, asset->description, why)) return nullptr;
    std::set<std::string> paths;
    collectAssets(asset->description, paths);
    // The archive is read one file after another (it is one file handle); the decoding,
    // most of the work, is shared among a few threads.
    struct Job {
        std::string path;
        const AssetTypes::Kind* kind;
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<const void> value;
        std::string why;
    };
    std::vector<Job> jobs;
    std::uint64_t total = 0;
    for (const auto& path : paths) {
        if (stop && *stop) {
            why = "stopped";
            return nullptr;
        }
        const AssetTypes::Kind* kind = kinds.kindOf(path);
        if (!kind) {
            why = "'" + path + "' is of no kind this app reads";
            return nullptr;
        }
        Job job{path, kind, {}, nullptr, {}};
        if (!bundle.read(path, job.bytes, why)) return nullptr;
        total += job.bytes.size();
        jobs.push_back(std::move(job));
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> done{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < jobs.size();) {
            if (stop && *stop) return;
            Job& job = jobs[i];
            job.value = job.kind->decode(job.bytes, job.path, job.why);
            done += job.bytes.size();
            job.bytes = {};
            // Making the objects is the last step, the caller's: a load that has decoded
            // everything is not quite at 1 until it is done.
            if (progress && total > 0) *progress = 0.99f * static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
        }
    };
    std::size_t helpers = std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), kDecodeThreads});
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < helpers; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    if (stop && *stop) {
        why = "stopped";
        return nullptr;
    }
    for (auto& job : jobs) {
        if (!job.value) {
            why = "'" + job.path + "' does not decode: " + job.why;
            return nullptr;
        }
        asset->files.insert_or_assign(job.path, LoadedAsset::File{job.kind->type, std::move(job.value)});
    }
    return asset;
}

std::shared_ptr<const LoadedAsset> BundleLoad::asset() const {
    std::lock_guard lock(mutex_);
    return asset_;
}

std::string BundleLoad::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace engine
