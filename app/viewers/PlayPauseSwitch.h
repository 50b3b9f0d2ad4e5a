#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoPlayback.h"

// The video screens' one button for pause and play: the pause button shows while the video
// plays, the play button (in the same place) while it is paused, stopped or not started, so
// the button always shows what a press will do.
class PlayPauseSwitch : public engine::Component {
public:
    engine::Ref<engine::VideoPlayback> player;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> playButton;

protected:
    // After the frame's taps and the player's own step: the button a press changed shows in
    // that frame.
    void lateUpdate() override;

private:
    void show(bool playing);
};
