#include "app/scenes/AppScenes.h"

#include "engine/SceneManager.h"

void registerAppScenes(engine::SceneManager& scenes) {
    scenes.registerScene("Permission", 0, buildPermissionScene);
    scenes.registerScene("Start", 1, buildStartScene);
    scenes.registerScene("qel_Main", 2, buildShelfStandInScene);
}
