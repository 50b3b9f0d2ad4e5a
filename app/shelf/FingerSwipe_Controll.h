#pragma once

#include <string>

#include "app/content/ShelfHooks.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gestures/Gestures.h"
#include "engine/ui/Text.h"

// Hands the gesture layer's finger swipes to the shelf, by their larger direction, while
// its own flag is set (the layout sets it; it is off otherwise).
class FingerSwipe_Controll : public engine::Component {
public:
    engine::Ref<engine::Text> InfoText;
    std::string infoStr;
    ShelfHooks* objectManager = nullptr;
    bool isSwipe = false;

    bool IsSwipe() const { return isSwipe; }
    void SetIsSwipe(bool allowed) { isSwipe = allowed; }
    void OnFingerSwipe(const engine::Finger& finger);

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Gestures::ListenerId listener_ = 0;
};
