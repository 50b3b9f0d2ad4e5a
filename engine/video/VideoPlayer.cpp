/*
 * Adds preparing to the shared playback: setting an address, enabling the player or calling play()
 * can lead to prepare(), which opens the file. playWhenPrepared_ keeps the wish to play until the
 * Opened happening arrives, where prepareCompleted goes out before playback starts. Disabling
 * stops the video and closes its file, so enabling has to open it again.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void VideoPlayer::setUrl(const std::string& url) {
    url_ = url;
    if (source == Source::Url && isActiveAndEnabled()) prepare();
}

void VideoPlayer::prepare() {
    if (source != Source::Url || url_.empty()) {
        // Emitted within this call, while a file that fails to open is reported by an update in a
        // later frame.
        errorReceived.emit(*this, "no address to play");
        return;
    }
    playWhenPrepared_ = playWhenPrepared_ || playOnAwake;
    if (!openAddress(url_)) playWhenPrepared_ = false;
}

void VideoPlayer::play() {
    if (!isPrepared()) {
        playWhenPrepared_ = true;
        prepare();
        // Opening is done within prepare(), so a file that opens starts playing in this same call.
        if (!isPrepared()) return;
    }
    startPlaying();
}

void VideoPlayer::pause() { pausePlaying(); }

void VideoPlayer::stop() {
    playWhenPrepared_ = false;
    stopPlaying();
}

std::uint16_t VideoPlayer::audioTrackCount() const { return isPrepared() ? 1 : 0; }

bool VideoPlayer::knownTrack(std::uint16_t track) const {
    if (track == kSoundTrack) return true;
    engine().log().warning("video player: no sound track " + std::to_string(track));
    return false;
}

bool VideoPlayer::getDirectAudioMute(std::uint16_t track) const { return knownTrack(track) && mute(); }

void VideoPlayer::setDirectAudioMute(std::uint16_t track, bool muted) {
    if (knownTrack(track)) setMute(muted);
}

float VideoPlayer::getDirectAudioVolume(std::uint16_t track) const { return knownTrack(track) ? volume() : 0.0f; }

void VideoPlayer::setDirectAudioVolume(std::uint16_t track, float level) {
    if (knownTrack(track)) setVolume(level);
}

void VideoPlayer::onEnable() {
    if (source == Source::Url && !url_.empty() && !isPrepared()) prepare();
}

void VideoPlayer::onDisable() { stop(); }

void VideoPlayer::happened(Happening what, const Failure& failure) {
    switch (what) {
        case Happening::Opened:
            prepareCompleted.emit(*this);
            // Handlers of prepareCompleted have just run and may have stopped the video, so both
            // are tested after it.
            if (playWhenPrepared_ && isPrepared()) {
                playWhenPrepared_ = false;
                startPlaying();
            }
            break;
        case Happening::LoopPoint:
        case Happening::End: loopPointReached.emit(*this); break;
        case Happening::Error: errorReceived.emit(*this, failure.why); break;
        case Happening::FirstFrame:
        case Happening::Resize: break;
    }
}

}  // namespace engine
