#include "engine/storage/BundleLoad.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <set>
#include <vector>

#include "engine/core/InputLimits.h"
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

// An object's name or tag, when it has one that is too long for a name.
bool nameFits(const nlohmann::json& node, const char* key, std::string& why) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_string() || it->get_ref<const std::string&>().size() <= limits::kObjectNameBytes) return true;
    why = "an object's " + std::string(key) + " is " + std::to_string(it->get_ref<const std::string&>().size()) + " bytes, more than the " +
          std::to_string(limits::kObjectNameBytes) + " a name may be";
    return false;
}

// The tree within its limits (objects, depth, names), before any object of it is made.
bool treeFits(const nlohmann::json& root, std::string& why) {
    struct At {
        const nlohmann::json* node;
        std::size_t depth;
    };
    std::vector<At> stack{{&root, 0}};
    std::size_t objects = 0;
    while (!stack.empty()) {
        At at = stack.back();
        stack.pop_back();
        if (++objects > limits::kTreeObjects) {
            why = "its tree has more than the " + std::to_string(limits::kTreeObjects) + " objects a content may have";
            return false;
        }
        if (!at.node->is_object()) continue;
        if (!nameFits(*at.node, "name", why) || !nameFits(*at.node, "tag", why)) return false;
        auto children = at.node->find("children");
        if (children == at.node->end() || !children->is_array() || children->empty()) continue;
        if (at.depth >= limits::kTreeDepth) {
            why = "its tree is deeper than the " + std::to_string(limits::kTreeDepth) + " levels a content may have";
            return false;
        }
        for (const auto& child : *children) stack.push_back({&child, at.depth + 1});
    }
    return true;
}
}  // namespace

std::set<std::string> BundleLoad::assetPaths(const nlohmann::json& description) {
    std::set<std::string> paths;
    collectAssets(description, paths);
    return paths;
}

std::shared_ptr<BundleLoad> BundleLoad::start(std::shared_ptr<const ContentBundle> bundle, const std::string& asset,
                                              const AssetTypes& kinds) {
    auto load = std::shared_ptr<BundleLoad>(new BundleLoad(std::move(bundle), asset, kinds));
    load->worker_.start("nura-bundle", [raw = load.get()] { raw->run(); });
    return load;
}

BundleLoad::BundleLoad(std::shared_ptr<const ContentBundle> bundle, std::string asset, AssetTypes kinds)
    : bundle_(std::move(bundle)), name_(std::move(asset)), kinds_(std::move(kinds)) {}

BundleLoad::~BundleLoad() { worker_.stop(); }

void BundleLoad::run() {
    std::string why;
    auto loaded = read(*bundle_, name_, kinds_, &progress_, &worker_, why);
    {
        std::lock_guard lock(mutex_);
        asset_ = std::move(loaded);
        error_ = std::move(why);
    }
    progress_ = 1;
    done_ = true;
}

bool BundleLoad::isDone() const { return done_ || worker_.ended(); }

std::shared_ptr<const LoadedAsset> BundleLoad::loadNow(const ContentBundle& bundle, const std::string& asset, const AssetTypes& kinds,
                                                       std::string& why) {
    return read(bundle, asset, kinds, nullptr, nullptr, why);
}

std::shared_ptr<const LoadedAsset> BundleLoad::read(const ContentBundle& bundle, const std::string& name, const AssetTypes& kinds,
                                                    std::atomic<float>* progress, const WorkerThread* worker, std::string& why) {
    auto asset = std::make_shared<LoadedAsset>();
    asset->name = name;
    if (!bundle.description(name, asset->description, why)) return nullptr;
    if (!treeFits(asset->description, why)) return nullptr;
    std::set<std::string> paths = assetPaths(asset->description);
    struct Job {
        std::string path;
        const AssetTypes::Kind* kind;
        std::uint64_t size;
        std::shared_ptr<const void> value;
        bool finished = false;
        bool readFailed = false;
        std::string why;
    };
    std::vector<Job> jobs;
    std::uint64_t total = 0;
    // Everything that can be known without reading is checked first.
    for (const auto& path : paths) {
        const AssetTypes::Kind* kind = kinds.kindOf(path);
        if (!kind) {
            why = "'" + path + "' is of no kind this app reads";
            return nullptr;
        }
        if (!bundle.hasEntry(path)) {
            why = "no entry '" + path + "'";
            return nullptr;
        }
        jobs.push_back({path, kind, bundle.entrySize(path), nullptr, false, false, {}});
        total += bundle.entrySize(path);
    }
    // Each file is read when a decoding thread takes it up and let go once it is decoded:
    // what is read and not yet decoded stays within a budget (the archive itself is read
    // one file at a time). The first failure ends the work of every thread.
    std::mutex budget;
    std::condition_variable room;
    std::uint64_t inFlight = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> failed{false};
    auto stopped = [&] { return failed || (worker && worker->stopping()); };
    // A file that names others (a text model's buffers) reads them from the same bundle.
    AssetTypes::ReadNeighbour neighbours = [&bundle](const std::string& entry, std::vector<std::uint8_t>& bytes, std::string& missing) {
        if (!ContentBundle::isSafeEntryPath(entry) || !bundle.hasEntry(entry)) {
            missing = "no entry '" + entry + "'";
            return false;
        }
        return bundle.read(entry, bytes, missing);
    };
    auto work = [&] {
        for (std::size_t i; !stopped() && (i = next++) < jobs.size();) {
            Job& job = jobs[i];
            {
                std::unique_lock lock(budget);
                room.wait(lock, [&] { return inFlight == 0 || inFlight + job.size <= limits::kBundleBytesInFlight; });
                inFlight += job.size;
            }
            try {
                std::vector<std::uint8_t> bytes;
                job.readFailed = !bundle.read(job.path, bytes, job.why);
                if (!job.readFailed) job.value = job.kind->decode(bytes, job.path, neighbours, job.why);
            } catch (const std::exception& e) {
                // A decoder that runs out of memory, or one of the libraries under it, throws.
                job.why = e.what();
            }
            {
                std::lock_guard lock(budget);
                inFlight -= job.size;
            }
            room.notify_all();
            job.finished = true;
            if (!job.value) failed = true;
            done += job.size;
            // Making the objects is the last step, the caller's: a load that has decoded
            // everything is not quite at 1 until it is done.
            if (progress && total > 0) *progress = 0.99f * static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
        }
    };
    std::size_t helpers = std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), kDecodeThreads});
    std::list<WorkerThread> threads;
    for (std::size_t t = 1; t < helpers; ++t) threads.emplace_back().start("nura-decode", work);
    work();
    for (auto& t : threads) t.join();
    for (const auto& job : jobs) {
        if (!job.finished || job.value) continue;
        why = job.readFailed ? job.why : "'" + job.path + "' does not decode: " + job.why;
        return nullptr;
    }
    for (const auto& t : threads)
        if (!t.failure().empty()) {
            why = "a decoding thread failed: " + t.failure();
            return nullptr;
        }
    // Files left untaken: the load was stopped.
    if (std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return !job.value; })) {
        why = "stopped";
        return nullptr;
    }
    for (auto& job : jobs) asset->files.insert_or_assign(job.path, LoadedAsset::File{job.kind->type, std::move(job.value)});
    return asset;
}

std::shared_ptr<const LoadedAsset> BundleLoad::asset() const {
    std::lock_guard lock(mutex_);
    return asset_;
}

std::string BundleLoad::error() const {
    std::string thrown = worker_.failure();
    std::lock_guard lock(mutex_);
    return error_.empty() && !thrown.empty() ? "the load failed: " + thrown : error_;
}

}  // namespace engine
