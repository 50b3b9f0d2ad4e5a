#pragma once

#include <vector>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"
#include "engine/core/Component.h"

namespace engine {

// An audio output on an object: plays one clip (looping or not) and any number of one-shot
// clips over it. The audio back-end moves the play positions on; a clip that is not looping
// stops at its end with its position there.
class AudioSource : public Component {
public:
    const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr clip);
    // A stream plays in place of a clip, from its start, until stopped; it has no end of
    // its own, so it neither loops nor stops by itself.
    const std::shared_ptr<const AudioStream>& stream() const { return stream_; }
    void setStream(std::shared_ptr<const AudioStream> stream);

    void play();
    void pause();
    void unPause();
    void stop();
    // Plays a clip once over whatever this output plays, at a volume of its own.
    void playOneShot(AudioClipPtr clip, float volume = 1.0f);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }

    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }

    // Play position of the clip, in samples per channel and in seconds.
    long long timeSamples() const { return position_; }
    void setTimeSamples(long long position);
    double time() const;
    void setTime(double seconds);

    struct OneShot {
        AudioClipPtr clip;
        float volume;
        long long position;
    };
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    // Moves the play positions on by this many seconds; used by the audio back-ends.
    void advance(double seconds);

protected:
    void awake() override;
    void onDestroy() override;

private:
    int rate() const;

    AudioClipPtr clip_;
    std::shared_ptr<const AudioStream> stream_;
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1.0f;
    long long position_ = 0;
    double fraction_ = 0;  // the part of a sample the last step left over
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
