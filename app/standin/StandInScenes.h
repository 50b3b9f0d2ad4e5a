#pragma once

namespace engine {
class SceneManager;
}

// Registers the stand-in scenes: "Boot" at build position 0 and "Demo" at 1.
void registerStandInScenes(engine::SceneManager& scenes);
