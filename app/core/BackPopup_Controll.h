#pragma once

#include "engine/core/Component.h"

// The quit popup's two buttons.
class BackPopup_Controll : public engine::Component {
public:
    void YesBtnFn();
    void NoBtnFn();
};
