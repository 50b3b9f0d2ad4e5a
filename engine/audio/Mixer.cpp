/*
 * Adds up what the outputs play into one stereo buffer. For each output, mix() works out a gain
 * and passes its stream or clip and its one-shots to helpers that resample and add to what is
 * already there. Play positions are only read here; moving them on is left to
 * AudioSource::advance(). The output rate must be above zero, as the resampling steps divide by
 * it.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"

namespace engine::Mixer {

namespace {

// The clip's sample (both channels of a stereo clip, the one channel twice otherwise) at a
// fractional position, by linear interpolation.
void sampleAt(const AudioClip& clip, double position, bool loop, float& left, float& right) {
    long long frames = clip.frames();
    auto at = static_cast<long long>(std::floor(position));
    double part = position - static_cast<double>(at);
    auto frameValue = [&](long long f, int channel) -> float {
        // Wraps both ends, so that in a loop of 100 frames the neighbour of frame 99 is frame 0
        // and the seam is interpolated too.
        if (loop) f = ((f % frames) + frames) % frames;
        // Past the end of a clip that does not loop, the last sample blends into silence.
        if (f < 0 || f >= frames) return 0.0f;
        int c = std::min(channel, clip.channels() - 1);
        return clip.samples()[static_cast<std::size_t>(f * clip.channels() + c)];
    };
    for (int channel = 0; channel < 2; ++channel) {
        float a = frameValue(at, channel);
        float b = frameValue(at + 1, channel);
        (channel == 0 ? left : right) = static_cast<float>(a + (b - a) * part);
    }
}

void addClip(const AudioClip& clip, double start, bool loop, float gain, int frames, int rate, std::vector<float>& out) {
    // An empty clip has to stop here: wrapping its positions in a loop would divide by zero.
    if (gain == 0 || clip.frames() == 0) return;
    // Clip frames per output frame: a 22050 Hz clip at 44100 Hz steps by 0.5, so output frame 3
    // reads halfway between clip frames 1 and 2.
    double step = static_cast<double>(clip.sampleRate()) / rate;
    for (int i = 0; i < frames; ++i) {
        double position = start + i * step;
        if (!loop && position >= static_cast<double>(clip.frames())) break;
        float left = 0, right = 0;
        sampleAt(clip, position, loop, left, right);
        out[static_cast<std::size_t>(2 * i)] += left * gain;
        out[static_cast<std::size_t>(2 * i + 1)] += right * gain;
    }
}

// A stream's frames from its position on, resampled to the output rate by the nearest
// earlier frame pair.
void addStream(const AudioStream& stream, long long start, float gain, int frames, int rate, std::vector<float>& out,
               std::vector<float>& scratch) {
    if (gain == 0 || stream.sampleRate() <= 0) return;
    double step = static_cast<double>(stream.sampleRate()) / rate;
    // The two extra frames leave room for the right-hand neighbour of the last position: 1024
    // frames from 48000 to 44100 Hz span 1114.6, so 1117 are read.
    auto needed = static_cast<std::int64_t>(std::ceil(frames * step)) + 2;
    scratch.assign(static_cast<std::size_t>(needed) * 2, 0.0f);
    std::int64_t got = stream.read(start, needed, scratch.data());
    for (int i = 0; i < frames; ++i) {
        double position = i * step;
        auto at = static_cast<std::int64_t>(position);
        // Without both frames of a pair there is nothing to interpolate; the rest of the output
        // gets nothing from this stream.
        if (at + 1 >= got) break;
        double part = position - static_cast<double>(at);
        for (int channel = 0; channel < 2; ++channel) {
            float a = scratch[static_cast<std::size_t>(at * 2 + channel)], b = scratch[static_cast<std::size_t>((at + 1) * 2 + channel)];
            out[static_cast<std::size_t>(2 * i + channel)] += static_cast<float>(a + (b - a) * part) * gain;
        }
    }
}

}  // namespace

void mix(const std::vector<AudioSource*>& sources, int frames, int rate, float listenerVolume, std::vector<float>& stereo) {
    stereo.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    std::vector<float> scratch;
    for (const AudioSource* source : sources) {
        float gain = source->mute() ? 0.0f : source->volume() * listenerVolume;
        if (source->isPlaying() && source->stream())
            addStream(*source->stream(), source->timeSamples(), gain, frames, rate, stereo, scratch);
        if (source->isPlaying() && source->clip())
            addClip(*source->clip(), static_cast<double>(source->timeSamples()), source->loop(), gain, frames, rate, stereo);
        for (const auto& shot : source->oneShots())
            addClip(*shot.clip, static_cast<double>(shot.position), false, gain * shot.volume, frames, rate, stereo);
    }
    // Limited once, after the sum, so that opposite signals can cancel first: 0.8 + 0.7 - 0.6
    // gives 0.9, while limiting on the way would give 0.4.
    for (float& s : stereo) s = std::clamp(s, -1.0f, 1.0f);
}

}  // namespace engine::Mixer
