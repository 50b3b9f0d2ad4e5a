#pragma once

#include "engine/core/Component.h"

class BookTemplate_Manager;

// Passes an animation event of its character on to the scene's manager.
class AnimationEvents : public engine::Component {
public:
    BookTemplate_Manager* objMgr = nullptr;

    void ActivateEff();

protected:
    void awake() override;
};
