/*
 * Plays the app's sound by pushing it: each advance mixes the step's length of sound into one
 * reused buffer and queues it at the device, with no audio callback. Opening tries the device with
 * the error stream silenced and gives null on failure, and the destructor gives back the device
 * and the audio subsystem. The fraction kept in carry_ links one step to the next, so rounding to
 * whole output frames does not add up to drift.
 */
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Sound queued further ahead than this is dropped, so a stall never leaves sound lagging
// behind the picture.
constexpr double kMaxQueuedSeconds = 0.15;

// While the sound library looks for a device, its back-ends (ALSA above all) write their
// own errors straight to the error stream; the app says the outcome itself, in one line.
class QuietErrorStream {
public:
    // The flush sends out what was written before the silence. The descriptor itself is
    // redirected, as libraries may write past stdio, and only when a copy exists to restore it
    // from.
    QuietErrorStream() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietErrorStream() {
        // Text still buffered goes to /dev/null before the real stream returns.
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietErrorStream(const QuietErrorStream&) = delete;
    QuietErrorStream& operator=(const QuietErrorStream&) = delete;

private:
    int saved_ = -1;
};

SDL_AudioDeviceID openDevice(std::string& error, int& deviceFrames) {
    QuietErrorStream quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = SdlAudio::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to the wanted format itself, so the mix can always be
    // stereo floats at kRate.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    deviceFrames = have.samples;
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(Log& log) {
    std::string error;
    int deviceFrames = 0;
    SDL_AudioDeviceID device = openDevice(error, deviceFrames);
    if (device == 0) {
        log.warning("no sound card: the app runs silent (" + error + ")");
        return nullptr;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudio>(new SdlAudio(device, deviceFrames));
}

SdlAudio::~SdlAudio() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlAudio::advance(const std::vector<AudioSource*>& sources, double seconds, float listenerVolume) {
    // A step of 1/144 s is 306.25 output frames: 306 are mixed and 0.25 is carried, so every
    // fourth step mixes 307.
    double exact = seconds * kRate + carry_;
    auto frames = static_cast<int>(std::floor(exact));
    carry_ = exact - frames;
    if (frames > 0) {
        Mixer::mix(sources, frames, kRate, listenerVolume, buffer_);
        auto bytesPerSecond = static_cast<double>(kRate * 2 * sizeof(float));
        // A second is 44100 * 2 * 4 = 352800 bytes, so the limit is 52920 bytes.
        if (SDL_GetQueuedAudioSize(device_) > kMaxQueuedSeconds * bytesPerSecond) SDL_ClearQueuedAudio(device_);
        SDL_QueueAudio(device_, buffer_.data(), static_cast<std::uint32_t>(buffer_.size() * sizeof(float)));
    }
    // Positions move after mixing, so the mix starts where the step starts.
    for (AudioSource* source : sources) source->advance(seconds);
}

double SdlAudio::outputLatency() const {
    auto bytesPerSecond = static_cast<double>(kRate * 2 * sizeof(float));
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / bytesPerSecond + static_cast<double>(deviceFrames_) / kRate;
}

}  // namespace engine
