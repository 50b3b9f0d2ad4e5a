#include "app/content/ContentStandIn.h"
#include "app/core/UIBtn_Controll.h"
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
    auto& buttons = canvas.addComponent<UIBtn_Controll>();
    engine::Ref<UIBtn_Controll> self(&buttons);
    Layout::button(scene, canvas, "BackBtn", "뒤로", {160, 90}, {-260, 560}, [self](engine::Button& b) {
        if (self) self->BackBtnClickFn(b);
    });
    Layout::button(scene, canvas, "HomeBtn", "처음으로", {200, 90}, {240, 560}, [self](engine::Button& b) {
        if (self) self->HomeBtnClickFn(b);
    });
    scene.createObject("ContentStandIn", &canvas).addComponent<ContentStandIn>();
}

}  // namespace

void buildAniStandInScene(engine::Scene& scene) {
    buildStandIn(scene, "qel_Ani_ObjectManager", "영상", {0.1f, 0.1f, 0.12f, 1});
}

void buildContanerStandInScene(engine::Scene& scene) {
    buildStandIn(scene, "qel_Contaner_ObjectManager", "콘텐츠", {0.93f, 0.95f, 1.0f, 1});
}
