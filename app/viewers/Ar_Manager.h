#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/world/Camera.h"

// The 3D viewer's manager: the first poses of the two rigs that turn the model, the switch
// that lets the user turn and zoom, and the returns to the first pose (animated or at once).
class Ar_Manager : public engine::Component {
public:
    bool isUserControll = true;
    engine::Vec3 first_position_V{};
    engine::Quat first_rotation_V{0, 0, 0, 0};
    engine::Vec3 first_position_H{};
    engine::Quat first_rotation_H{0, 0, 0, 0};
    engine::Ref<engine::GameObject> camera_H;
    engine::Ref<engine::GameObject> camera_V;
    engine::Ref<engine::Camera> camera3D;
    engine::Ref<engine::GameObject> contents;
    bool reset_H = false, reset_V = false;
    bool init_H = false;
    bool init_V = false;

    bool IsUserControll() const { return isUserControll; }
    void IsUserControll(bool value) { isUserControll = value; }
    engine::Vec3 First_position_V() const { return first_position_V; }
    void First_position_V(engine::Vec3 value) { first_position_V = value; }
    engine::Quat First_rotation_V() const { return first_rotation_V; }
    void First_rotation_V(engine::Quat value) { first_rotation_V = value; }
    engine::Vec3 First_position_H() const { return first_position_H; }
    void First_position_H(engine::Vec3 value) { first_position_H = value; }
    engine::Quat First_rotation_H() const { return first_rotation_H; }
    void First_rotation_H(engine::Quat value) { first_rotation_H = value; }

    void ResetAR(std::function<void()> callBack = nullptr);
    void Test();
    void ResetCamera();

    // The manager of the viewer: on an object tagged "ObjectManager" (a screen may have more
    // than one such object; the one that carries a manager).
    static Ar_Manager* find(engine::Engine& engine);

protected:
    void start() override;

private:
    void turnBack(std::function<void()> whenBothDone, const char* doneLine);
    void placeRig(engine::GameObject* rig, engine::Vec3 position, engine::Quat rotation);
    engine::GameObject* model() const;
};
