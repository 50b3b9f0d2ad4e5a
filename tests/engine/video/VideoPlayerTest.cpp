// The engine's video player on the real engine with its silent audio clock, playing a demo
// page video the build makes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/EngineRig.h"
#include "tests/support/PacedAudio.h"
#include "tests/support/VideoFiles.h"

namespace {

using engine::VideoPlayer;
using testing_support::kDemoClip;

// Each test gets an engine of its own with one player, and moves it on by running frames. The
// player's events are written as text into one list in the order they come, so a test can check
// which came, how often and in what order.
class EnginePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        player_ = &rig_.engine().createObject("Video").addComponent<VideoPlayer>();
        // Turned off before the first frame, so a test decides itself when playing starts.
        player_->playOnAwake = false;
        player_->source = VideoPlayer::Source::Url;
        // The frame number goes into the text so that a test can tell in which frame the event was
        // delivered.
        player_->prepareCompleted.subscribe([this](VideoPlayer&) { events_.push_back("prepared@" + std::to_string(frame())); });
        player_->loopPointReached.subscribe([this](VideoPlayer&) { events_.push_back("loop point"); });
        player_->errorReceived.subscribe([this](VideoPlayer&, const std::string& why) { events_.push_back("error: " + why); });
        rig_.frames(1);
    }
    long long frame() { return static_cast<long long>(rig_.engine().time().frameCount()); }
    // A frame of a sixtieth of a second, with a moment for the decoder.
    void play(int frames) { testing_support::framesWithPauses(rig_, frames, std::chrono::milliseconds(2)); }
    // Runs frames until the condition holds or `most` have passed. The default of 3000 is 50
    // seconds of engine time, ample for a clip of four.
    template <class Condition>
    bool playUntil(Condition done, int most = 3000) {
        return testing_support::framesWithPausesUntil(rig_, done, most, std::chrono::milliseconds(2));
    }
    // Matches the whole text, so an error, which carries its reason, has to be looked for by its
    // prefix instead.
    bool has(const std::string& event) const { return std::find(events_.begin(), events_.end(), event) != events_.end(); }
    int count(const std::string& event) const { return static_cast<int>(std::count(events_.begin(), events_.end(), event)); }

    // Declared before the reference to its player, so the engine is destroyed after it.
    testing_support::EngineRig rig_;
    engine::Ref<VideoPlayer> player_;
    std::vector<std::string> events_;
};

TEST_F(EnginePlayer, PreparesFromAFileAddressOrAPathAndPlaysToItsLoopPoint) {
    // The same player takes both addresses in turn, so the second round also shows that a new
    // address can follow a clip that has played to its end.
    for (const std::string& address : {"file://" + kDemoClip, kDemoClip}) {
        events_.clear();
        player_->setUrl(address);
        // Noted before any frame runs: a player asked in frame 1 is prepared at once, but its
        // event must read "prepared@2".
        long long asked = frame();
        EXPECT_TRUE(player_->isPrepared());
        // -1 stands for no picture shown yet, since 0 is already the first picture.
        EXPECT_EQ(player_->frame(), -1);
        EXPECT_TRUE(events_.empty()) << "events come in the frame after";
        rig_.frames(1);
        ASSERT_EQ(events_, std::vector<std::string>{"prepared@" + std::to_string(asked + 1)}) << address;
        EXPECT_EQ(player_->path(), kDemoClip);
        EXPECT_FALSE(player_->isPlaying()) << "not without playOnAwake";
        player_->play();
        ASSERT_TRUE(playUntil([&] { return player_->frame() > 0; }));
        EXPECT_EQ(player_->texture()->width, 1280);
        EXPECT_EQ(player_->texture()->format, engine::Texture::Format::Yuv420);
        ASSERT_TRUE(playUntil([&] { return has("loop point"); }));
        EXPECT_FALSE(player_->isPlaying());
        // Pictures count from 0 and the clip gives 99 or 100 of them, so the last one is 98 or 99.
        EXPECT_GE(player_->frame(), 98);
    }
}

