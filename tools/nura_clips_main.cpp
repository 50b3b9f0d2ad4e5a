// nura-clips OUT_DIR: writes the app's built-in clips as WAV files. Every sound is made
// here from sine tones, sweeps and a little noise, so the app ships no outside media.
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFile.h"
#include "tools/CommandLine.h"

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

struct Tone {
    float start;   // seconds
    float length;  // seconds
    float fromHz;
    float toHz;      // a sweep when it differs from fromHz
    float loudness;  // 0..1
};

// A soft attack and a smooth decay, so that no tone clicks at its ends.
float envelope(float t, float length) {
    float attack = std::min(0.008f, length / 4);
    if (t < attack) return t / attack;
    float rest = (t - attack) / (length - attack);
    return std::pow(1.0f - rest, 2.0f);
}

std::vector<float> render(float seconds, const std::vector<Tone>& tones, float noise = 0) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    for (const Tone& tone : tones) {
        float phase = 0;
        auto first = static_cast<std::size_t>(tone.start * kRate);
        auto count = static_cast<std::size_t>(tone.length * kRate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            float hz = tone.fromHz + (tone.toHz - tone.fromHz) * (t / tone.length);
            phase += kTwoPi * hz / kRate;
            // A touch of the octave above makes the tone rounder than a bare sine.
            float wave = std::sin(phase) + 0.25f * std::sin(2 * phase);
            out[first + i] += tone.loudness * envelope(t, tone.length) * wave * 0.6f;
        }
    }
    if (noise > 0) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-1, 1);
        float smooth = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            smooth += 0.15f * (spread(random) - smooth);
            out[i] += noise * smooth * std::sin(std::numbers::pi_v<float> * t / seconds);
        }
    }
    for (float& s : out) s = std::tanh(s);
    return out;
}

// A gentle looping tune on a pentatonic scale: eight bars, eight notes a bar.
std::vector<float> backgroundMusic() {
    const float notes[] = {523.25f, 587.33f, 659.25f, 783.99f, 880.00f};
    const int melody[] = {0, 2, 4, 3, 2, 1, 0, 2, 1, 3, 4, 2, 3, 1, 0, 1, 2, 4, 3, 4, 2, 3, 1, 2, 0, 2, 3, 1, 2, 1, 0, 0};
    std::vector<Tone> tones;
    float beat = 0.25f;
    for (int bar = 0; bar < 2; ++bar)
        for (int i = 0; i < 32; ++i) {
            float at = (bar * 32 + i) * beat;
            tones.push_back({at, beat * 1.8f, notes[melody[i]], notes[melody[i]], 0.35f});
            if (i % 4 == 0) tones.push_back({at, beat * 3.5f, notes[melody[i]] / 2, notes[melody[i]] / 2, 0.2f});
        }
    return render(64 * beat, tones);
}

struct Clip {
    const char* name;
    std::function<std::vector<float>()> make;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "nura-clips OUT_DIR";
    if (auto done = CommandLine::screen(argc, argv, usage)) return *done;
    if (argc != 2) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    const std::vector<Clip> clips = {
        {"BtnSnd",
         [] {
             return render(0.09f, {{0, 0.08f, 1320, 1180, 0.8f}});
         }},
        {"btn",
         [] {
             return render(0.11f, {{0, 0.1f, 880, 820, 0.8f}});
         }},
        {"Main_BGM", backgroundMusic},
        {"Swipe3",
         [] {
             return render(0.3f, {{0, 0.28f, 300, 700, 0.25f}}, 0.6f);
         }},
        {"CameraBtn",
         [] {
             return render(0.2f, {{0, 0.09f, 660, 660, 0.7f}, {0.08f, 0.11f, 990, 990, 0.7f}});
         }},
        {"CameraGage",
         [] {
             return render(0.34f, {{0, 0.1f, 523, 523, 0.6f}, {0.1f, 0.1f, 659, 659, 0.6f}, {0.2f, 0.13f, 784, 784, 0.6f}});
         }},
        {"sub1_recycle",
         [] {
             return render(0.36f, {{0, 0.12f, 784, 784, 0.6f}, {0.12f, 0.12f, 587, 587, 0.6f}, {0.24f, 0.12f, 392, 392, 0.6f}});
         }},
        {"CameraZoomIn",
         [] {
             return render(0.42f, {{0, 0.4f, 400, 1600, 0.5f}}, 0.15f);
         }},
        {"Gage_Down",
         [] {
             return render(0.26f, {{0, 0.25f, 900, 450, 0.6f}});
         }},
        {"Gage_Up",
         [] {
             return render(0.26f, {{0, 0.25f, 450, 900, 0.6f}});
         }},
        {"Select",
         [] {
             return render(
                 0.45f,
                 {{0, 0.44f, 523.25f, 523.25f, 0.45f}, {0.03f, 0.41f, 659.25f, 659.25f, 0.4f}, {0.06f, 0.38f, 783.99f, 783.99f, 0.4f}});
         }},
        // A page is found: two bright notes up, short enough to end before the move.
        {"FoundSnd",
         [] {
             return render(0.38f, {{0, 0.14f, 784, 784, 0.6f}, {0.1f, 0.26f, 1175, 1175, 0.6f}, {0.1f, 0.26f, 1568, 1568, 0.2f}});
         }},
        {"FailEffect",
         [] {
             return render(0.42f, {{0, 0.2f, 220, 180, 0.7f}, {0.2f, 0.2f, 180, 140, 0.7f}});
         }},
        // The title art's hello: a bright climb up the scale and a chord to rest on.
        {"TitleSnd",
         [] {
             return render(1.3f, {{0, 0.16f, 523.25f, 523.25f, 0.5f},
                                  {0.12f, 0.16f, 659.25f, 659.25f, 0.5f},
                                  {0.24f, 0.16f, 783.99f, 783.99f, 0.5f},
                                  {0.36f, 0.9f, 1046.5f, 1046.5f, 0.45f},
                                  {0.36f, 0.9f, 659.25f, 659.25f, 0.3f},
                                  {0.36f, 0.9f, 783.99f, 783.99f, 0.3f}});
         }},
        // The content's little friend jumps: a springy bounce.
        {"FriendSnd",
         [] {
             return render(0.4f, {{0, 0.18f, 300, 900, 0.6f}, {0.16f, 0.22f, 900, 500, 0.5f}});
         }},
        // A tap on a character that is busy telling its story: a soft knock, not a failure.
        {"WaitSnd",
         [] {
             return render(0.16f, {{0, 0.07f, 700, 640, 0.45f}, {0.07f, 0.08f, 560, 520, 0.35f}});
         }},
        // A character spins into its other hat.
        {"ChangeSnd",
         [] {
             return render(0.5f, {{0, 0.48f, 500, 1400, 0.4f}, {0.05f, 0.4f, 750, 2000, 0.2f}}, 0.2f);
         }},
    };
    for (const auto& clip : clips) {
        engine::AudioClip audio(clip.name, kRate, 1, clip.make());
        std::string path = std::string(argv[1]) + "/" + clip.name + ".wav";
        if (!engine::WavFile::write(path, audio)) {
            std::cerr << "nura-clips: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
