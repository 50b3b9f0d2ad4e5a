#include "app/core/DataManager.h"
#include "app/scenes/AppScenes.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Text.h"

void buildStartScene(engine::Scene& scene) {
    auto& root = scene.createObject("DataManager");
    root.addComponent<engine::AudioSource>();
    auto& manager = root.addComponent<DataManager>();
    manager.btn = scene.engine().resources().clip("BtnSnd");

    auto& back = scene.createObject("BackCanvas", &root);
    back.addComponent<engine::Image>().color = {0, 0, 0, 0.6f};
    scene.createObject("Message", &back).addComponent<engine::Text>().text = "앱을 종료하시겠습니까?";
    scene.createObject("Yes", &back).addComponent<engine::Text>().text = "예";
    scene.createObject("No", &back).addComponent<engine::Text>().text = "아니오";
    back.setActive(false);

    auto& cover = scene.createObject("DupgeCanvas", &root);
    cover.addComponent<engine::Image>().color = {0, 0, 0, 0.3f};
    cover.setActive(false);
}
