#pragma once

#include "engine/audio/AudioSystem.h"

namespace engine {

// No sound card: every output moves on by the frame's length, so clips end on the frame
// they would end on with sound.
class SilentAudio : public AudioBackend {
public:
    void advance(const std::vector<AudioSource*>& sources, double seconds, float listenerVolume) override;
};

}  // namespace engine
