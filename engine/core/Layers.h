#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// The layers an object can be on (GameObject::layer), by number and name, and the masks
// that queries take: bit n stands for layer n.
namespace Layers {

constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kUI = 5;
constexpr int kCount = 32;
constexpr std::uint32_t kEverything = 0xFFFFFFFFu;

// The layer of that name, or -1 when no layer has it.
int nameToLayer(std::string_view name);
// The name of a layer, or an empty text for a layer without one.
std::string_view layerToName(int layer);
// The mask of one layer; 0 for a number that is no layer.
std::uint32_t maskOf(int layer);
// What a press or a query reaches by default: every layer but "Ignore Raycast".
std::uint32_t defaultRaycastMask();

}  // namespace Layers

}  // namespace engine
