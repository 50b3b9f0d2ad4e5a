/*
 * Follows the position of an AudioSource as the engine's frames go by, on silent clips of a known
 * length. The rig steps 60 frames a second, so each expected position is a number of frames
 * divided by 60. The last tests turn to the audio system itself, for its listener volume and its
 * list of sources.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/EngineRig.h"

using engine::AudioClip;
using engine::AudioSource;
using testing_support::EngineRig;

namespace {
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.frames(1);
        source = &rig.engine().createObject("Speaker").addComponent<AudioSource>();
    }
    EngineRig rig;
    // Owned by the game object it was added to; it must not be used once that object has been
    // destroyed.
    AudioSource* source = nullptr;
};
}  // namespace

TEST_F(AudioSourceTest, ClipThatIsNotLoopingStopsAtItsEndOnTheRightFrame) {
    source->setClip(AudioClip::silence("click", 0.25));
    source->play();
    int frames = 0;
    // The bound of 100 frames ends the loop even if the clip never stops.
    while (source->isPlaying() && frames < 100) {
        rig.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 15);  // 0.25 s at 60 frames a second
    EXPECT_EQ(source->timeSamples(), source->clip()->frames()) << "the position stays at the end";
}

TEST_F(AudioSourceTest, LoopingClipWrapsAround) {
    source->setClip(AudioClip::silence("bgm", 0.1));
    source->setLoop(true);
    source->play();
    rig.frames(9);  // 0.15 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.05, 1e-3);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndPlayingAnEndedClipStartsOver) {
    source->setClip(AudioClip::silence("voice", 0.5));
    source->play();
    rig.frames(6);
    source->pause();
    double at = source->time();
    rig.frames(10);
    EXPECT_DOUBLE_EQ(source->time(), at);
    source->unPause();
    // Six frames have played 0.1 s of the 0.5 s clip, so 30 more, another 0.5 s, run past its end.
    rig.frames(30);
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_EQ(source->timeSamples(), 0);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, ListenerVolumeIsClampedToZeroToOne) {
    rig.engine().audio().setListenerVolume(0);
    EXPECT_FLOAT_EQ(rig.engine().audio().listenerVolume(), 0.0f);
    rig.engine().audio().setListenerVolume(7);
    EXPECT_FLOAT_EQ(rig.engine().audio().listenerVolume(), 1.0f);
}

TEST_F(AudioSourceTest, DestroyedOutputLeavesTheMixer) {
    EXPECT_EQ(rig.engine().audio().sources().size(), 1u);
    rig.engine().destroy(source->gameObject());
    // The list is looked at after a frame has run, not straight after destroy().
    rig.frames(1);
    EXPECT_TRUE(rig.engine().audio().sources().empty());
}
