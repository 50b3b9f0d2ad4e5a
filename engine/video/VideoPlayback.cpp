/*
 * Runs one video on the main thread: opening a file makes a decoder and fits the texture to it,
 * and while playing, update moves the clock, swaps the picture due into the texture and looks for
 * the end. Starting, pausing, stopping and seeking steer this through playing_, paused_ and
 * rewind_. Happenings are queued with their frame's number and handed to the player by an update
 * in a later frame.
 */
#include "engine/video/VideoPlayback.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
std::string pathOf(const std::string& address) {
    const std::string scheme = "file://";
    return address.rfind(scheme, 0) == 0 ? address.substr(scheme.size()) : address;
}

// Indexed by the value of a Happening, so the names must keep that enum's order.
const char* traceState(int what) {
    static const char* kStates[] = {"ready", "first_frame", "loop", "end", "size", "error"};
    return kStates[what];
}
}  // namespace

void VideoPlayback::awake() {
    sound_ = getComponent<AudioSource>();
    if (!sound_) sound_ = &gameObject().addComponent<AudioSource>();
}

bool VideoPlayback::openAddress(const std::string& address) {
    path_ = pathOf(address);
    playing_ = paused_ = rewind_ = shownFirst_ = false;
    shownIndex_ = -1;
    // openAt queues the Error itself when it fails, and a Resize ahead of Opened, so the player
    // hears of a new size first. Loops and seeks call openAt directly and so give no Opened.
    if (!openAt(0)) return false;
    queue(Happening::Opened);
    return true;
}

bool VideoPlayback::openAt(double seconds) {
    // The sound source shares the decoder, so it has to let go first for reset() to drop the last
    // share and end the old thread.
    if (sound_) sound_->setStream(nullptr);
    decoder_.reset();
    std::string why;
    std::error_code error;
    bool there = std::filesystem::is_regular_file(path_, error);
    if (there) decoder_ = VideoDecoder::open(path_, why, seconds);
    else why = "there is no such file";
    silentClock_ = startClock_ = seconds;
    // Below the clock's lowest value, 0, so that a file which yields no pictures still reaches its
    // end.
    lastShown_ = -1;
    if (!decoder_) {
        engine().log().warning("video " + path_ + ": " + why);
        queue(Happening::Error, {!there, why});
        return false;
    }
    if (texture_->width != decoder_->width() || texture_->height != decoder_->height() ||
        texture_->format != Texture::Format::Yuv420 || texture_->sampleBytes != decoder_->sampleBytes()) {
        texture_->resize(decoder_->width(), decoder_->height(), Texture::Format::Yuv420, decoder_->sampleBytes());
        queue(Happening::Resize);
    }
    texture_->colour = decoder_->colour();
    if (!decoder_->soundLeftOut().empty())
        engine().log().writeUnlessRepeated("video sound " + path_, LogLevel::Warning,
                                           "video " + path_ + ": " + decoder_->soundLeftOut() + "; it plays without sound");
    // The decoder's sound track is an audio stream; the output shares the decoder.
    if (sound_ && decoder_->hasSound()) {
        sound_->setStream(decoder_);
        sound_->setTime(seconds);
    }
    return true;
}

void VideoPlayback::startPlaying() {
    if (playing_ || path_.empty()) return;
    // After a stop, an end or a failed open the file is opened anew from 0; after a seek rewind_
    // is false and the decoder at hand goes on from startClock_.
    if ((rewind_ || !decoder_) && !openAt(0)) return;
    rewind_ = false;
    playing_ = true;
    paused_ = false;
    if (sound_ && sound_->stream()) {
        bool resuming = sound_->isPaused();
        sound_->play();
        if (!resuming) sound_->setTime(startClock_);
    }
}

void VideoPlayback::pausePlaying() {
    if (!playing_) return;
    heldClock_ = clock();
    playing_ = false;
    paused_ = true;
    if (sound_) sound_->pause();
}

void VideoPlayback::stopPlaying() {
    playing_ = paused_ = false;
    rewind_ = true;
    // The decoder's thread is joined now, not when the player goes: a stopped video holds
    // nothing but its last picture.
    if (sound_) {
        sound_->stop();
        sound_->setStream(nullptr);
    }
    decoder_.reset();
}

