#include "app/core/EnterLoadPage.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"

void buildLoadingScene(engine::Scene& scene) {
    auto& canvas = Layout::canvas(scene, "LoadingCanvas");
    Layout::fill(scene, canvas, "Background", {0.99f, 0.96f, 0.88f, 1});
    auto& title = Layout::label(scene, canvas, "불러오는 중...", 44);
    title.gameObject().transform().setAnchoredPosition({0, 80});
    auto& bar = scene.createObject("Slider", &canvas);
    bar.transform().setSize({520, 36});
    auto& progress = bar.addComponent<engine::ProgressBar>();
    scene.createObject("EnterLoadPage", &canvas).addComponent<EnterLoadPage>().Slider = &progress;
}
