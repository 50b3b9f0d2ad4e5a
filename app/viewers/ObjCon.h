#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/world/Animator.h"

class BookTemplate_Manager;

// A costumed character: its scenario with its narration, then random idle animations every
// few seconds for as long as it lives (until told to stop), and a change of costume on asking.
// The animated model is the object's first child.
class ObjCon : public engine::Component {
public:
    engine::Ref<engine::Animator> myAnimator;
    std::array<std::string, 5> animNames{"idle_01", "idle_02", "idle_03", "scenario", "change"};
    std::array<std::string, 4> soundNames{"scenario_0", "scenario_1", "scenario_2", "scenario_3"};
    bool isStopIdle = false;
    int myNum = 0;
    BookTemplate_Manager* objMgr = nullptr;

    void ScenarioStart();
    void ChangeClothes();
    engine::Task PlayAnimator(std::string str, std::function<void()> action);
    void WaitSeq();
    engine::Task IdleLoop();

protected:
    void awake() override;
};