void VideoPlayback::seekTo(double seconds) {
    if (path_.empty() || !decoder_) return;
    // length() needs the decoder that openAt replaces, so the limit comes first: 75 in a 60 s file
    // becomes 60. A length of 0 means unknown and sets no limit.
    if (length() > 0) seconds = std::min(seconds, length());
    bool wasPlaying = playing_;
    // Clearing rewind_ keeps startPlaying from reopening at 0. A paused video is left neither
    // playing nor paused, with time() giving the place sought.
    playing_ = paused_ = rewind_ = false;
    if (!openAt(std::max(0.0, seconds))) return;
    if (wasPlaying) startPlaying();
}

double VideoPlayback::time() const {
    if (!playing_ && !paused_) return rewind_ ? 0 : startClock_;
    // Held where the picture stopped, while the sound already sent out plays to its end.
    if (paused_) return heldClock_;
    return clock();
}

// Pictures are chosen by this clock. With 0.05 s still in the output, a sound at 2.00 gives 1.95;
// near the start the result is held at 0.
double VideoPlayback::clock() const {
    // The sound's position as heard: what the output still holds is not out yet.
    if (sound_ && sound_->stream()) return std::max(0.0, sound_->time() - engine().audio().outputLatency());
    return silentClock_;
}

float VideoPlayback::volume() const { return sound_ ? sound_->volume() : 0.0f; }

void VideoPlayback::setVolume(float volume) {
    if (sound_) sound_->setVolume(volume);
}

bool VideoPlayback::mute() const { return sound_ && sound_->mute(); }

void VideoPlayback::setMute(bool mute) {
    if (sound_) sound_->setMute(mute);
}

void VideoPlayback::update() {
    // Handlers called from here may start, stop or reopen the video, so its state is tested only
    // afterwards.
    deliver();
    // Pictures come from the decoder's thread, and what happened is told in the next frame.
    if (playing_ || !pending_.empty()) engine().requestFrame();
    if (!playing_ || !decoder_) return;
    if (!(sound_ && sound_->stream())) silentClock_ += engine().time().deltaTime();
    present();
    if (decoder_->drained() && clock() >= lastShown_) reachEnd();
}

void VideoPlayback::present() {
    if (!decoder_->takePicture(clock(), picture_)) return;
    // The planes change hands: the texture's old ones go back to the decoder's pool with
    // the next picture taken.
    std::swap(texture_->pixels, picture_.y);
    std::swap(texture_->u, picture_.u);
    std::swap(texture_->v, picture_.v);
    ++texture_->generation;
    lastShown_ = picture_.time;
    shownIndex_ = picture_.index;
    if (!shownFirst_) {
        shownFirst_ = true;
        queue(Happening::FirstFrame);
    }
}

// A failure is looked at before looping, so a broken file is not reopened over and over. When the
// video ends the decoder is kept, unlike after a stop, so length() and seekTo still work.
void VideoPlayback::reachEnd() {
    std::string failed = decoder_->failure();
    if (!failed.empty()) {
        engine().log().warning("video " + path_ + ": " + failed);
        playing_ = false;
        rewind_ = true;
        if (sound_) sound_->stop();
        return queue(Happening::Error, {false, failed});
    }
    if (loops()) {
        // startPlaying returns at once while playing_ is set, so it is cleared first. If reopening
        // fails, openAt has queued an Error and no LoopPoint follows.
        playing_ = false;
        if (openAt(0)) {
            startPlaying();
            queue(Happening::LoopPoint);
        }
        return;
    }
    playing_ = false;
    rewind_ = true;
    if (sound_) sound_->stop();
    queue(Happening::End);
}

void VideoPlayback::queue(Happening what) { queue(what, Failure{}); }

void VideoPlayback::queue(Happening what, Failure failure) {
    pending_.push_back({what, std::move(failure), engine().time().frameCount()});
}

void VideoPlayback::deliver() {
    // Only what happened before this frame: a load made earlier in this frame is answered
    // in the next one, whichever object's turn came first.
    std::uint64_t now = engine().time().frameCount();
    std::vector<Pending> due;
    // Due entries are moved out before the first is told, because a handler may queue more and so
    // change pending_. One queued in frame 7 stays through frame 7 and is told in frame 8.
    std::erase_if(pending_, [&](Pending& p) {
        if (p.frame >= now) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (const auto& p : due) {
        if (p.what != Happening::Resize)
            engine().trace().emit("video", {{"state", traceState(static_cast<int>(p.what))}, {"file", path_}});
        happened(p.what, p.failure);
    }
}

void VideoPlayback::onDestroy() {
    if (sound_) sound_->setStream(nullptr);
    decoder_.reset();
}

}  // namespace engine
