#include "engine/sdl/SdlAudio.h"

#include <SDL.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Sound queued further ahead than this is dropped, so a stall never leaves sound lagging
// behind the picture.
constexpr double kMaxQueuedSeconds = 0.15;
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("no sound: ") + SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        log.warning(std::string("no sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudio>(new SdlAudio(device));
}

SdlAudio::~SdlAudio() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlAudio::advance(const std::vector<AudioSource*>& sources, double seconds, float listenerVolume) {
    double exact = seconds * kRate + carry_;
    auto frames = static_cast<int>(std::floor(exact));
    carry_ = exact - frames;
    if (frames > 0) {
        Mixer::mix(sources, frames, kRate, listenerVolume, buffer_);
        auto bytesPerSecond = static_cast<double>(kRate * 2 * sizeof(float));
        if (SDL_GetQueuedAudioSize(device_) > kMaxQueuedSeconds * bytesPerSecond) SDL_ClearQueuedAudio(device_);
        SDL_QueueAudio(device_, buffer_.data(), static_cast<std::uint32_t>(buffer_.size() * sizeof(float)));
    }
    for (AudioSource* source : sources) source->advance(seconds);
}

}  // namespace engine
