// A vector animation as the app takes it from a bundle: read, its first, middle and last
// frames drawn, and each of its sequences played by the player for a frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/world/VectorAnimation.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto clip = engine::VectorClip::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", why);
    if (!clip) return 0;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint32_t> scratch;
    for (int frame : {0, clip->frames() / 2, clip->frames() - 1}) clip->draw(frame, rgba, scratch);
    auto& engine = fuzzing::sharedEngine();
    auto& holder = engine.createObject("animation");
    auto& player = holder.addComponent<engine::VectorAnimationPlayer>();
    player.clip = clip;
    engine.step();
    for (const auto& sequence : clip->sequences()) {
        player.playSequence(sequence.name, true);
        engine.step();
    }
    fuzzing::clearAfter(engine, holder);
    return 0;
}
