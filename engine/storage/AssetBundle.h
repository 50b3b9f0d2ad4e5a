#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/storage/BundleLoad.h"

namespace engine {

class ContentBundle;

// A content bundle opened for a scene: its named assets loaded in the background, with the
// engine's asset kinds, and objects made from them. Unloading lets go of the archive; the
// objects already made, and what they use, stay.
class AssetBundle {
public:
    // Null, with the reason, when the file is not a bundle this app can read.
    [[nodiscard]] static std::unique_ptr<AssetBundle> LoadFromFile(Engine& engine, const std::string& path, std::string& why);
    // The same from a bundle file's bytes, as a web request gave them.
    [[nodiscard]] static std::unique_ptr<AssetBundle> LoadFromMemory(Engine& engine, std::vector<std::uint8_t> bytes, std::string& why);

    bool Contains(const std::string& asset) const;
    // Null once unloaded.
    std::shared_ptr<BundleLoad> LoadAssetAsync(const std::string& asset);
    // The same here and now; null, with the reason, when it cannot be loaded.
    [[nodiscard]] std::shared_ptr<const LoadedAsset> LoadAsset(const std::string& asset, std::string& why);
    // The objects of a loaded asset, in the active scene.
    GameObject& Instantiate(const LoadedAsset& asset, GameObject* parent = nullptr);
    void Unload();
    bool isLoaded() const { return bundle_ != nullptr; }

private:
    AssetBundle(Engine& engine, std::shared_ptr<const ContentBundle> bundle) : engine_(engine), bundle_(std::move(bundle)) {}

    Engine& engine_;
    std::shared_ptr<const ContentBundle> bundle_;
};

}  // namespace engine
