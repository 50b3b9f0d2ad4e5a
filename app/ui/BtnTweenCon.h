#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Switches a ready-made button animation (an object that carries it) on and off.
class BtnTweenCon : public engine::Component {
public:
    engine::Ref<engine::GameObject> btnAnim;
    engine::Ref<engine::GameObject> objMgr;

    void WadlePlay();
    void WadleStop();
};
