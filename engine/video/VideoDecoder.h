#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioStream.h"
#include "engine/core/VideoColour.h"
#include "engine/core/WorkerThread.h"

namespace engine {

// Reads a video file on a thread of its own: its pictures as YUV 4:2:0 planes, upright (the
// turn its stream's display matrix asks for is applied: a phone's portrait video is taller
// than wide), a few ahead in a pool made once, with how their samples stand for colours
// (the stream's matrix, range and transfer), and its sound as interleaved stereo floats at
// 44.1 kHz, all of it as it is decoded. The caller takes the picture due at its clock (normally the sound's
// play position). The sound is kept only around the play position (a few seconds behind
// it, some more ahead, the decoding waiting beyond that), so that its memory does not grow
// with the video's length. A file that cannot be opened (also one whose pictures are
// larger than the limits) gives no decoder and the reason; one that fails or ends early
// while decoding says so. Destroying it stops and joins the thread at once. Its sound
// plays as an audio stream.
class VideoDecoder : public AudioStream {
public:
    static constexpr int kSampleRate = 44100;

    struct Picture {
        int width = 0, height = 0;
        double time = 0;  // seconds from the start
        std::int64_t index = 0;
        // Planes of width, and half width, samples a row; a sample a byte, or two (16 bits,
        // the low byte first) as sampleBytes() says.
        std::vector<std::uint8_t> y, u, v;
    };

    // Decoding starts at `startAt` seconds: from the key picture before it, giving the
    // pictures from there on and the sound from about there (what comes before is silence).
    [[nodiscard]] static std::unique_ptr<VideoDecoder> open(const std::string& path, std::string& why, double startAt = 0);
    ~VideoDecoder() override;
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The pictures' size as they are shown, upright.
    int width() const { return width_; }
    int height() const { return height_; }
    // Quarter turns clockwise that make the stored pictures upright (0 to 3).
    int quarterTurns() const { return quarterTurns_; }
    const VideoColour& colour() const { return colour_; }
    // 2 when the stream is deeper than 8 bits and its colours go through light, else 1.
    int sampleBytes() const { return sampleBytes_; }
    // Why the file's sound is left out, when it has a sound track this app cannot play.
    const std::string& soundLeftOut() const { return soundLeftOut_; }
    // The file's length in seconds, or 0 when it does not say.
    double duration() const { return duration_; }
    double frameRate() const { return frameRate_; }
    bool hasSound() const { return hasSound_; }

    // Moves the latest picture whose time is at or before the clock into `into` (which
    // keeps its buffers), dropping the ones before it; false when none is due yet.
    bool takePicture(double clock, Picture& into);
    // Stereo frames of sound decoded so far, counted from the start of the file.
    std::int64_t soundFrames() const;
    // Stereo frames of sound held now, behind and ahead of the play position.
    std::int64_t keptSoundFrames() const;
    // Copies up to `frames` stereo frames from `from` (counted from the start of the file)
    // into `into`; returns how many. Frames before the first one kept are silence. Reading
    // moves the play position on, which lets the decoding go on.
    std::int64_t copySound(std::int64_t from, std::int64_t frames, float* into) const;
    int sampleRate() const override { return kSampleRate; }
    std::int64_t read(std::int64_t from, std::int64_t frames, float* stereo) const override { return copySound(from, frames, stereo); }
    bool complete() const override { return finished(); }

    // Every picture and all the sound have been decoded (or the decoding stopped on an error).
    bool finished() const { return finished_ || worker_.ended(); }
    // Finished, and every picture has been taken.
    bool drained() const;
    // The reason the decoding stopped before the end of the file, if it did.
    std::string failure() const;

private:
    struct Media;
    VideoDecoder(std::unique_ptr<Media> media, double startAt);
    void run();
    bool decodePacket(bool video);
    void keepPicture();
    void noteEarlyEnd();
    void keepSound();
    void notePlayed(std::int64_t frame) const;
    std::int64_t soundEnd() const { return soundOrigin_ + static_cast<std::int64_t>(sound_.size() / 2); }

    std::unique_ptr<Media> media_;
    int width_ = 0, height_ = 0;
    int quarterTurns_ = 0;
    int sampleBytes_ = 1;
    VideoColour colour_;
    std::string soundLeftOut_;
    double duration_ = 0, frameRate_ = 0;
    bool hasSound_ = false;

    // What follows is kept under the worker's lock, which its waits share.
    std::deque<Picture> ready_;   // decoded, in time order
    std::vector<Picture> spare_;  // buffers to decode into
    double startAt_ = 0;
    std::deque<float> sound_;
    std::int64_t soundOrigin_ = -1;    // the file's frame at which sound_ starts, -1 before any
    mutable std::int64_t played_ = 0;  // the furthest frame the caller has asked for
    std::string failure_;
    std::atomic<bool> finished_{false};
    // Last, so that the thread is stopped before anything it uses goes.
    mutable WorkerThread worker_;
};

}  // namespace engine
