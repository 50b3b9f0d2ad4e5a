#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

// Plays a video file into a texture that a raw image shows, its sound through an audio
// output on the same object, the picture following the sound's clock. It is given a
// "file://" address (or a plain path). Its events arrive on the main thread, in the frame
// after they happen: ready (it can play), first frame ready, error (two codes), end, and
// size change. With the loop flag set it starts over at its end.
class VideoTexturePlayer : public Component {
public:
    // The error codes, as a phone's media player gives them.
    static constexpr int kErrorUnknown = 1;
    static constexpr int kErrorIo = -1004;
    static constexpr int kErrorMalformed = -1007;

    std::function<void()> onReady, onFirstFrameReady, onEnd, onResize;
    std::function<void(int errorCode, int errorCodeExtra)> onError;
    bool loop = false;

    void Load(const std::string& address);
    void Play();
    void Pause();
    void Stop();
    // A share of the length, 0 to 1; 0 puts the video back to its start.
    void SetSeekBarValue(float share);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    bool isPlaying() const { return playing_; }
    const std::string& path() const { return path_; }

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    enum class Event { Ready, FirstFrame, End, Resize, Error };
    bool open();
    void queue(Event event, int code = 0, int extra = 0);
    void deliver();
    double clock() const;
    void present();
    void finish();

    std::string path_;
    std::shared_ptr<VideoDecoder> decoder_;
    Ref<AudioSource> sound_;
    VideoDecoder::Picture picture_;
    std::shared_ptr<Texture> texture_ = std::make_shared<Texture>();
    struct Converter;
    std::shared_ptr<Converter> converter_;
    std::vector<std::pair<Event, std::pair<int, int>>> pending_;
    bool playing_ = false;
    bool paused_ = false;
    bool shownFirst_ = false;
    bool ended_ = false;
    double silentClock_ = 0;  // for a video without sound
    double lastShown_ = -1;
};

}  // namespace engine
