#pragma once

namespace engine {

enum class pvVideoPlaneFittingMode { FitScreenHorizontally = 0, FitScreenVertically = 1 };

// The camera's settings, filled in the scene. The camera runs at a capture size chosen by
// its resolution mode: 0 is 320 x 240, 1 is 640 x 480, 2 is 1280 x 720, 3 is 1920 x 1080.
struct pvVideoCaptureParameters {
    bool useNativeCapture = true;
    int videoCaptureIndex = 0;
    int videoCaptureMode = 1;
    bool UseFrontal = false;
    bool MirrorVideo = false;
    pvVideoPlaneFittingMode videoPlaneFittingMode = pvVideoPlaneFittingMode::FitScreenHorizontally;
    float VideoPlaneScale = 1;
    float CameraVerticalFOV = 60;
    bool m_isVideoVerticallyFlipped = false;

    // Frames always come from the camera service, mirrored for the front camera, at
    // 640 x 480 or 1280 x 720: the smallest and largest modes become their neighbours, and
    // a mode outside the table the nearest of those two.
    void check();
    static int captureWidth(int mode);
    static int captureHeight(int mode);
};

}  // namespace engine
