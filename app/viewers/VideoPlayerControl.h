#pragma once

#include <functional>
#include <string>

#include "app/audio/AudioList.h"
#include "app/viewers/VideoScreen.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"

// The second video screen, on the engine's video player: the same video, full screen, back
// to the camera at its end. It fits the canvas to the screen's shape, shows the picture
// only once a frame has been decoded, and answers keys for trying it on a desktop
// (P play, S stop, Space pause or resume, X to two seconds). A video that cannot be played
// leaves a short message and the buttons.
class VideoPlayerControl : public engine::Component {
public:
    using orient = VideoScreen::orient;
    using Action = std::function<void()>;

    engine::Ref<engine::Canvas> canvas;
    float I_H = 720, I_W = 1280;
    float B_W = 0, B_H = 0;
    Action endCallBack;
    Action startCallBack;
    engine::Color TRANSPER_COLOR{0, 0, 0, 0};
    engine::Ref<engine::GameObject> currentCanvas;
    engine::Ref<engine::GameObject> backBtn;
    engine::Ref<engine::GameObject> videoUI;
    engine::Ref<engine::RawImage> screen;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    bool vid_isLooping = false;
    bool vid_isReady = false;
    bool vid_isPlaying = false;
    int m_iOrgWidth = 0, m_iOrgHeight = 0;
    bool isVideoSet = false;
    orient currentOrient = orient::Vertical;
    engine::Ref<AudioList> audioList;
    engine::Transform* currentCanvas_RT = nullptr;
    engine::Transform* backBtn_RT = nullptr;
    engine::Transform* videoUI_RT = nullptr;
    // Shown when the video cannot be played.
    engine::Ref<engine::GameObject> errorMessage;

    void Load(const std::string& videoName, Action endCallBack, Action startCallBack);
    void SetVideoUrl(const std::string& url);
    engine::Task PrepareVideo(bool onPlay);
    engine::Task ShowMovie(engine::Ref<engine::VideoPlayer> player);
    void PlayVideo();
    // The play button: a paused player resumes; one that is not prepared (never, or stopped
    // since) is prepared and then plays; a prepared one plays as PlayVideo says.
    void PlayBtnClick();
    void StopVideo();
    void PauseVideo();
    void Select_Time(float time);
    void SetVolume(float f);
    void Resize();

    void PrepareCompleted(engine::VideoPlayer& player);
    void OnMovieFinished(engine::VideoPlayer& player);
    void OnMovieError(engine::VideoPlayer& player, const std::string& error);
    void OnMovieStop();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

private:
    std::string address();
    void readKeys();
    void leave();
    engine::Signal<engine::VideoPlayer&>::Id prepared_ = 0, finished_ = 0;
    engine::Signal<engine::VideoPlayer&, const std::string&>::Id failed_ = 0;
    bool subscribed_ = false;
    bool leaving_ = false;
};
