#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/world/Animator.h"

class BookTemplate_Manager;

// Passes an animation event of its character on to the scene's manager: the animator of
// the same object raises "ActivateEff" at its moment in a state.
class AnimationEvents : public engine::Component {
public:
    BookTemplate_Manager* objMgr = nullptr;

    void ActivateEff();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    engine::Ref<engine::Animator> animator_;
    engine::Signal<const std::string&>::Id subscription_ = 0;
};
