/*
 * Gives each scene a builder that fills it with one object: the loader in Boot, the quit prompt in
 * Demo.
 */
#include "app/standin/StandInScenes.h"

#include "app/standin/StandInLoader.h"
#include "app/standin/StandInQuitPrompt.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

void registerStandInScenes(engine::SceneManager& scenes) {
    scenes.registerScene("Boot", 0, [](engine::Scene& scene) {
        scene.createObject("Loader").addComponent<StandInLoader>();
    });
    scenes.registerScene("Demo", 1, [](engine::Scene& scene) {
        auto& root = scene.createObject("Demo");
        // The same tag that qel_Main_ObjectManager names for its own object.
        root.setTag("ObjectManager");
        root.addComponent<StandInQuitPrompt>();
    });
}
