#include "app/core/EnterLoadPage.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"

// The loading scene: a rocket on its way and the bar. It is seen only when a load takes
// longer than a moment; a quick one stays under the screen that the move holds.
void buildLoadingScene(engine::Scene& scene) {
    auto& canvas = Layout::canvas(scene, "LoadingCanvas");
    Layout::fill(scene, canvas, "Background", {0.99f, 0.96f, 0.88f, 1});
    auto& art = Layout::panel(scene, canvas, "Picture", {300, 300}, {0, 110}, engine::Color::white());
    art.getComponent<engine::Image>()->sprite = "loading_art";
    auto& title = Layout::label(scene, canvas, "<b>불러오는 중...</b>", 40);
    title.color = {0.25f, 0.3f, 0.5f, 1};
    title.gameObject().transform().setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    title.gameObject().transform().setSize({600, 60});
    title.gameObject().transform().setAnchoredPosition({0, -80});
    auto& bar = scene.createObject("Slider", &canvas);
    bar.transform().setSize({520, 36});
    bar.transform().setAnchoredPosition({0, -150});
    auto& progress = bar.addComponent<engine::ProgressBar>();
    scene.createObject("EnterLoadPage", &canvas).addComponent<EnterLoadPage>().Slider = &progress;
}
