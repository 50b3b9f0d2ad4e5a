/*
 * Drives one video from address to picture and, at its end, back to the camera. start() loads the
 * address, the player's prepareCompleted signal leads to ShowMovie(), and that plays and reveals
 * the picture once a frame has come. update() watches the player and keeps vid_isReady and
 * vid_isPlaying in step with it; the stop, pause and seek methods act only while vid_isPlaying is
 * set. The end and error signals clear that flag again.
 */
#include "app/viewers/VideoPlayerControl.h"

#include <filesystem>
#include <system_error>

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

void VideoPlayerControl::awake() {
    // Both the picture and the player are needed; without either, nothing is subscribed and the
    // play, pause, stop and seek calls do nothing.
    isVideoSet = screen && videoPlayer;
    if (screen) screen->color = {1, 1, 1, 0};
    if (auto* holder = engine().findWithTag("AudioList")) audioList = holder->getComponent<AudioList>();
    if (backBtn) backBtn_RT = &backBtn->transform();
    if (videoUI) videoUI_RT = &videoUI->transform();
    if (currentCanvas) currentCanvas_RT = &currentCanvas->transform();
}

void VideoPlayerControl::onEnable() {
    // subscribed_ keeps a second enable from adding the handlers twice, which would run each of
    // them twice for one event.
    if (!isVideoSet || subscribed_) return;
    engine::Ref<VideoPlayerControl> self(this);
    prepared_ = videoPlayer->prepareCompleted.subscribe([self](engine::VideoPlayer& p) {
        if (self) self->PrepareCompleted(p);
    });
    finished_ = videoPlayer->loopPointReached.subscribe([self](engine::VideoPlayer& p) {
        if (self) self->OnMovieFinished(p);
    });
    failed_ = videoPlayer->errorReceived.subscribe([self](engine::VideoPlayer& p, const std::string& why) {
        if (self) self->OnMovieError(p, why);
    });
    subscribed_ = true;
}

void VideoPlayerControl::onDisable() {
    if (!subscribed_ || !videoPlayer) return;
    videoPlayer->prepareCompleted.unsubscribe(prepared_);
    videoPlayer->loopPointReached.unsubscribe(finished_);
    videoPlayer->errorReceived.unsubscribe(failed_);
    // Cleared so that the next onEnable() subscribes afresh.
    subscribed_ = false;
}

void VideoPlayerControl::start() { Load(address(), nullptr, nullptr); }

// Without a current DataManager the video is set to loop, and OnMovieFinished() then never leaves
// the screen. With one, the address is checked against the disk first.
std::string VideoPlayerControl::address() {
    if (!DataManager::current) {
        if (videoPlayer) videoPlayer->isLooping = true;
        std::string url = VideoScreen::fileAddress(engine());
        engine().log().info(url);
        return url;
    }
    std::string url = VideoScreen::fileAddress(engine());
    engine().log().info("URL : " + url);
    // A "file://" address is not a path: where no file answers to it, the plain path is used.
    std::error_code error;
    // This overload of exists() reports trouble through the error code instead of throwing, and a
    // failed check counts as no file.
    if (!std::filesystem::exists(url, error)) {
        url = VideoScreen::folder(engine()) + "/" + VideoScreen::fileName();
        engine().log().info("change URL : " + url);
    }
    return url;
}

void VideoPlayerControl::Load(const std::string& videoName, Action end, Action begin) {
    if (videoPlayer) videoPlayer->setEnabled(true);
    // Fully transparent by default, so the picture stays unseen until ShowMovie() turns it white.
    if (screen) screen->color = TRANSPER_COLOR;
    SetVideoUrl(videoName);
    // A null callback leaves the one set earlier in place rather than clearing it.
    if (end) endCallBack = std::move(end);
    if (begin) startCallBack = std::move(begin);
}

void VideoPlayerControl::SetVideoUrl(const std::string& url) {
    if (!videoPlayer) return;
    videoPlayer->source = engine::VideoPlayer::Source::Url;
    videoPlayer->setUrl(url);
    engine().log().info("URL : " + videoPlayer->url());
}

void VideoPlayerControl::PrepareCompleted(engine::VideoPlayer& player) {
    // Only this screen's own player may start the picture.
    if (&player != videoPlayer.get()) return;
    startTask("ShowMovie", ShowMovie(videoPlayer));
}

// Runs over several frames, and the player can go away during any wait, so the Ref is tested again
// after each one.
engine::Task VideoPlayerControl::ShowMovie(engine::Ref<engine::VideoPlayer> player) {
    if (!player) co_return;
    player->play();
    // An error or the end means no frame is coming: waiting stops there.
    while (player && player->frame() <= 0) {
        if (!player->isPlaying() && !player->isPaused()) co_return;
        co_await engine::nextFrame();
    }
    if (!player) co_return;
    // Track 0 is silent from here until the frame that takes the new texture has ended.
    player->setDirectAudioMute(0, true);
    if (screen) screen->texture = player->texture();
    co_await engine::endOfFrame();
    if (!player) co_return;
    player->setDirectAudioMute(0, false);
    engine().log().info("OnFirstFrameReady");
    if (screen) screen->color = engine::Color::white();
    Resize();
    if (startCallBack) {
        // Moved out and cleared before the call, so it runs once, and a callback that sets a new
        // one through Load() does not have it wiped.
        Action once = std::move(startCallBack);
        startCallBack = nullptr;
        once();
    }
    if (screen) screen->setEnabled(true);
}

