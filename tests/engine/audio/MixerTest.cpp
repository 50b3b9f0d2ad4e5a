/*
 * Mixes outputs of the rig's engine into a buffer and compares single samples. Clips hold one
 * constant or a ramp, so each expected value is a short sum. The buffer is interleaved stereo:
 * frame n has its left sample at 2n and its right at 2n + 1. Mixing reads from an output's
 * position but does not move it; advance() does that, so two mixes in a row start at the same
 * place.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "tests/support/EngineRig.h"

using engine::AudioClip;
using engine::AudioSource;
using testing_support::EngineRig;

namespace {
// At the default rate of 100 a frame lasts 10 ms, and it matches the default of mix(), so nothing
// is resampled unless a test asks for it.
std::shared_ptr<AudioClip> constant(const char* name, float value, int frames, int rate = 100) {
    return std::make_shared<AudioClip>(name, rate, 1, std::vector<float>(static_cast<std::size_t>(frames), value));
}

class MixerTest : public ::testing::Test {
protected:
    // Each call makes a new object. The engine owns it, so the reference holds while the rig lives
    // and the object is not destroyed.
    AudioSource& source(std::shared_ptr<AudioClip> clip) {
        auto& s = rig.engine().createObject("Out").addComponent<AudioSource>();
        s.setClip(std::move(clip));
        return s;
    }
    std::vector<float> mix(int frames, float listener = 1, int rate = 100) {
        std::vector<float> out;
        engine::Mixer::mix(rig.engine().audio().sources(), frames, rate, listener, out);
        return out;
    }
    EngineRig rig;
};
}  // namespace

TEST_F(MixerTest, PlayingOutputsAddUpAtTheirVolumes) {
    auto& a = source(constant("a", 0.2f, 50));
    auto& b = source(constant("b", 0.1f, 50));
    auto& silent = source(constant("c", 0.9f, 50));
    a.play();
    b.play();
    b.setVolume(0.5f);
    silent.play();
    silent.setMute(true);
    // 0.2 at full volume and 0.1 at half make 0.25; the muted 0.9 adds nothing.
    auto out = mix(4);
    ASSERT_EQ(out.size(), 8u);
    for (float s : out) EXPECT_NEAR(s, 0.25f, 1e-6f);
    out = mix(4, 0.0f);
    for (float s : out) EXPECT_FLOAT_EQ(s, 0.0f) << "the listener's volume reaches every output";
}

TEST_F(MixerTest, ClipEndsWithoutLoopAndWrapsWithIt) {
    auto& once = source(constant("once", 0.5f, 3));
    once.play();
    auto out = mix(5);
    // Index 4 is frame 2, the last of the clip's three, and index 6 is the first frame past its
    // end.
    EXPECT_FLOAT_EQ(out[4], 0.5f);
    EXPECT_FLOAT_EQ(out[6], 0.0f) << "nothing after the end";
    once.setLoop(true);
    out = mix(5);
    // Index 8 is frame 4, which wraps to frame 1 of the clip.
    EXPECT_FLOAT_EQ(out[8], 0.5f);
}

TEST_F(MixerTest, ClipsAtAnotherRateAreResampled) {
    std::vector<float> ramp{0.0f, 0.2f, 0.4f, 0.6f};
    auto& s = source(std::make_shared<AudioClip>("ramp", 50, 1, ramp));
    s.play();
    auto out = mix(6, 1, 100);  // twice the clip's rate: halfway values in between
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.1f, 1e-6f);
    EXPECT_NEAR(out[4], 0.2f, 1e-6f);
    // Output frame n reads the clip at n / 2. Frame 5, at index 10, falls on 2.5, halfway between
    // 0.4 and 0.6.
    EXPECT_NEAR(out[10], 0.5f, 1e-6f);
}

TEST_F(MixerTest, OneShotsPlayOverTheOutputAndEndOnTheirOwn) {
    auto& s = source(constant("music", 0.1f, 1000));
    s.play();
    s.playOneShot(constant("click", 0.3f, 2), 0.5f);
    auto out = mix(3);
    // The click gives 0.3 times its own 0.5, which is 0.15, on top of the music's 0.1. It has two
    // frames, so frame 2, at index 4, holds the music alone.
    EXPECT_NEAR(out[0], 0.25f, 1e-6f);
    EXPECT_NEAR(out[4], 0.1f, 1e-6f);
    s.advance(0.05);  // five frames at 100 a second: the click is over
    EXPECT_TRUE(s.oneShots().empty());
}

TEST_F(MixerTest, LoudSumsAreClipped) {
    // Four times 0.9 is 3.6, which has to come out as 1.
    for (int i = 0; i < 4; ++i) source(constant("loud", 0.9f, 10)).play();
    for (float s : mix(2)) EXPECT_FLOAT_EQ(s, 1.0f);
}

namespace {
// A stream whose frame n holds n / 1000 on the left and minus that on the right, of which
// only the first `arrived` frames are there yet.
class RampStream : public engine::AudioStream {
public:
    explicit RampStream(int rate) : rate_(rate) {}
    int sampleRate() const override { return rate_; }
    // Returns how many frames it wrote and leaves the rest of the buffer untouched. With 6
    // arrived, 8 frames asked from 0 give 6; a start beyond what has arrived makes the difference
    // negative, and the max() turns that into 0.
    std::int64_t read(std::int64_t from, std::int64_t frames, float* stereo) const override {
        std::int64_t count = std::max<std::int64_t>(0, std::min(frames, arrived - from));
        for (std::int64_t i = 0; i < count; ++i) {
            stereo[2 * i] = static_cast<float>(from + i) / 1000;
            stereo[2 * i + 1] = -static_cast<float>(from + i) / 1000;
        }
        return count;
    }
    // More may still come, so a short read means "not yet" and not the end.
    bool complete() const override { return false; }
    // Tests change this between mixes through the pointer they keep, as if more sound had come in.
    std::int64_t arrived = 0;

private:
    int rate_;
};
}  // namespace

TEST_F(MixerTest, AStreamPlaysFromItsPositionAndWhatHasNotArrivedIsSilence) {
    auto stream = std::make_shared<RampStream>(100);
    stream->arrived = 6;
    auto& out = rig.engine().createObject("Video").addComponent<AudioSource>();
    out.setStream(stream);
    out.play();
    // Eight frames are asked for with six there, so frames 6 and 7 have to be filled with silence.
    auto mixed = mix(8);
    EXPECT_FLOAT_EQ(mixed[0], 0.0f);
    EXPECT_FLOAT_EQ(mixed[2 * 3], 0.003f);
    EXPECT_FLOAT_EQ(mixed[2 * 3 + 1], -0.003f);
    EXPECT_FLOAT_EQ(mixed[2 * 7], 0.0f) << "not arrived yet";
    out.advance(0.05);
    EXPECT_EQ(out.timeSamples(), 5);
    EXPECT_DOUBLE_EQ(out.time(), 0.05);
    stream->arrived = 100;
    out.setVolume(0.5f);
    mixed = mix(2);
    // The position is 5 after 0.05 s at 100 a second; that frame holds 0.005, halved by the
    // volume.
    EXPECT_FLOAT_EQ(mixed[0], 0.0025f) << "from its position, at its volume";
    // Ten seconds are 1000 frames, far past the 100 that have arrived.
    out.advance(10);
    EXPECT_TRUE(out.isPlaying()) << "a stream has no end of its own";
    out.setMute(true);
    for (float s : mix(4)) EXPECT_FLOAT_EQ(s, 0.0f);
}

TEST_F(MixerTest, AStreamAtAnotherRateIsResampledAndPausesAndStops) {
    auto stream = std::make_shared<RampStream>(200);
    stream->arrived = 1000;
    auto& out = rig.engine().createObject("Video").addComponent<AudioSource>();
    out.setStream(stream);
    out.play();
    auto mixed = mix(4);
    // Output frame 3 falls on stream frame 6, which holds 0.006.
    EXPECT_FLOAT_EQ(mixed[2 * 3], 0.006f) << "two stream frames to each output frame";
    out.advance(0.1);
    // The position counts in the stream's own frames: 0.1 s at 200 a second is 20, whatever rate
    // the mix runs at.
    EXPECT_EQ(out.timeSamples(), 20);
    out.pause();
    out.advance(0.1);
    EXPECT_EQ(out.timeSamples(), 20);
    out.play();
    EXPECT_EQ(out.timeSamples(), 20) << "play after a pause goes on";
    out.setTime(2.0);
    // 2 s at 200 frames a second.
    EXPECT_EQ(out.timeSamples(), 400);
    out.stop();
    EXPECT_EQ(out.timeSamples(), 0);
    EXPECT_FALSE(out.isPlaying());
}
