/*
 * Checks how sounds start, pause, end and replace each other, using silent clips whose lengths are
 * turned into counts of frames at 60 a second. The fixture loads a scene with a clip list and a
 * controller; play() starts a clip through the scene's AudioManager, and the controller holds some
 * of the returned sounds in its slots. Time passes only through rig.frames, so each expected end
 * can be worked out exactly. The manager is reached through a static, which is reset around each
 * test.
 */
#include <gtest/gtest.h>

#include "app/audio/AudioList.h"
#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Controller.h"
#include "app/audio/SoundDelayCall.h"
#include "tests/support/EngineRig.h"

#include "engine/storage/Resources.h"

using engine::AudioClip;
using testing_support::EngineRig;

namespace {

// A scene with a clip list and an audio controller, and silent clips of known lengths.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset here as well as in TearDown, so that a registry left by any earlier code cannot be
        // taken for this engine's own.
        AudioManager::_instance.reset();
        for (auto& [name, seconds] :
             std::vector<std::pair<std::string, double>>{{"click", 0.1}, {"bgm", 1.0}, {"voice", 0.5}, {"fx", 0.25}, {"alarm", 0.2}})
            clips[name] = AudioClip::silence(name, seconds);
        rig.loadScene("Screen", [&](engine::Scene& scene) {
            auto& list = scene.createObject("Clips");
            list.setTag("AudioList");
            auto& audioList = list.addComponent<AudioList>();
            for (auto& [name, clip] : clips) audioList.audioClip.push_back(clip);
            auto& manager = scene.createObject("Manager");
            manager.setTag("ObjectManager");
            // The scene owns the controller; this pointer is good only while that scene is loaded.
            controller = &manager.addComponent<Audio_Controller>();
        });
        rig.frames(1);
    }
    void TearDown() override { AudioManager::_instance.reset(); }

    // Looks the clip up with operator[], which would quietly insert a null clip for an unknown
    // name, so only the five names from SetUp should be passed.
    std::shared_ptr<Sound> play(const std::string& name, bool loop = false, bool interrupts = false, Sound::Callback callback = nullptr) {
        return AudioManager::Main(rig.engine()).PlayNewSoundClip(clips[name], name, 1, loop, interrupts, callback);
    }

    std::map<std::string, engine::AudioClipPtr> clips;
    EngineRig rig;
    Audio_Controller* controller = nullptr;
};

}  // namespace

TEST_F(SoundTest, SoundThatDoesNotLoopFinishesOnceAtItsEnd) {
    int finished = 0;
    auto sound = play("fx", false, false, [&](Sound&) { ++finished; });
    EXPECT_TRUE(sound->playing());
    // 0.25 s is 15 frames, so the sound must still be going after 14 and end on the next one.
    rig.frames(14);
    EXPECT_EQ(finished, 0);
    rig.frames(1);  // 0.25 s at 60 frames a second
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(sound->source) << "its output is let go";
    EXPECT_FLOAT_EQ(sound->progress(), 0.0f);
    EXPECT_FALSE(sound->finished()) << "without an output a sound is not finished";
    rig.frames(30);
    EXPECT_EQ(finished, 1);

    // The sound keeps its callback, so a second run to the end raises the count to 2.
    sound->setPlaying(true);  // played again: a new output, from the start
    ASSERT_TRUE(sound->source);
    EXPECT_TRUE(sound->playing());
    rig.frames(15);
    EXPECT_EQ(finished, 2);
}

TEST_F(SoundTest, LoopingSoundFinishesOnlyWhenItsChannelStops) {
    int finished = 0;
    controller->SetBGMSndItem(play("bgm", true, false, [&](Sound&) { ++finished; }));
    // 200 frames are over 3 s, so the one-second clip passes its end three times without calling
    // back.
    rig.frames(200);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(controller->BGMSndItem()->playing());
    controller->BgmSndStop();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(controller->BGMSndItem()->playing());
    EXPECT_NE(controller->BGMSndItem(), nullptr) << "the slot keeps its sound";
}

TEST_F(SoundTest, InterruptingSoundPausesThePlayingOnesAndResumesExactlyThose) {
    auto music = play("bgm", true);
    auto voice = play("voice");
    rig.frames(3);
    auto alarm = play("alarm", false, true);
    EXPECT_FALSE(music->playing());
    EXPECT_FALSE(voice->playing());
    // Read after the pause, so that the later comparison shows the position standing still.
    double voiceAt = voice->source->time();
    auto later = play("fx");  // started meanwhile: not touched
    rig.frames(5);
    EXPECT_DOUBLE_EQ(voice->source->time(), voiceAt);
    EXPECT_TRUE(later->playing());
    // The alarm lasts 0.2 s, or 12 frames, and 13 have now passed. The fx sound needs 15 and the
    // voice has used far fewer than its 30, so both should still be playing.
    rig.frames(8);  // the alarm has ended
    EXPECT_FALSE(alarm->source);
    EXPECT_TRUE(music->playing());
    EXPECT_TRUE(voice->playing());
    EXPECT_TRUE(later->playing());
}

