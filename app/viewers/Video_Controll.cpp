/*
 * Runs a video from loading to the return to the camera, led by the player's callbacks. `start`
 * hooks them up and loads the address, `OnReady` starts the playing, and both the end of the video
 * and the back press finish in `leave`. Meanwhile `update` places the back button each frame and,
 * as long as `m_bUpdate` is set, compares the screen with the size last measured. The transforms
 * that these steps move are taken once, in `awake`.
 */
#include "app/viewers/Video_Controll.h"

#include "app/audio/AudioManager.h"
#include "app/audio/SoundDelayCall.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/UiLayout.h"

void Video_Controll::awake() {
    // Alpha 0 hides the picture until `PlayVideo` or `OnFirstFrameReady` turns it opaque white.
    if (rawImage) rawImage->color = {1, 1, 1, 0};
    if (auto* holder = engine().findWithTag("AudioList")) audioList = holder->getComponent<AudioList>();
    if (backBtn) backBtn_RT = &backBtn->transform();
    if (videoUI) videoUI_RT = &videoUI->transform();
    if (currentCanvas) currentCanvas_RT = &currentCanvas->transform();
}

void Video_Controll::start() {
    if (m_srcVideo) {
        // Each callback tests this reference first, so a call that comes after the component is
        // gone does nothing. They are all set before `Load`, so that no early event is missed.
        engine::Ref<Video_Controll> self(this);
        m_srcVideo->onReady = [self] {
            if (self) self->OnReady();
        };
        m_srcVideo->onFirstFrameReady = [self] {
            if (self) self->OnFirstFrameReady();
        };
        m_srcVideo->onError = [self](int code, int extra) {
            if (self) self->OnError(code, extra);
        };
        m_srcVideo->onEnd = [self] {
            if (self) self->OnEnd();
        };
        m_srcVideo->onResize = [self] {
            if (self) self->OnResize();
        };
    }
    std::string address = VideoScreen::fileAddress(engine());
    // Without a manager there is no camera scene to return to, so the video repeats instead.
    if (!DataManager::current && m_srcVideo) m_srcVideo->loop = true;
    engine().log().info("video address: " + address);
    if (m_srcVideo) m_srcVideo->Load(address);
    Resize();
}

// Records the size it measured, which is what stops `update` from calling it again on the next
// frame. Portrait shrinks the video's object on all three axes; landscape sets the scale back to
// 1.
void Video_Controll::Resize() {
    const engine::Screen& screen = engine().screen();
    m_iOrgWidth = screen.width();
    m_iOrgHeight = screen.height();
    currentOrient = VideoScreen::orientOf(m_iOrgWidth, m_iOrgHeight);
    float r = VideoScreen::frameScale(m_iOrgWidth, m_iOrgHeight);
    if (currentOrient == orient::Horizontal) engine().log().info("Horizontal");
    else engine().log().info("Vertical " + std::to_string(m_iOrgWidth) + " x " + std::to_string(m_iOrgHeight));
    if (videoUI_RT) videoUI_RT->setLocalScale({r, r, r});
}

void Video_Controll::update() {
    // Comes before the `m_bUpdate` test, so the button keeps its place after the video has stopped
    // too.
    placeBackButton();
    if (!m_bUpdate) return;
    if (engine().screen().width() != m_iOrgWidth) Resize();
    // The call above stores both sizes, so a turn of the screen that changes both is handled once.
    if (engine().screen().height() != m_iOrgHeight) Resize();
}

// The rectangle and the drop both depend on the orientation that `Resize` stored. On a 720 x 1280
// canvas in portrait the button goes to (-340, 620); its depth is left alone.
void Video_Controll::placeBackButton() {
    bool vertical = currentOrient == orient::Vertical;
    engine::GameObject* against = vertical ? currentCanvas.get() : videoUI.get();
    if (!backBtn_RT || !against) return;
    auto rect = engine::UiLayout::localRect(*against, engine().screen());
    if (!rect) return;
    engine::Vec2 at = VideoScreen::backButtonPlace({rect->width, rect->height}, vertical ? 20.0f : 10.0f);
    backBtn_RT->setLocalPosition({at.x, at.y, backBtn_RT->localPosition().z});
}

void Video_Controll::OnReady() {
    engine().log().info("OnReady");
    isPlay = true;
    PlayVideo();
}

void Video_Controll::PlayVideo() {
    if (m_srcVideo) m_srcVideo->Play();
    // Set again because `StopVideo` clears it. A size change missed while stopped is caught by the
    // next `update`, since the old size is still stored.
    m_bUpdate = true;
    isPlay = true;
    if (rawImage) rawImage->color = engine::Color::white();
}

void Video_Controll::OnFirstFrameReady() {
    engine().log().info("OnFirstFrameReady");
    if (rawImage) rawImage->color = engine::Color::white();
}

void Video_Controll::OnEnd() {
    // Cleared first, so that nothing below can bring the end in a second time.
    if (m_srcVideo) m_srcVideo->onEnd = nullptr;
    engine().log().info("OnEnd");
    if (m_srcVideo) m_srcVideo->SetSeekBarValue(0);
    isPlay = false;
    if (m_srcVideo) m_srcVideo->Stop();
    m_bUpdate = false;
    // Without a manager `leave` would use up its single move for nothing.
    if (DataManager::current) leave();
}

void Video_Controll::GotoAR() {
    engine::Ref<Video_Controll> self(this);
    engine::AudioClipPtr click = audioList ? audioList->GetAudioClip(btnSndStr) : nullptr;
    // The move waits for the callback. The video may have ended and moved on by then, in which
    // case `leave` ignores this second request.
    SoundDelayCall::press(*this, click, [self] {
        if (self && DataManager::current) self->leave();
    });
}

void Video_Controll::leave() {
    if (leaving_) return;
    leaving_ = true;
    VideoScreen::backToCamera();
}

void Video_Controll::playClick() {
    engine::AudioClipPtr click = audioList ? audioList->GetAudioClip(btnSndStr) : nullptr;
    if (click) AudioManager::Main(engine()).PlayNewSoundClip(click, click->name(), 1.0f, false, false, nullptr);
}

// Unlike `OnEnd`, this keeps the end callback and stays on the screen, so a later `PlayVideo` can
// still lead back to the camera. A missing click sound does not hold up the stop.
void Video_Controll::StopVideo() {
    playClick();
    if (m_srcVideo) m_srcVideo->SetSeekBarValue(0);
    isPlay = false;
    if (m_srcVideo) m_srcVideo->Stop();
    m_bUpdate = false;
}

// `m_bUpdate` stays set, so a paused picture still follows the screen's shape.
void Video_Controll::PauseVideo() {
    if (m_srcVideo) m_srcVideo->Pause();
}

void Video_Controll::OnResize() {
    engine().log().info("OnResize");
    Resize();
}

void Video_Controll::OnError(int errorCode, int errorCodeExtra) {
    engine().log().warning("OnError " + std::to_string(errorCode) + " " + std::to_string(errorCodeExtra));
    // A blank screen says nothing: the child sees why, and the buttons stay.
    if (errorMessage) errorMessage->setActive(true);
}

void Video_Controll::onDestroy() {
    isPlay = false;
    if (m_srcVideo) m_srcVideo->Stop();
}
