// An animator controller as the app takes it from a bundle (a ".controller" file): read as
// outside JSON, made into its states, and played by an animator for a few frames, its events
// raised as they come.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/JsonParse.h"
#include "engine/world/Animator.h"
#include "fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto parsed = engine::parseJson(std::string_view(reinterpret_cast<const char*>(data), size), why);
    if (!parsed) return 0;
    auto controller = engine::AnimatorController::parse(*parsed, why);
    if (!controller) return 0;
    auto& engine = fuzzing::sharedEngine();
    auto& holder = engine.createObject("animated");
    auto& animator = holder.addComponent<engine::Animator>();
    animator.controller = controller;
    // Every transition's trigger, one a frame.
    for (const auto& transition : controller->transitions) {
        animator.SetTrigger(transition.trigger);
        engine.step();
    }
    for (int i = 0; i < 3; ++i) engine.step();
    fuzzing::clearAfter(engine, holder);
    return 0;
}