TEST_F(EnginePlayer, PlayOnAwakeStartsItOnceItIsPrepared) {
    player_->playOnAwake = true;
    player_->setUrl(kDemoClip);
    rig_.frames(1);
    EXPECT_TRUE(player_->isPlaying());
}

TEST_F(EnginePlayer, LoopingGoesOnFromTheStartAtEachLoopPoint) {
    player_->isLooping = true;
    player_->setUrl(kDemoClip);
    player_->play();
    // Two rounds of four seconds take about 480 frames. The time checked after them must be near
    // the start again, not the eight seconds played in all.
    ASSERT_TRUE(playUntil([&] { return count("loop point") == 2; }, 4000));
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_LT(player_->time(), 1.0);
}

TEST_F(EnginePlayer, TheTimeCanBeSetWhilePlayingAndStopGoesBackToTheStart) {
    player_->setUrl(kDemoClip);
    player_->play();
    play(20);
    // The new time is readable at once, before a frame has run, and setting it does not interrupt
    // playing.
    player_->setTime(2);
    EXPECT_NEAR(player_->time(), 2.0, 1e-6);
    EXPECT_TRUE(player_->isPlaying());
    ASSERT_TRUE(playUntil([&] { return player_->frame() >= 50; }));
    // At 25 pictures a second, two seconds is picture 50. The room up to 55 allows for pictures
    // passed over while the decoder catches up.
    EXPECT_LT(player_->frame(), 56) << "the pictures go on from two seconds";
    player_->pause();
    EXPECT_TRUE(player_->isPaused());
    double held = player_->time();
    play(10);
    // Compared exactly, because a paused clock must not move at all in these ten frames.
    EXPECT_DOUBLE_EQ(player_->time(), held);
    player_->stop();
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_FALSE(player_->isPaused());
    EXPECT_FALSE(player_->isPrepared()) << "a stopped player has let go of the file and its thread";
    EXPECT_EQ(player_->time(), 0);
    // No address is set again: play() alone has to prepare the stopped player anew. A picture
    // below 10 shows that it began at the start and not at the two seconds set earlier.
    player_->play();
    ASSERT_TRUE(playUntil([&] { return player_->frame() >= 0 && player_->frame() < 10; }));
}

// The picture on show follows the sound: every frame, the shown picture is the one due at
// the sound's clock, never ahead of it and never more than 45 ms behind (a picture lasts
// 40 ms). The frames come on the engine's fixed clock and the sound plays only as it is
// decoded, so the check is of the player's choice of picture, whatever the machine's speed.
TEST_F(EnginePlayer, PictureAndSoundStayWithin45Milliseconds) {
    auto paced = std::make_unique<testing_support::PacedAudio>();
    // The reference is taken before the engine becomes the owner, to read the stall count at the
    // end. The backend is changed before the address is set, so the clip runs on it from its first
    // sound.
    auto& sound = *paced;
    rig_.engine().audio().setBackend(std::move(paced));
    player_->setUrl(kDemoClip);
    player_->play();
    int measured = 0;
    double worst = 0;
    // The clip needs about 240 frames of a sixtieth; 400 leaves room for the start and still ends
    // the loop if the loop point never comes.
    for (int frame = 0; !has("loop point") && frame < 400; ++frame) {
        rig_.frames(1);
        if (player_->frame() < 0 || !player_->isPlaying()) continue;
        double pictureTime = static_cast<double>(player_->frame()) / 25.0;
        // Picture 50 is due at 2.0 s, so with the sound at 2.03 s the two are 0.03 s apart; from
        // 2.04 s on picture 51 should be on show.
        double apart = player_->time() - pictureTime;
        EXPECT_GE(apart, -1e-6) << "a picture ahead of the sound at " << player_->time();
        worst = std::max(worst, std::abs(apart));
        ++measured;
    }
    EXPECT_EQ(sound.stalls, 0) << "the decoder gave no sound for 10 s";
    EXPECT_TRUE(has("loop point"));
    // Frames without a picture are skipped above, so this makes sure that the bound below rests on
    // most of the clip and not on a handful of frames.
    EXPECT_GT(measured, 200);
    EXPECT_LE(worst, 0.045);
}

