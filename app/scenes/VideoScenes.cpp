#include "app/ui/SoundToggleSetting_Video.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "app/viewers/VideoPlayerControl.h"
#include "app/viewers/Video_Controll.h"
#include "app/viewers/VideoScreen.h"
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
    layout.controls = &scene.createObject("Controls", layout.canvas);
    layout.controls->transform().setSize({720, 110});
    layout.controls->transform().setAnchoredPosition({0, -560});
    return layout;
}

// The button's top left corner is what the screen places.
engine::GameObject& backToCameraButton(engine::Scene& scene, engine::GameObject& canvas, std::function<void()> press) {
    auto& button = Layout::button(scene, canvas, "BackBtn", "뒤로", {160, 90}, {0, 0}, [press](engine::Button&) { press(); });
    button.transform().setPivot({0, 1});
    return button.gameObject();
}

void controlButtons(engine::Scene& scene, engine::GameObject& bar, std::function<void()> pause, std::function<void()> play,
                    std::function<void()> stop) {
    Layout::button(scene, bar, "PauseBtn", "멈춤", {170, 90}, {-200, 0}, [pause](engine::Button&) { pause(); });
    Layout::button(scene, bar, "PlayBtn", "재생", {170, 90}, {0, 0}, [play](engine::Button&) { play(); });
    Layout::button(scene, bar, "StopBtn", "정지", {170, 90}, {200, 0}, [stop](engine::Button&) { stop(); });
}

// The mute switch of the video screen, at the top right.
void muteSwitch(engine::Scene& scene, engine::GameObject& canvas, engine::Ref<engine::VideoTexturePlayer> player) {
    auto& holder = scene.createObject("SoundToggle", &canvas);
    holder.transform().setAnchoredPosition({240, 455});
    holder.transform().setSize({200, 90});
    auto& toggle = holder.addComponent<SoundToggleSetting_Video>();
    toggle.m_srcVideo = player;
    engine::Ref<SoundToggleSetting_Video> self(&toggle);
    auto flip = [self](engine::Button&) {
        if (self) self->SoundToggleChangedHandler();
    };
    toggle.muteBtn_On = &Layout::button(scene, holder, "SoundOn", "소리 켬", {200, 90}, {0, 0}, flip).gameObject();
    toggle.muteBtn_Off = &Layout::button(scene, holder, "SoundOff", "소리 끔", {200, 90}, {0, 0}, flip).gameObject();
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
    screen.backBtn = &backToCameraButton(scene, *layout.canvas, [self] { if (self) self->GotoAR(); });
    controlButtons(
        scene, *layout.controls, [self] { if (self) self->PauseVideo(); }, [self] { if (self) self->PlayVideo(); },
        [self] { if (self) self->StopVideo(); });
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
    controlButtons(
        scene, *layout.controls, [self] { if (self) self->PauseVideo(); }, [self] { if (self) self->PlayBtnClick(); },
        [self] { if (self) self->StopVideo(); });
}
