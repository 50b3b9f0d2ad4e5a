// A content bundle as the app takes it from a pack: opened from its bytes, each of its
// assets loaded with every file it uses decoded, and its object tree made.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/BundleLoad.h"
#include "engine/storage/BundleObjects.h"
#include "engine/storage/ContentBundle.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto bundle = engine::ContentBundle::openBytes(std::vector<std::uint8_t>(data, data + size), why);
    if (!bundle) return 0;
    auto& engine = fuzzing::sharedEngine();
    for (const auto& name : bundle->assetNames()) {
        auto asset = engine::BundleLoad::loadNow(*bundle, name, engine.assetTypes(), why);
        if (!asset) continue;
        auto& root = engine::BundleObjects::instantiate(engine, *asset);
        engine.step();
        fuzzing::clearAfter(engine, root);
    }
    return 0;
}
