#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Signal.h"
#include "engine/video/VideoPlayback.h"

namespace engine {

// The engine's video player. It plays the file at its address (a "file://" address or a
// plain path) once prepared: preparing opens the file and starts decoding; prepareCompleted
// follows in the next frame, or errorReceived with the reason. With playOnAwake it starts
// by itself when prepared. loopPointReached comes at each end of the file; with isLooping
// it goes on from the start, otherwise it stops there. Its sound is audio track 0, with a
// mute and a volume of its own under the listener's.
class VideoPlayer : public VideoPlayback {
public:
    enum class Source { VideoClip, Url };
    Source source = Source::VideoClip;
    bool playOnAwake = true;
    bool isLooping = false;

    Signal<VideoPlayer&> prepareCompleted;
    Signal<VideoPlayer&> loopPointReached;
    Signal<VideoPlayer&, const std::string&> errorReceived;

    const std::string& url() const { return url_; }
    // A new address: prepared at once when the player is enabled and its source is the address.
    void setUrl(const std::string& url);

    void prepare();
    bool isPrepared() const { return isOpen(); }
    // Prepares first when it has to.
    void play();
    void pause();
    void stop();
    // The index of the picture on show, from the start of the file; -1 before the first.
    std::int64_t frame() const { return frameIndex(); }
    void setTime(double seconds) { seekTo(seconds); }

    static constexpr std::uint16_t kSoundTrack = 0;
    std::uint16_t audioTrackCount() const;
    bool getDirectAudioMute(std::uint16_t track) const;
    void setDirectAudioMute(std::uint16_t track, bool mute);
    float getDirectAudioVolume(std::uint16_t track) const;
    void setDirectAudioVolume(std::uint16_t track, float volume);

protected:
    void onEnable() override;
    void onDisable() override;
    bool loops() const override { return isLooping; }
    void happened(Happening what, const Failure& failure) override;

private:
    bool knownTrack(std::uint16_t track) const;

    std::string url_;
    bool playWhenPrepared_ = false;
};

}  // namespace engine
