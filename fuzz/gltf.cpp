// A binary glTF model as the app takes it from a bundle: read, made into objects by a
// model component, and its animation played for a few frames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/world/ModelInstance.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto model = engine::ModelData::loadBinary(std::vector<std::uint8_t>(data, data + size), why);
    if (!model) return 0;
    auto& engine = fuzzing::sharedEngine();
    auto& holder = engine.createObject("model");
    holder.addComponent<engine::ModelInstance>().model = std::make_shared<const engine::ModelData>(std::move(*model));
    for (int i = 0; i < 3; ++i) engine.step();
    fuzzing::clearAfter(engine, holder);
    return 0;
}