engine::Task VideoPlayerControl::PrepareVideo(bool onPlay) {
    vid_isPlaying = false;
    if (!videoPlayer) co_return;
    engine::Ref<engine::VideoPlayer> player = videoPlayer;
    // Readiness is polled every half second, so play can follow it by about that long.
    player->prepare();
    while (player && !player->isPrepared()) co_await engine::seconds(0.5);
    if (!player) co_return;
    vid_isReady = true;
    engine().log().info("동영상이 준비가 끝났습니다.");
    Resize();
    if (onPlay) {
        engine().log().info("play after prepare");
        PlayVideo();
    }
}

void VideoPlayerControl::PlayVideo() {
    engine().log().info("PlayVideo isVideoSet " + std::to_string(isVideoSet) + " vid_isReady " + std::to_string(vid_isReady));
    // PrepareVideo() sets vid_isReady and update() clears it once the player runs, so this acts
    // only between the two.
    if (isVideoSet && vid_isReady) videoPlayer->play();
}

void VideoPlayerControl::PlayBtnClick() {
    // Play alone does not resume a paused video: the pause toggles back.
    if (isVideoSet && videoPlayer->isPaused()) return PauseVideo();
    // A player that is not prepared goes through PrepareVideo(), which calls PlayVideo() itself
    // when it is done.
    if (isVideoSet && !videoPlayer->isPrepared()) {
        startTask("PrepareVideo", PrepareVideo(true));
        return;
    }
    PlayVideo();
}

void VideoPlayerControl::StopVideo() {
    if (!isVideoSet || !vid_isPlaying) return;
    videoPlayer->stop();
    OnMovieStop();
}

void VideoPlayerControl::OnMovieStop() {
    engine().log().info("Event for movie Stop called");
    vid_isPlaying = false;
}

void VideoPlayerControl::PauseVideo() {
    // vid_isPlaying stays true through a pause, which is what lets a second call get past this
    // line and resume.
    if (!isVideoSet || !vid_isPlaying) return;
    if (videoPlayer->isPaused()) {
        engine().log().info("2");
        videoPlayer->play();
    } else {
        engine().log().info("1");
        videoPlayer->pause();
    }
}

void VideoPlayerControl::Select_Time(float time) {
    if (isVideoSet && vid_isPlaying) videoPlayer->setTime(time);
}

void VideoPlayerControl::SetVolume(float f) {
    if (videoPlayer) videoPlayer->setDirectAudioVolume(0, f);
}

void VideoPlayerControl::OnMovieFinished(engine::VideoPlayer& player) {
    engine().log().info("Event for movie end called");
    // A looping player goes on by itself: stopping it here would end the loop at its first turn.
    if (player.isLooping) return;
    player.stop();
    vid_isPlaying = false;
    // Without a current DataManager the screen stays open after the video has stopped.
    if (DataManager::current) leave();
}

void VideoPlayerControl::leave() {
    // The way back to the camera is taken once, however often this is called.
    if (leaving_) return;
    leaving_ = true;
    VideoScreen::backToCamera();
}

void VideoPlayerControl::OnMovieError(engine::VideoPlayer&, const std::string& error) {
    engine().log().warning("videoPlayer Error = " + error);
    // The screen is not left on an error; the message shows and the user decides.
    vid_isPlaying = false;
    if (errorMessage) errorMessage->setActive(true);
}

void VideoPlayerControl::update() {
    readKeys();
    // The one place here that sets vid_isPlaying to true. It looks at the player itself, so it
    // notices a start from ShowMovie() as well as from PlayVideo().
    if (!vid_isPlaying && videoPlayer && videoPlayer->isPlaying()) {
        vid_isReady = false;
        vid_isPlaying = true;
    }
    // The stored size starts at 0 by 0, so the first update lays the screen out. Resize() stores
    // both sides, so when both changed the second test no longer holds.
    if (engine().screen().width() != m_iOrgWidth) Resize();
    if (engine().screen().height() != m_iOrgHeight) Resize();
}

void VideoPlayerControl::readKeys() {
    const engine::Input& input = engine().input();
    // One chain, so a single key acts in a frame; P wins over S when both are released together.
    if (input.getKeyUp(engine::Key::P)) {
        PlayVideo();
    } else if (input.getKeyUp(engine::Key::S)) {
        StopVideo();
    } else if (input.getKeyUp(engine::Key::Space)) {
        engine().log().info("일시중지");
        PauseVideo();
    } else if (input.getKeyUp(engine::Key::T) || input.getKeyUp(engine::Key::Y)) {
        // Taken, and kept for nothing yet: a key further down the list does not act with them.
    } else if (input.getKeyUp(engine::Key::X)) {
        Select_Time(2);
    }
}

// Storing the size comes first: update() compares against it and would otherwise call this every
// frame. The canvas and the scale of the video frame are then both worked out from that size.
void VideoPlayerControl::Resize() {
    const engine::Screen& s = engine().screen();
    m_iOrgWidth = s.width();
    m_iOrgHeight = s.height();
    currentOrient = VideoScreen::orientOf(m_iOrgWidth, m_iOrgHeight);
    bool vertical = currentOrient == orient::Vertical;
    if (canvas) {
        canvas->referenceResolution = vertical ? engine::Vec2{1280, 1280} : engine::Vec2{1280, 720};
        canvas->screenMatchMode = vertical ? engine::ScreenMatchMode::Shrink : engine::ScreenMatchMode::Expand;
    }
    float r = VideoScreen::frameScale(m_iOrgWidth, m_iOrgHeight);
    if (videoUI_RT) videoUI_RT->setLocalScale({r, r, r});
}
