#pragma once

#include "app/ui/SoundToggleSetting.h"
#include "engine/video/VideoTexturePlayer.h"

// The mute switch of a video screen: it also sets the video-texture player's own volume.
class SoundToggleSetting_Video : public SoundToggleSetting {
public:
    engine::Ref<engine::VideoTexturePlayer> m_srcVideo;

    void SoundBtnOnOff() override;
    bool GetIsOn() const { return isOn; }
};
