#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

// What the video players share. A file is read by a VideoDecoder on its own thread; its
// pictures are shown at their times in a texture of YUV planes (swapped in from the
// decoder's pool, never copied or allocated per frame), its sound plays through an audio
// output on the same object, and the picture follows the sound's clock (the frame clock
// when the file has no sound). What happens is handed to the player in the frame after it
// happens, on the main thread, and traced.
class VideoPlayback : public Component {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    // The file, without the "file://" of its address.
    const std::string& path() const { return path_; }
    // The play position in seconds.
    double time() const;
    // The length of the file in seconds, 0 when nothing is open or the file does not say.
    double length() const { return decoder_ ? decoder_->duration() : 0; }
    // The index of the picture on show, counted from the start of the file; -1 before one.
    std::int64_t frameIndex() const { return shownIndex_; }
    // The whole file has been decoded: what is left to show waits in memory.
    bool decodedToTheEnd() const { return decoder_ && decoder_->finished(); }

    // The sound's own volume (0 to 1) and mute, under the listener's.
    float volume() const;
    void setVolume(float volume);
    bool mute() const;
    void setMute(bool mute);

protected:
    enum class Happening { Opened, FirstFrame, LoopPoint, End, Resize, Error };
    struct Failure {
        bool cannotOpen = false;  // no file there, or not one that opens
        std::string why;
    };

    // Opens the file of "file://" and a path, or of a plain path; Opened or Error follow,
    // and Resize when the picture's size is new.
    bool openAddress(const std::string& address);
    bool isOpen() const { return decoder_ != nullptr; }
    void startPlaying();
    void pausePlaying();
    // Stops and lets go of the file; the next start opens it again, from the beginning.
    void stopPlaying();
    void seekTo(double seconds);
    // At the end of the file: start over (LoopPoint) instead of stopping (End).
    virtual bool loops() const = 0;
    virtual void happened(Happening what, const Failure& failure) = 0;

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    bool openAt(double seconds);
    void queue(Happening what);
    void queue(Happening what, Failure failure);
    void deliver();
    void present();
    void reachEnd();
    double clock() const;

    std::string path_;
    std::shared_ptr<VideoDecoder> decoder_;
    Ref<AudioSource> sound_;
    VideoDecoder::Picture picture_;
    std::shared_ptr<Texture> texture_ = std::make_shared<Texture>();
    struct Pending {
        Happening what;
        Failure failure;
        std::uint64_t frame;
    };
    std::vector<Pending> pending_;
    bool playing_ = false;
    bool paused_ = false;
    bool rewind_ = false;  // stopped or ended: the next start reopens at the beginning
    bool shownFirst_ = false;
    double startClock_ = 0;   // where the sound starts when it is next played from a stop
    double silentClock_ = 0;  // for a file without sound
    double heldClock_ = 0;    // the position at the pause
    double lastShown_ = -1;
    std::int64_t shownIndex_ = -1;
};

}  // namespace engine
