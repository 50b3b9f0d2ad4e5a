/*
 * Steers one audio output and measures its progress in samples. Update copies the settings to the
 * output each frame and, when an unlooped sound reaches its end, calls Finish, which resumes the
 * sounds it interrupted, runs the callback and destroys the output. The object can then be played
 * again, because setPlaying has it registered for a new output.
 */
#include "app/audio/Sound.h"

#include "engine/core/Engine.h"

float Sound::progress() const {
    // A clip without frames would divide by zero. Otherwise 22050 of 44100 frames gives 0.5.
    if (!source || !clip || clip->frames() == 0) return 0.0f;
    return static_cast<float>(source->timeSamples()) / static_cast<float>(clip->frames());
}

void Sound::setPlaying(bool play) {
    if (play) {
        if (audioManager) audioManager->RegisterSound(shared_from_this());
        PlayOrPause(true, interrupts);
    } else {
        PlayOrPause(false, interrupts);
    }
}

void Sound::setMute(bool mute) {
    if (source) source->setMute(mute);
}

void Sound::stop() {
    if (source && source->isPlaying()) source->stop();
}

void Sound::Reset() {
    if (source) source->setTime(0);
}

void Sound::PlayOrPause(bool play, bool pauseOthers) {
    if (pauseOthers) {
        if (play) {
            // Only sounds playing at this moment are listed, so one that was already paused is not
            // resumed later.
            interruptedSounds.clear();
            if (audioManager)
                for (const auto& other : audioManager->registeredSounds())
                    if (other.get() != this && other->playing()) interruptedSounds.push_back(other);
        }
        auto paused = interruptedSounds;
        // The flag is inverted: starting this sound pauses the others, pausing it resumes them.
        // Passing false keeps the call from spreading to sounds they interrupted themselves.
        for (const auto& other : paused) other->PlayOrPause(!play, false);
    }
    if (!source) return;
    if (play && !source->isPlaying()) {
        if (source->isPaused()) source->unPause();
        else source->play();
    } else {
        source->pause();
    }
}

void Sound::Finish() {
    PlayOrPause(false, true);
    // Kept alive while its callback runs, whoever else lets go of it there.
    auto self = shared_from_this();
    if (callback) callback(*this);
    // Read again here, because the callback may already have destroyed the output.
    if (auto* output = source.get()) output->engine().destroy(*output);
    source.reset();
}

void Sound::Update() {
    if (source) {
        source->setLoop(loop);
        source->setVolume(volume);
    }
    if (!loop && progress() >= 1.0f) Finish();
}
