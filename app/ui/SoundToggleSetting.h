#pragma once

#include <string>

#include "app/audio/AudioList.h"
#include "engine/core/Component.h"

// The mute switch of a screen: two buttons, one shown while sound is on, one while it is
// off; a press flips the stored mute setting.
class SoundToggleSetting : public engine::Component {
public:
    engine::Ref<engine::GameObject> muteBtn_On;
    engine::Ref<engine::GameObject> muteBtn_Off;
    std::string btnSound;
    engine::Ref<AudioList> audioList;
    bool isOn = true;

    virtual void SoundBtnOnOff();
    void SoundToggleChangedHandler();

protected:
    void start() override;
};
