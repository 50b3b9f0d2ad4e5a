#pragma once

#include <memory>
#include <vector>

#include "engine/audio/Forward.h"
#include "engine/core/Forward.h"

namespace engine {

// Where sound goes: the mixer of a sound card, or nothing at all.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Called once a frame with the frame's length: move the outputs on by it (and play them).
    virtual void advance(const std::vector<AudioSource*>& sources, double seconds, float listenerVolume) = 0;
    // Seconds from a sample's mixing to its being heard: the sound queued ahead of the
    // speaker. A picture that goes with the sound is shown that much later.
    virtual double outputLatency() const { return 0; }
    // Whether what plays is mixed frame by frame, so that every frame is needed while it plays.
    virtual bool mixesEachFrame() const { return false; }
};

// Every audio output of the running app and the global listener volume, which scales all of
// them (this is how mute reaches every sound).
class AudioSystem {
public:
    AudioSystem(std::unique_ptr<AudioBackend> backend, Trace& trace)
        : backend_(std::move(backend)), trace_(trace) {}

    void setBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float volume);

    const std::vector<AudioSource*>& sources() const { return sources_; }
    // Whether the coming frames are needed for the sound: to mix what plays on a back-end
    // that mixes frame by frame, or to reach the end of a clip that does not loop, which
    // somebody may wait for.
    bool needsFrames() const;
    void add(AudioSource& source);
    void remove(AudioSource& source);
    void advance(double seconds);
    double outputLatency() const { return backend_ ? backend_->outputLatency() : 0; }

private:
    std::unique_ptr<AudioBackend> backend_;
    Trace& trace_;
    std::vector<AudioSource*> sources_;
    float listenerVolume_ = 1.0f;
};

}  // namespace engine
