#include "app/audio/TapSound.h"
#include "app/ui/SoundToggleSetting_Video.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "app/viewers/PlayPauseSwitch.h"
#include "app/viewers/VideoPlayerControl.h"
#include "app/viewers/Video_Controll.h"
#include "app/viewers/VideoScreen.h"
#include "engine/core/Engine.h"
#include "engine/ui/RawImage.h"

namespace {

// What both video screens show: a black canvas, the frame that holds the picture (a 16:9
// rectangle the screens scale, the picture as large as it fits in it), the message for a
// video that cannot be played, and the back-to-camera button, placed every frame by the
// screen.
struct VideoLayout {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* frame = nullptr;
    engine::RawImage* picture = nullptr;
    engine::GameObject* message = nullptr;
    engine::GameObject* controls = nullptr;
};

VideoLayout buildLayout(engine::Scene& scene) {
    Layout::screenAudio(scene, "qel_Ani_ObjectManager", {"BtnSnd"});
    VideoLayout layout;
    layout.canvas = &Layout::canvas(scene, "Canvas");
    Layout::fill(scene, *layout.canvas, "Background", {0, 0, 0, 1});
    layout.frame = &scene.createObject("VideoUI", layout.canvas);
    layout.frame->transform().setSize({1280, 720});
    auto& pictureObject = scene.createObject("RawImage", layout.frame);
    pictureObject.transform().setAnchors({0, 0}, {1, 1});
    pictureObject.transform().setSize({0, 0});
    layout.picture = &pictureObject.addComponent<engine::RawImage>();
    // The video's own shape inside the frame: a portrait video stays portrait.
    layout.picture->preserveAspect = true;

    auto& message = Layout::panel(scene, *layout.canvas, "CannotPlay", {600, 120}, {0, 0}, {1, 1, 1, 0.9f});
    Layout::label(scene, message, VideoScreen::kCannotPlay, 36);
    message.setActive(false);
    layout.message = &message;
    // At the bottom of the screen, over the picture on a wide one.
    layout.controls = &scene.createObject("Controls", layout.canvas);
    layout.controls->transform().setSize({720, 160});
    Layout::anchor(*layout.controls, {0.5f, 0});
    layout.controls->transform().setAnchoredPosition({0, 110});
    return layout;
}

constexpr engine::Vec2 kControl{120, 120};
constexpr engine::Vec2 kPauseOrPlayAt{-85, 16};
constexpr engine::Vec2 kStopAt{85, 16};

// The button's top left corner is what the screen places.
engine::GameObject& backToCameraButton(engine::Scene& scene, engine::GameObject& canvas, std::function<void()> press) {
    auto& button =
        Layout::iconButton(scene, canvas, "BackBtn", "btn_back", "뒤로", {112, 112}, {0, 0}, [press](engine::Button&) { press(); });
    button.transform().setPivot({0, 1});
    return button.gameObject();
}

// Pause and play in one place, the one the video's state calls for, and stop beside it,
// each answering with a click (stop's own click is the screen's).
void controlButtons(engine::Scene& scene, engine::GameObject& bar, engine::VideoPlayback& player, std::function<void()> pause,
                    std::function<void()> play, std::function<void()> stop) {
    auto clicked = [&scene](std::function<void()> action) {
        engine::Engine* engine = &scene.engine();
        return [engine, action](engine::Button&) {
            TapSound::play(*engine);
            action();
        };
    };
    auto& switcher = bar.addComponent<PlayPauseSwitch>();
    switcher.player = &player;
    switcher.pauseButton =
        &Layout::iconButton(scene, bar, "PauseBtn", "btn_pause", "멈춤", kControl, kPauseOrPlayAt, clicked(std::move(pause))).gameObject();
    switcher.playButton =
        &Layout::iconButton(scene, bar, "PlayBtn", "btn_play", "재생", kControl, kPauseOrPlayAt, clicked(std::move(play))).gameObject();
    // Nothing plays before the screen starts its video.
    switcher.pauseButton->setActive(false);
    Layout::iconButton(scene, bar, "StopBtn", "btn_stop", "정지", kControl, kStopAt, [stop](engine::Button&) { stop(); });
}

// The mute switch of the video screen, at the top right.
void muteSwitch(engine::Scene& scene, engine::GameObject& canvas, engine::Ref<engine::VideoTexturePlayer> player) {
    auto& holder = scene.createObject("SoundToggle", &canvas);
    Layout::anchor(holder, {1, 1});
    holder.transform().setAnchoredPosition({-226, -80});
    holder.transform().setSize({112, 112});
    auto& toggle = holder.addComponent<SoundToggleSetting_Video>();
    toggle.m_srcVideo = player;
    engine::Ref<SoundToggleSetting_Video> self(&toggle);
    auto flip = [self](engine::Button&) {
        if (self) self->SoundToggleChangedHandler();
    };
    toggle.muteBtn_On = &Layout::iconButton(scene, holder, "SoundOn", "btn_sound_on", "소리 켬", {112, 112}, {0, 0}, flip).gameObject();
    toggle.muteBtn_Off = &Layout::iconButton(scene, holder, "SoundOff", "btn_sound_off", "소리 끔", {112, 112}, {0, 0}, flip).gameObject();
}

}  // namespace

