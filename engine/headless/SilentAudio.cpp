/*
 * Passes the frame's seconds to each source in list order; the listener volume has no effect.
 */
#include "engine/headless/SilentAudio.h"

#include "engine/audio/AudioSource.h"

namespace engine {

void SilentAudio::advance(const std::vector<AudioSource*>& sources, double seconds, float /*listenerVolume*/) {
    for (AudioSource* source : sources) source->advance(seconds);
}

}  // namespace engine
