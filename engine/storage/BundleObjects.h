#pragma once

#include <string>

#include "engine/core/Forward.h"

namespace engine {

struct LoadedAsset;

// Makes the objects of a loaded asset's tree in the active scene: names, tags, layers,
// active flags, transforms, children, and components by their registered type names with
// their fields, references to objects of the same tree by path and to its decoded files.
// What cannot be made is said in the log and left out: an unknown component type (the
// object is made without it), an unknown field or a value that does not fit (the field
// keeps its value). The components are set up once every field is in place. Returns the
// root.
namespace BundleObjects {

GameObject& instantiate(Engine& engine, const LoadedAsset& asset, GameObject* parent = nullptr);

}  // namespace BundleObjects

}  // namespace engine
