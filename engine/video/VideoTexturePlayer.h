#pragma once

#include <functional>
#include <string>

#include "engine/video/VideoPlayback.h"

namespace engine {

// The video-texture player: plays a video file into a texture that a raw image shows, its
// sound through an audio output on the same object. It is given a "file://" address (or
// a plain path). Its events arrive on the main thread, in the frame after they happen:
// ready (it can play), first frame ready, error (two codes), end, and size change. With
// the loop flag set it starts over at its end instead of ending.
class VideoTexturePlayer : public VideoPlayback {
public:
    // The error codes, as a phone's media player gives them.
    static constexpr int kErrorUnknown = 1;
    static constexpr int kErrorIo = -1004;
    static constexpr int kErrorMalformed = -1007;

    std::function<void()> onReady, onFirstFrameReady, onEnd, onResize;
    std::function<void(int errorCode, int errorCodeExtra)> onError;
    bool loop = false;

    void Load(const std::string& address) { openAddress(address); }
    void Play() { startPlaying(); }
    void Pause() { pausePlaying(); }
    void Stop() { stopPlaying(); }
    // A share of the length, 0 to 1; 0 puts the video back to its start.
    void SetSeekBarValue(float share);

protected:
    bool loops() const override { return loop; }
    void happened(Happening what, const Failure& failure) override;
};

}  // namespace engine
