/*
 * Ties each scene's name and build position to the function that lays it out. Only position 5
 * depends on the caller: Engine picks the engine's player, otherwise the video-texture one.
 */
#include "app/scenes/AppScenes.h"

#include "engine/core/SceneManager.h"

void registerAppScenes(engine::SceneManager& scenes, VideoScreenKind video) {
    scenes.registerScene("Permission", 0, buildPermissionScene);
    scenes.registerScene("Start", 1, buildStartScene);
    scenes.registerScene("qel_Main", 2, buildShelfScene);
    scenes.registerScene("qel_Loading", 3, buildLoadingScene);
    scenes.registerScene("qel_AR", 4, buildArScene);
    scenes.registerScene("qel_Ani", 5, video == VideoScreenKind::Engine ? buildEngineVideoScene : buildVideoScene);
    scenes.registerScene("qel_Contaner", 6, buildContanerScene);
}
