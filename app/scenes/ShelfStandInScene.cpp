#include "app/scenes/AppScenes.h"
#include "engine/Scene.h"
#include "engine/Text.h"

// The shelf until its own screen exists: a titled, empty page.
void buildShelfStandInScene(engine::Scene& scene) {
    auto& root = scene.createObject("qel_Main");
    root.setTag("ObjectManager");
    scene.createObject("Title", &root).addComponent<engine::Text>().text = "책장";
}
