#pragma once

#include "app/viewers/ArX_Controll.h"
#include "app/viewers/ArY_Controll.h"
#include "app/viewers/Ar_Manager.h"
#include "app/viewers/Zoom_Controll.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/world/Camera.h"

namespace testing_support {

// The 3D viewer's controls as a content puts them: a perspective main camera 10 units before
// the model, a touch area over the right half of a 720 x 1280 screen at the model's depth,
// the two rigs, the zoom and the manager.
struct ViewerScene {
    engine::Camera* camera = nullptr;
    Ar_Manager* manager = nullptr;
    Zoom_Controll* zoom = nullptr;
    ArX_Controll* turnX = nullptr;
    ArY_Controll* turnY = nullptr;

    void build(engine::Scene& scene) {
        auto& cameraObject = scene.createObject("Main Camera");
        cameraObject.setTag("MainCamera");
        cameraObject.transform().setLocalPosition({0, 0, 10});
        camera = &cameraObject.addComponent<engine::Camera>();
        auto& root = scene.createObject("Content");
        root.setTag("ObjectManager");
        manager = &root.addComponent<Ar_Manager>();
        zoom = &root.addComponent<Zoom_Controll>();
        auto& touch = scene.createObject("Touch", &root);
        touch.setTag("Contents_Touch");
        touch.transform().setLocalPosition({3, 0, 0});
        touch.addComponent<engine::BoxCollider2D>().size = {6, 20};
        auto& rigH = scene.createObject("Rig_H", &root);
        turnY = &rigH.addComponent<ArY_Controll>();
        auto& rigV = scene.createObject("Rig_V", &root);
        rigV.transform().setLocalEulerAngles({10, -30, 0});
        turnX = &rigV.addComponent<ArX_Controll>();
        auto& model = scene.createObject("Obj3D", &rigV);
        model.setTag("Obj3D");
        model.transform().setLocalScale({2, 2, 2});
        manager->camera_H = &rigH;
        manager->camera_V = &rigV;
        manager->camera3D = camera;
    }
};

}  // namespace testing_support
