/*
 * Checks a mute switch end to end: the stored text it starts from, the button it shows, the click
 * it plays, and the volume it leaves on the listener and on a video player. Each test builds a
 * ToggleScreen, which stores the mute text, loads a small scene and runs two frames, so that the
 * switch has started before the first check. The tests then call the handler directly, without
 * pointer input, and read the outcome from the prefs, the trace and the audio system.
 */
#include <gtest/gtest.h>

#include "app/audio/AudioList.h"
#include "app/audio/AudioManager.h"
#include "app/ui/SoundToggleSetting.h"
#include "app/ui/SoundToggleSetting_Video.h"
#include "tests/support/AppRig.h"

#include "engine/audio/AudioSystem.h"
#include "engine/video/VideoTexturePlayer.h"
#include "engine/storage/PrefsStore.h"
#include "engine/storage/Resources.h"

using testing_support::AppRig;
using testing_support::FakeService;

namespace {
// The shelf reached offline, then a screen with a clip list and a mute switch.
struct ToggleScreen : testing_support::ShelfApp {
    SoundToggleSetting* toggle = nullptr;
    engine::VideoTexturePlayer* player = nullptr;

    explicit ToggleScreen(const char* storedMute, bool video = false) {
        // The text must be stored before the scene loads, so that the switch finds it when it
        // starts. A null pointer stores nothing, which stands for a first run.
        if (storedMute) app.engine().prefs().setString("IsMute", storedMute);
        // The builder captures the constructor's parameters by reference, so the scene has to be
        // built while the constructor is still running, as the load below does.
        app.engine().scenes().registerScene("Screen", 9, [&](engine::Scene& scene) {
            auto& list = scene.createObject("Clips");
            list.setTag("AudioList");
            list.addComponent<AudioList>().audioClip = {scene.engine().resources().clip("BtnSnd")};
            auto& root = scene.createObject("Mute");
            if (video) {
                auto& videoToggle = root.addComponent<SoundToggleSetting_Video>();
                player = &scene.createObject("Player").addComponent<engine::VideoTexturePlayer>();
                videoToggle.m_srcVideo = player;
                toggle = &videoToggle;
            } else {
                toggle = &root.addComponent<SoundToggleSetting>();
            }
            toggle->muteBtn_On = &scene.createObject("On", &root);
            toggle->muteBtn_Off = &scene.createObject("Off", &root);
        });
        app.engine().scenes().loadScene("Screen");
        app.runUntilScene("Screen");
        app.frames(2);
    }
    int clicks() {
        int n = 0;
        // The comparison adds 1 for each traced sound of the button clip and 0 for others.
        for (auto& e : app.traced("sound")) n += e["clip"] == "BtnSnd";
        return n;
    }
};
}  // namespace

TEST(SoundToggleSetting, StoredMuteShowsTheOffButtonAndSilencesEverything) {
    ToggleScreen s("True");
    EXPECT_FALSE(s.toggle->isOn);
    EXPECT_FALSE(s.toggle->muteBtn_On->activeSelf());
    EXPECT_TRUE(s.toggle->muteBtn_Off->activeSelf());
    EXPECT_TRUE(s.app.manager().isMute);
    EXPECT_FLOAT_EQ(s.app.engine().audio().listenerVolume(), 0.0f);
}

TEST(SoundToggleSetting, SwitchingOffPlaysNoClickAndOnPlaysIt) {
    ToggleScreen s(nullptr);
    EXPECT_TRUE(s.toggle->isOn);
    int before = s.clicks();
    s.toggle->SoundToggleChangedHandler();
    EXPECT_FALSE(s.toggle->isOn);
    EXPECT_EQ(s.app.engine().prefs().getString("IsMute"), "True");
    EXPECT_EQ(s.clicks(), before);
    // The prefs and the click count are checked right after the handler returns, the listener's
    // volume after one more frame.
    s.app.frames(1);
    EXPECT_FLOAT_EQ(s.app.engine().audio().listenerVolume(), 0.0f);

    s.toggle->SoundToggleChangedHandler();
    EXPECT_TRUE(s.toggle->isOn);
    EXPECT_EQ(s.app.engine().prefs().getString("IsMute"), "False");
    EXPECT_EQ(s.clicks(), before + 1);
    EXPECT_TRUE(s.toggle->muteBtn_On->activeSelf());
    s.app.frames(1);
    EXPECT_FLOAT_EQ(s.app.engine().audio().listenerVolume(), 1.0f);
    EXPECT_EQ(s.app.traced("mute").size(), 2u);
}

TEST(SoundToggleSetting, VideoSwitchAlsoSetsThePlayersVolume) {
    ToggleScreen s("True", true);
    // The cast holds because the rig was built with video set to true, which adds the derived
    // component.
    auto* video = static_cast<SoundToggleSetting_Video*>(s.toggle);
    EXPECT_FALSE(video->GetIsOn());
    EXPECT_FLOAT_EQ(s.player->volume(), 0.0f);
    video->SoundToggleChangedHandler();
    EXPECT_TRUE(video->GetIsOn());
    EXPECT_FLOAT_EQ(s.player->volume(), 1.0f);
}
