#pragma once

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

// The screen's video player. Its own volume multiplies the listener's for the video's
// sound; playback itself comes with the video screens.
class VideoPlayer : public Component {
public:
    float volume() const { return volume_; }
    void setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

private:
    float volume_ = 1.0f;
};

}  // namespace engine
