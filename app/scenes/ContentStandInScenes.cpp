#include "app/content/ContentStandIn.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"

namespace {

// The content scenes until their own screens exist: a title and the back and home buttons
// of the real scenes.
void buildStandIn(engine::Scene& scene, const char* managerName, const std::string& title, engine::Color background) {
    Layout::screenAudio(scene, managerName, {"BtnSnd"});
    auto& canvas = Layout::canvas(scene, "Canvas");
    Layout::fill(scene, canvas, "Background", background);
    Layout::label(scene, canvas, title, 48);
    Layout::backAndHomeButtons(scene, canvas);
    scene.createObject("ContentStandIn", &canvas).addComponent<ContentStandIn>();
}

}  // namespace

void buildContanerStandInScene(engine::Scene& scene) {
    buildStandIn(scene, "qel_Contaner_ObjectManager", "콘텐츠", {0.93f, 0.95f, 1.0f, 1});
}
