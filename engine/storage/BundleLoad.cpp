#include "engine/storage/BundleLoad.h"

#include <set>
#include <vector>

#include "engine/storage/ContentBundle.h"

namespace engine {

namespace {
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
    std::uint64_t total = 0, done = 0;
    for (const auto& path : paths) total += bundle.entrySize(path);
    std::vector<std::uint8_t> bytes;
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
        if (!bundle.read(path, bytes, why)) return nullptr;
        std::string decodeWhy;
        auto value = kind->decode(bytes, path, decodeWhy);
        if (!value) {
            why = "'" + path + "' does not decode: " + decodeWhy;
            return nullptr;
        }
        asset->files.insert_or_assign(path, LoadedAsset::File{kind->type, std::move(value)});
        done += bundle.entrySize(path);
        // Making the objects is the last step, the caller's: a load that has read everything
        // is not quite at 1 until it is done.
        if (progress && total > 0) *progress = 0.99f * static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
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
