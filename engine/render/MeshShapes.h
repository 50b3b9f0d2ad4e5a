#pragma once

#include "engine/render/Mesh.h"

namespace engine {

// Meshes made from primitives, centred on the origin.
namespace MeshShapes {

// A cube of this edge, each face with its own normals and the whole picture on it.
MeshData cube(float size);
// A flat rectangle in the XY plane facing +Z, the picture upright on it: for pictures,
// sprites and video frames in the world.
MeshData quad(float width, float height);

}  // namespace MeshShapes

}  // namespace engine
