/*
 * Looks layers up by name or number in one small table and turns numbers into query masks.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine::Layers {

namespace {
struct Named {
    int layer;
    std::string_view name;
};
constexpr std::array<Named, 5> kNamed{{
    {kDefault, "Default"},
    {1, "TransparentFX"},
    {kIgnoreRaycast, "Ignore Raycast"},
    {4, "Water"},
    {kUI, "UI"},
}};
}  // namespace

int nameToLayer(std::string_view name) {
    for (const Named& n : kNamed)
        if (n.name == name) return n.layer;
    return -1;
}

std::string_view layerToName(int layer) {
    for (const Named& n : kNamed)
        if (n.layer == layer) return n.name;
    return {};
}

// The range is checked before the shift, because shifting a 32-bit value by a negative count or by
// 32 and more is undefined. Layer 5 gives 0x20.
std::uint32_t maskOf(int layer) { return layer >= 0 && layer < kCount ? 1u << static_cast<unsigned>(layer) : 0u; }

std::uint32_t defaultRaycastMask() { return kEverything & ~maskOf(kIgnoreRaycast); }

}  // namespace engine::Layers
