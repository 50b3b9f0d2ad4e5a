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
    auto asset = std::make_shared<LoadedAsset>();
    asset->name = name_;
    std::string why;
    if (!bundle_->description(name_, asset->description, why) || !loadFiles(*asset, why)) return fail(why);
    {
        std::lock_guard lock(mutex_);
        asset_ = std::move(asset);
    }
    progress_ = 1;
    done_ = true;
}

bool BundleLoad::loadFiles(LoadedAsset& asset, std::string& why) {
    std::set<std::string> paths;
    collectAssets(asset.description, paths);
    std::uint64_t total = 0, done = 0;
    for (const auto& path : paths) total += bundle_->entrySize(path);
    std::vector<std::uint8_t> bytes;
    for (const auto& path : paths) {
        if (stop_) {
            why = "stopped";
            return false;
        }
        const AssetTypes::Kind* kind = kinds_.kindOf(path);
        if (!kind) {
            why = "'" + path + "' is of no kind this app reads";
            return false;
        }
        if (!bundle_->read(path, bytes, why)) return false;
        std::string decodeWhy;
        auto value = kind->decode(bytes, path, decodeWhy);
        if (!value) {
            why = "'" + path + "' does not decode: " + decodeWhy;
            return false;
        }
        asset.files.insert_or_assign(path, LoadedAsset::File{kind->type, std::move(value)});
        done += bundle_->entrySize(path);
        // The last step, making the objects, is the caller's: a load that read everything is
        // not quite at 1 until it is done.
        if (total > 0) progress_ = 0.99f * static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
    }
    return true;
}

void BundleLoad::fail(std::string why) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(why);
    }
    progress_ = 1;
    done_ = true;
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