void buildVideoScene(engine::Scene& scene) {
    VideoLayout layout = buildLayout(scene);
    auto& playerObject = scene.createObject("VideoPlayer");
    auto& player = playerObject.addComponent<engine::VideoTexturePlayer>();
    layout.picture->texture = player.texture();
    auto& screen = scene.createObject("Video_Controll").addComponent<Video_Controll>();
    engine::Ref<Video_Controll> self(&screen);
    screen.currentCanvas = layout.canvas;
    screen.videoUI = layout.frame;
    screen.rawImage = layout.picture;
    screen.m_srcVideo = &player;
    screen.errorMessage = layout.message;
    screen.backBtn = &backToCameraButton(scene, *layout.canvas, [self] {
        if (self) self->GotoAR();
    });
    controlButtons(
        scene, *layout.controls, player,
        [self] {
            if (self) self->PauseVideo();
        },
        [self] {
            if (self) self->PlayVideo();
        },
        [self] {
            if (self) self->StopVideo();
        });
    Layout::homeButton(scene, *layout.canvas);
    muteSwitch(scene, *layout.canvas, &player);
}

void buildEngineVideoScene(engine::Scene& scene) {
    VideoLayout layout = buildLayout(scene);
    auto& player = scene.createObject("VideoPlayer").addComponent<engine::VideoPlayer>();
    // The screen plays it when it has been prepared.
    player.playOnAwake = false;
    auto& screen = scene.createObject("VideoPlayerControl").addComponent<VideoPlayerControl>();
    engine::Ref<VideoPlayerControl> self(&screen);
    screen.canvas = layout.canvas->getComponent<engine::Canvas>();
    screen.currentCanvas = layout.canvas;
    screen.videoUI = layout.frame;
    screen.screen = layout.picture;
    screen.videoPlayer = &player;
    screen.errorMessage = layout.message;
    // This screen leaves its back button where the layout puts it, beside the home button.
    Layout::backAndHomeButtons(scene, *layout.canvas);
    for (engine::GameObject* child : layout.canvas->children())
        if (child->name() == "BackBtn") screen.backBtn = child;
    // This screen's stop has no click of its own: the layout gives it one, as the others.
    engine::Engine* engine = &scene.engine();
    controlButtons(
        scene, *layout.controls, player,
        [self] {
            if (self) self->PauseVideo();
        },
        [self] {
            if (self) self->PlayBtnClick();
        },
        [self, engine] {
            TapSound::play(*engine);
            if (self) self->StopVideo();
        });
}
