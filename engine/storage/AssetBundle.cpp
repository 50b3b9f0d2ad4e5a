/*
 * Opens a content archive from a path or bytes, shares it with BundleLoad for reading and
 * decoding, and passes finished assets to BundleObjects. Once the archive is let go, lookups
 * answer false and new loads null.
 */
#include "engine/storage/AssetBundle.h"

#include "engine/core/AssetTypes.h"
#include "engine/core/Engine.h"
#include "engine/storage/BundleObjects.h"
#include "engine/storage/ContentBundle.h"

namespace engine {

std::unique_ptr<AssetBundle> AssetBundle::LoadFromFile(Engine& engine, const std::string& path, std::string& why) {
    std::shared_ptr<const ContentBundle> bundle = ContentBundle::open(path, why);
    if (!bundle) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<AssetBundle>(new AssetBundle(engine, std::move(bundle)));
}

std::unique_ptr<AssetBundle> AssetBundle::LoadFromMemory(Engine& engine, std::vector<std::uint8_t> bytes, std::string& why) {
    std::shared_ptr<const ContentBundle> bundle = ContentBundle::openBytes(std::move(bytes), why);
    if (!bundle) return nullptr;
    return std::unique_ptr<AssetBundle>(new AssetBundle(engine, std::move(bundle)));
}

bool AssetBundle::Contains(const std::string& asset) const { return bundle_ && bundle_->hasAsset(asset); }

std::shared_ptr<BundleLoad> AssetBundle::LoadAssetAsync(const std::string& asset) {
    if (!bundle_) return nullptr;
    // The load holds its own share of the archive, so Unload() meanwhile does not close it under
    // the worker.
    return BundleLoad::start(bundle_, asset, engine_.assetTypes());
}

std::shared_ptr<const LoadedAsset> AssetBundle::LoadAsset(const std::string& asset, std::string& why) {
    if (!bundle_) {
        why = "the bundle is unloaded";
        return nullptr;
    }
    // Blocks the caller until decoding ends, and only borrows the archive for that time.
    return BundleLoad::loadNow(*bundle_, asset, engine_.assetTypes(), why);
}

// Never touches bundle_, so an asset loaded earlier can still be instantiated after Unload().
GameObject& AssetBundle::Instantiate(const LoadedAsset& asset, GameObject* parent) {
    return BundleObjects::instantiate(engine_, asset, parent);
}

void AssetBundle::Unload() { bundle_.reset(); }

}  // namespace engine
