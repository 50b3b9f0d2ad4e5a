#pragma once

#include <string>

#include "app/audio/AudioList.h"
#include "app/viewers/VideoScreen.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoTexturePlayer.h"

// The video screen: plays the recognised page's video full screen through the
// video-texture player, shows the picture once the first frame is there, keeps the back
// button at the top left of the canvas (portrait) or of the picture (landscape), and goes
// back to the camera when the video ends or the back-to-camera button is pressed. A video
// that cannot be played leaves a short message and the buttons.
class Video_Controll : public engine::Component {
public:
    using orient = VideoScreen::orient;

    engine::Ref<engine::GameObject> currentCanvas;
    engine::Ref<engine::GameObject> backBtn;
    engine::Ref<engine::VideoTexturePlayer> m_srcVideo;
    bool m_bUpdate = true;
    bool isPlay = false;
    orient currentOrient = orient::Vertical;
    engine::Ref<engine::RawImage> rawImage;
    engine::Ref<AudioList> audioList;
    std::string btnSndStr = "BtnSnd";
    engine::Ref<engine::GameObject> videoUI;
    engine::Transform* currentCanvas_RT = nullptr;
    engine::Transform* backBtn_RT = nullptr;
    engine::Transform* videoUI_RT = nullptr;
    int m_iOrgWidth = 0, m_iOrgHeight = 0;
    // Shown when the video cannot be played.
    engine::Ref<engine::GameObject> errorMessage;

    void GotoAR();
    void StopVideo();
    void PauseVideo();
    void PlayVideo();
    void Resize();

    void OnReady();
    void OnFirstFrameReady();
    void OnError(int errorCode, int errorCodeExtra);
    void OnEnd();
    void OnResize();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void placeBackButton();
    void playClick();
    // Once only: the end and a pending back-to-camera press must not both move.
    void leave();
    bool leaving_ = false;
};
