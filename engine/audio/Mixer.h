#pragma once

#include <vector>

#include "engine/audio/Forward.h"

namespace engine {

// Sums the playing outputs into interleaved stereo at the output's rate: each clip from
// its play position, resampled, at its volume (none when muted) and the listener's.
namespace Mixer {

void mix(const std::vector<AudioSource*>& sources, int frames, int rate, float listenerVolume, std::vector<float>& stereo);

}  // namespace Mixer

}  // namespace engine
