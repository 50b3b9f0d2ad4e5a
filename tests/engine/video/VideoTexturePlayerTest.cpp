// The video-texture player on the real engine with its silent audio clock, playing a demo
// page video the build makes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Trace.h"
#include "engine/video/VideoTexturePlayer.h"
#include "tests/support/EngineRig.h"
#include "tests/support/VideoFiles.h"

namespace {

using engine::VideoTexturePlayer;

const std::string& kClip = testing_support::kDemoClip;

// Each callback appends a line to events_ in the order it arrives, so a test can check whether
// something happened and also what came last or alone. The player is held by a Ref, which tests
// false once its object is destroyed; the last test depends on that.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        player_ = &rig_.engine().createObject("Video").addComponent<VideoTexturePlayer>();
        // Ready carries the frame it came in, so a test can pin it to the frame right after Load.
        player_->onReady = [this] { events_.push_back("ready@" + std::to_string(frame())); };
        player_->onFirstFrameReady = [this] { events_.push_back("first"); };
        player_->onEnd = [this] { events_.push_back("end"); };
        player_->onResize = [this] { events_.push_back("size"); };
        player_->onError = [this](int code, int extra) {
            events_.push_back("error " + std::to_string(code) + " " + std::to_string(extra));
        };
        rig_.frames(1);
    }
    long long frame() { return static_cast<long long>(rig_.engine().time().frameCount()); }
    // Frames of a sixtieth of a second, with a moment between them for the decoder.
    void play(int frames) { testing_support::framesWithPauses(rig_, frames, std::chrono::microseconds(500)); }
    // False when `most` frames pass without the condition holding, so a stuck player fails the
    // test instead of hanging it. At sixty frames a second, 6000 frames are 100 seconds of engine
    // time, ample for a clip of four.
    template <class Condition>
    bool playUntil(Condition done, int most = 6000) {
        return testing_support::framesWithPausesUntil(rig_, done, most, std::chrono::microseconds(500));
    }
    bool has(const std::string& event) const { return std::find(events_.begin(), events_.end(), event) != events_.end(); }
    // The sound's position stands for the playing position: it must hold in a pause, fall on a
    // seek and drop when the clip loops.
    double soundTime() { return player_->getComponent<engine::AudioSource>()->time(); }

    testing_support::EngineRig rig_;
    engine::Ref<VideoTexturePlayer> player_;
    std::vector<std::string> events_;
};

TEST_F(Player, AFileAddressIsReadyTheNextFrameAndPlaysToItsEnd) {
    long long loaded = frame();
    player_->Load("file://" + kClip);
    EXPECT_TRUE(events_.empty()) << "events come in the frame after";
    rig_.frames(1);
    ASSERT_TRUE(has("ready@" + std::to_string(loaded + 1)));
    EXPECT_TRUE(has("size"));
    EXPECT_EQ(player_->texture()->width, 1280);
    EXPECT_EQ(player_->texture()->height, 720);
    long long started = frame();
    player_->Play();
    ASSERT_TRUE(playUntil([&] { return has("first"); }));
    std::uint64_t generation = player_->texture()->generation;
    EXPECT_GT(generation, 1u);
    int bright = 0;
    // Four bytes to a pixel, so a step of 4 * 97 reads the first channel of every 97th pixel:
    // about 9,500 samples of 1280 x 720, of which more than 100 must be above 40.
    for (std::size_t i = 0; i < player_->texture()->pixels.size(); i += 4 * 97) bright += player_->texture()->pixels[i] > 40;
    EXPECT_GT(bright, 100) << "a picture, not black";
    ASSERT_TRUE(playUntil([&] { return has("end"); }));
    // 3.9 leaves six frames of slack under the four seconds.
    EXPECT_GE(static_cast<double>(frame() - started) / 60, 3.9) << "the clip's four seconds of frames went by first";
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_EQ(events_.back(), "end");
}

TEST_F(Player, PausingHoldsThePictureAndTheStartIsAPlaceToGoBackTo) {
    player_->Load(kClip);
    rig_.frames(1);
    player_->Play();
    play(60);
    player_->Pause();
    std::uint64_t held = player_->texture()->generation;
    double heldTime = soundTime();
    play(30);
    EXPECT_EQ(player_->texture()->generation, held);
    EXPECT_DOUBLE_EQ(soundTime(), heldTime);
    player_->Play();
    play(10);
    EXPECT_GT(soundTime(), heldTime);
    player_->SetSeekBarValue(0);
    // Checked with no frame run after the seek, so the sound's clock must move at once. Some 70
    // frames had played, so without the seek it would read over a second.
    EXPECT_LT(soundTime(), 0.1) << "back to the start, still playing";
    EXPECT_TRUE(player_->isPlaying());
}

TEST_F(Player, WithTheLoopFlagItStartsOverInsteadOfEnding) {
    player_->loop = true;
    player_->Load(kClip);
    rig_.frames(1);
    player_->Play();
    double latest = 0;
    bool wrapped = false;
    EXPECT_TRUE(playUntil([&] {
        // Only a fall of more than a second counts as a new round: from 3.9 to 0.05 does, a small
        // step back does not. The flag stays set once raised, and `latest` is updated only after
        // the comparison.
        wrapped = wrapped || soundTime() < latest - 1;
        latest = soundTime();
        return wrapped;
    }));
    EXPECT_FALSE(has("end"));
    EXPECT_TRUE(player_->isPlaying());
}

TEST_F(Player, AFileThatCannotBeOpenedGivesTheErrorRoadAndNeverReady) {
    player_->Load("file:///no/such/video.mp4");
    rig_.frames(2);
    // Exactly one event in two frames: the error is told once, with no ready or size beside it.
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0], "error 1 -1004");
    player_->Play();
    play(5);
    EXPECT_FALSE(player_->isPlaying());
}

TEST_F(Player, DestroyedWhilePlayingItLetsGoOfEverything) {
    player_->Load(kClip);
    rig_.frames(1);
    player_->Play();
    play(10);
    rig_.engine().destroy(player_->gameObject());
    rig_.frames(2);
    EXPECT_FALSE(player_);
}

}  // namespace
