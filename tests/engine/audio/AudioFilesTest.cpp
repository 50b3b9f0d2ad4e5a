/*
 * Checks the WAV and Ogg Vorbis readers and writers on sounds computed here, then the folder
 * loader that takes in both kinds. A clip is written or encoded, read back and compared with what
 * went in. WAV samples are compared one against one, while Vorbis, which is lossy, is judged by
 * length and peak. The cases of damaged input start from a valid WAV file whose bytes are cut
 * short or overwritten, so each differs from a good file in one respect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "engine/storage/Resources.h"
#include "tests/support/EngineRig.h"

using engine::AudioClip;
using testing_support::TempDir;

namespace {

// The amplitude of 0.5 is the peak that the Ogg tests look for after decoding.
std::vector<float> sine(int frames, int rate, float hz) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * hz * i / rate);
    return s;
}

// Mono samples as an Ogg Vorbis file, for a real file to decode.
std::vector<unsigned char> encodeOgg(const std::vector<float>& samples, int rate) {
    // A failed encoding is noted with EXPECT, as ASSERT cannot be used in a function that returns
    // a value; the caller then gets an empty vector.
    std::string error;
    auto bytes = engine::OggFile::encode(AudioClip("tone", rate, 1, samples), 0.4f, error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

}  // namespace

TEST(WavFile, WrittenClipsReadBackWithTheirRateChannelsAndLength) {
    TempDir dir;
    AudioClip clip("tone", 22050, 1, sine(2205, 22050, 440));
    ASSERT_TRUE(engine::WavFile::write(dir.path() + "/tone.wav", clip));
    std::string error;
    auto back = engine::WavFile::read(dir.path() + "/tone.wav", "tone", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->sampleRate(), 22050);
    EXPECT_EQ(back->channels(), 1);
    EXPECT_EQ(back->frames(), 2205);
    EXPECT_NEAR(back->length(), 0.1, 1e-9);
    // Every 97th sample is compared, 23 of the 2205, with a little room for rounding in the stored
    // form.
    for (std::size_t i = 0; i < 2205; i += 97) EXPECT_NEAR(back->samples()[i], clip.samples()[i], 1e-4f);
}

TEST(WavFile, DamagedFilesAreRefusedWithAReason) {
    std::vector<unsigned char> good;
    {
        TempDir dir;
        // 64 samples in two channels make 32 frames, the count expected from the file with the
        // overstated size below.
        engine::WavFile::write(dir.path() + "/a.wav", AudioClip("a", 8000, 2, std::vector<float>(64, 0.25f)));
        std::ifstream in(dir.path() + "/a.wav", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct Case {
        std::vector<unsigned char> bytes;
        const char* error;
    };
    // A plain WAV header has the format chunk's body in bytes 20 to 35 and the data chunk from 36
    // on. Cut at 20, the file announces a format but does not give it; cut at 36, it has a whole
    // format and no sound.
    auto truncatedHeader = std::vector<unsigned char>(good.begin(), good.begin() + 20);
    auto noData = std::vector<unsigned char>(good.begin(), good.begin() + 36);
    auto badBits = good;
    // Byte 34 is the low byte of the bits per sample; 12 is a depth the reader does not take.
    badBits[34] = 12;
    auto hugeData = good;
    // Bytes 40 to 42 are the low three of the little-endian data size, which now reads as about 16
    // million bytes.
    hugeData[40] = hugeData[41] = hugeData[42] = 0xff;  // claims more than the file holds
    const Case cases[] = {
        {{'R', 'I', 'F', 'F'}, "not a RIFF WAVE file"},
        {truncatedHeader, "unsupported WAVE format"},
        {noData, "no sound data"},
        {badBits, "unsupported WAVE format"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so a reason left by the one before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(engine::WavFile::decode(c.bytes, "x", error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    auto cut = engine::WavFile::decode(hugeData, "x", error);
    ASSERT_TRUE(cut) << "what is there is read";
    EXPECT_EQ(cut->frames(), 32);
}

TEST(OggFile, DecodesARealVorbisStream) {
    auto bytes = encodeOgg(sine(11025, 22050, 330), 22050);
    std::string error;
    auto clip = engine::OggFile::decode(bytes, "voice", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "voice");
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    // 11025 frames at 22050 a second are half a second.
    EXPECT_NEAR(clip->length(), 0.5, 0.01);
    float peak = 0;
    for (float s : clip->samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 0.1f);

    EXPECT_FALSE(engine::OggFile::decode({1, 2, 3, 4}, "x", error));
    EXPECT_EQ(error, "not an Ogg Vorbis file");
}

TEST(OggFile, EncodesStereoSoundLongerThanOneChunkAndRefusesRatesItCannotTake) {
    // Left and right apart, so that a mix-up of the channels shows.
    const int rate = 44100, frames = 3 * rate;
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
    auto left = sine(frames, rate, 440);
    // Samples are interleaved, left at 2i and right at 2i + 1. The right ones keep the zero the
    // vector was filled with.
    for (int i = 0; i < frames; ++i) stereo[static_cast<std::size_t>(2 * i)] = left[static_cast<std::size_t>(i)];
    std::string error;
    auto bytes = engine::OggFile::encode(AudioClip("both", rate, 2, stereo), 0.3f, error);
    ASSERT_FALSE(bytes.empty()) << error;
    auto back = engine::OggFile::decode(bytes, "both", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels(), 2);
    EXPECT_NEAR(back->length(), 3.0, 0.01);
    float leftPeak = 0, rightPeak = 0;
    for (std::size_t i = 0; i + 1 < back->samples().size(); i += 2) {
        leftPeak = std::max(leftPeak, std::fabs(back->samples()[i]));
        rightPeak = std::max(rightPeak, std::fabs(back->samples()[i + 1]));
    }
    EXPECT_NEAR(leftPeak, 0.5f, 0.1f);
    // With the channels swapped, the tone's peak of about 0.5 would turn up here; the small
    // allowance is for what lossy coding adds to silence.
    EXPECT_LT(rightPeak, 0.05f);

    // 300 channels do not fit the single byte that a Vorbis header gives the channel count. The
    // refusal shows as empty bytes and a message.
    EXPECT_TRUE(engine::OggFile::encode(AudioClip("odd", 44100, 300, {}), 0.3f, error).empty());
    EXPECT_NE(error.find("the encoder takes no"), std::string::npos) << error;
}

TEST(Resources, LoadsTheClipsOfAFolderByName) {
    TempDir dir;
    engine::WavFile::write(dir.path() + "/BtnSnd.wav", AudioClip("BtnSnd", 22050, 1, sine(500, 22050, 900)));
    auto ogg = encodeOgg(sine(4000, 22050, 500), 22050);
    // The stream is a temporary, so it is closed at the end of the statement and the file is
    // complete before the folder is loaded.
    std::ofstream(dir.path() + "/Main_BGM.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    std::ofstream(dir.path() + "/broken.wav") << "nothing";
    std::ofstream(dir.path() + "/notes.txt") << "ignored";
    testing_support::QuietLog quiet;
    engine::Resources resources(quiet.log);
    // Two of the four files count: the damaged one is logged and passed over without stopping the
    // rest, and the text file is no sound. Clips go by their file name without its extension.
    EXPECT_EQ(resources.loadClips(dir.path()), 2);
    EXPECT_NE(resources.clip("BtnSnd"), nullptr);
    EXPECT_NE(resources.clip("Main_BGM"), nullptr);
    EXPECT_EQ(resources.clip("broken"), nullptr);
    EXPECT_TRUE(quiet.log.contains("broken.wav' skipped: not a RIFF WAVE file"));
}