TEST_F(SoundTest, PlayingAPlayingSoundPausesItAndAgainResumesIt) {
    auto voice = play("voice");
    rig.frames(3);
    // Asking a playing sound to play works as a toggle: it pauses and keeps its output, so the
    // next call goes on from the same position.
    voice->setPlaying(true);
    EXPECT_FALSE(voice->playing());
    double at = voice->source->time();
    rig.frames(3);
    EXPECT_DOUBLE_EQ(voice->source->time(), at);
    voice->setPlaying(true);
    EXPECT_TRUE(voice->playing());
    EXPECT_GT(voice->source->time(), 0.0);
}

TEST_F(SoundTest, EachSceneGetsANewEmptyRegistry) {
    auto& first = AudioManager::Main(rig.engine());
    play("fx");
    EXPECT_EQ(first.sounds.size(), 1u);
    EXPECT_EQ(&AudioManager::Main(rig.engine()), &first);
    rig.loadScene("Next", [](engine::Scene&) {});
    auto& second = AudioManager::Main(rig.engine());
    EXPECT_TRUE(second.sounds.empty());
    EXPECT_EQ(&second.gameObject().scene(), &rig.engine().scenes().activeScene());
}

TEST_F(SoundTest, MissingClipStopsTheCallerWithItsErrorText) {
    try {
        AudioManager::Main(rig.engine()).PlayNewSound("nothing", 1, false, false, nullptr);
        FAIL() << "no error";
    } catch (const MissingClipError& e) {
        EXPECT_STREQ(e.what(), "Couldn't find AudioClip with name 'nothing'. Are you sure the file is in a folder named 'Resources'?");
    }
    // The failed call must leave no entry behind. Once a clip is registered under that name, the
    // same call succeeds.
    EXPECT_TRUE(AudioManager::Main(rig.engine()).sounds.empty());
    rig.engine().resources().addClip("nothing", clips["fx"]);
    EXPECT_NE(AudioManager::Main(rig.engine()).PlayNewSound("nothing", 1, false, false, nullptr), nullptr);
}

TEST_F(SoundTest, SoundAllStopKeepsTheMusicAndTheClick) {
    controller->SetSoundNameDic({{"touch", "click"}, {"bgm", "bgm"}});
    controller->SetBGMSndItem(play("bgm", true));
    auto click = play("click");
    auto voice = play("voice");
    auto fx = play("fx");
    // The fx sound is in no slot, yet it must stop too, so stopping cannot go by the slots alone.
    // The click is in no slot either and is spared through its "touch" entry in the dictionary.
    controller->SetNaSndItem(voice);
    controller->SoundAllStop();
    EXPECT_TRUE(controller->BGMSndItem()->playing());
    EXPECT_TRUE(click->playing());
    EXPECT_FALSE(voice->playing());
    EXPECT_FALSE(fx->playing());
}

TEST_F(SoundTest, NewPageSoundCutsOffTheLastOne) {
    // The slot is still empty here, so this also checks that stopping nothing does no harm.
    controller->FxSndStop();
    controller->SetFxSndItem(play("fx"));
    auto first = controller->FxSndItem();
    rig.frames(2);
    controller->FxSndStop();
    controller->SetFxSndItem(play("fx"));
    EXPECT_FALSE(first->playing());
    EXPECT_TRUE(controller->FxSndItem()->playing());
}

TEST_F(SoundTest, SoundThenActWaitsOneClickAndASecondPressReplacesTheFirst) {
    std::vector<std::string> acted;
    SoundDelayCall::press(*controller, clips["click"], [&] { acted.push_back("first"); });
    rig.frames(3);
    SoundDelayCall::press(*controller, clips["click"], [&] { acted.push_back("second"); });
    // The click lasts 6 frames. Eight have passed since the first press, so "first" would have run
    // by now had it not been replaced; only five have passed since the second.
    rig.frames(5);
    EXPECT_TRUE(acted.empty()) << "not before the click's length";
    rig.frames(2);  // 0.1 s after the second press
    EXPECT_EQ(acted, (std::vector<std::string>{"second"}));
    // Both clicks have already ended, so the registry still counts sounds that are over.
    EXPECT_EQ(AudioManager::Main(rig.engine()).sounds.size(), 2u) << "both presses clicked";
    EXPECT_THROW(SoundDelayCall::press(*controller, nullptr, [] {}), MissingClipError);
}

TEST_F(SoundTest, ClipListFindsItsClipsByName) {
    auto* list = controller->Audio_List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetAudioClip("voice"), clips["voice"]);
    // An unknown name gives null here, whereas PlayNewSound throws.
    EXPECT_EQ(list->GetAudioClip("nope"), nullptr);
    EXPECT_EQ(list->GetLenth(), 5);
}