// A sound output that holds a tenth of a second before the speaker: the picture goes with
// the sound as heard.
TEST_F(EnginePlayer, ThePictureWaitsForTheSoundStillOnItsWayToTheSpeaker) {
    auto paced = std::make_unique<testing_support::PacedAudio>(0.1);
    auto& speaker = *paced;
    rig_.engine().audio().setBackend(std::move(paced));
    player_->setUrl(kDemoClip);
    player_->play();
    // The source's own time runs ahead of what is heard by the output's tenth of a second: at 1.5
    // s the player must say 1.4 s and show picture 35.
    auto* sound = player_->getComponent<engine::AudioSource>();
    int measured = 0;
    for (int frame = 0; measured < 120 && frame < 400; ++frame) {
        rig_.frames(1);
        // The start is left out, since less than a tenth of a second in, nothing has reached the
        // speaker yet.
        if (sound->time() < 0.2 || player_->frame() < 0) continue;
        EXPECT_NEAR(player_->time(), sound->time() - 0.1, 1e-9) << "the time is the sound's as heard";
        double apart = player_->time() - static_cast<double>(player_->frame()) / 25.0;
        EXPECT_GE(apart, -1e-6);
        EXPECT_LE(apart, 0.045);
        ++measured;
    }
    EXPECT_EQ(speaker.stalls, 0) << "the decoder gave no sound for 10 s";
    // The loop also ends at 400 frames, so this fails a run that gave too few pictures to measure.
    EXPECT_EQ(measured, 120);
}

TEST_F(EnginePlayer, TrackZerosMuteAndVolumeAreTheSoundsOthersAreRefused) {
    player_->setUrl(kDemoClip);
    auto* sound = player_->getComponent<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(player_->audioTrackCount(), 1);
    player_->setDirectAudioMute(0, true);
    EXPECT_TRUE(sound->mute());
    EXPECT_TRUE(player_->getDirectAudioMute(0));
    player_->setDirectAudioVolume(0, 0.25f);
    EXPECT_FLOAT_EQ(sound->volume(), 0.25f);
    // Track 1 is given the opposite of what track 0 holds, so a call that ignored the track number
    // would show in the volume or the mute.
    player_->setDirectAudioVolume(1, 1.0f);
    player_->setDirectAudioMute(1, false);
    EXPECT_FLOAT_EQ(sound->volume(), 0.25f);
    EXPECT_TRUE(sound->mute());
}

TEST_F(EnginePlayer, FilesThatCannotBePlayedGiveAnErrorWithTheReason) {
    testing_support::TempDir dir;
    std::string text = dir.path() + "/notes.mp4";
    std::ofstream(text) << "this is not a video";
    for (const std::string& address : {"file://" + dir.path() + "/missing.mp4", text}) {
        events_.clear();
        player_->setUrl(address);
        rig_.frames(1);
        // Exactly one event, so no "prepared" came along with the error.
        ASSERT_EQ(events_.size(), 1u) << address;
        EXPECT_EQ(events_[0].rfind("error: ", 0), 0u) << events_[0];
        // The prefix takes seven characters, so more than ten means that at least four of a reason
        // follow it.
        EXPECT_GT(events_[0].size(), 10u) << "with its reason";
        EXPECT_FALSE(player_->isPrepared());
        // Asking a player without a usable file to play must leave it stopped, also after some
        // frames.
        player_->play();
        play(3);
        EXPECT_FALSE(player_->isPlaying());
    }
    events_.clear();
    // This file opens, as its index comes first, so the error comes only once playing reaches the
    // cut. Other events may come before it, which is why the last one is looked at.
    player_->setUrl(testing_support::videoCopy(dir, "cut.mp4", 0.6));
    player_->play();
    ASSERT_TRUE(playUntil([&] { return !events_.empty() && events_.back().rfind("error: ", 0) == 0; }));
    EXPECT_FALSE(has("loop point")) << "a file cut short does not reach its end";
}

}  // namespace
