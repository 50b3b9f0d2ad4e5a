#pragma once

#include "engine/ar/pvVideoCaptureOptions.h"
#include "engine/ar/pvVideoCaptureParameters.h"
#include "engine/ar/pvVideoPlane.h"
#include "engine/ar/pvVisionParameters.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Screen.h"
#include "vision/pvAugmentedVision.h"

namespace engine {

// The camera base of a tracking screen: asks for the camera permission, creates the camera
// through the camera service, shows its picture on a video plane before the main camera,
// sets the main camera up so that the plane fills the screen and poses line up with the
// picture, grabs a frame a frame, focuses on a double tap, and lets go of it all when
// disabled. The camera is created as soon as the permission is there, also when it is
// granted after the screen started.
class pvAugmentedVisionBase : public Component {
public:
    pvVideoCaptureParameters m_videoParameters;
    pvVisionParameters m_visionParameters;

    static constexpr const char* kCameraPermission = "android.permission.CAMERA";
    // How far ahead of the camera the video plane stands, in world units: behind anything
    // placed on a page.
    static constexpr float kPlaneDistance = 200;

    // The picture's turn about the view axis for the screen's orientation, in degrees.
    static float screenRotation(ScreenOrientation orientation);
    pvVideoPlane* capturePlane() const { return m_capturePlane.get(); }
    // The camera was created, and the camera service has none to give: no frame will come.
    bool cameraMissing() const;

protected:
    void awake() override;
    // Checks the settings, adds the video plane and creates the camera.
    void baseStart();
    void PrepareCamera();
    // Copies the camera's latest frame into the capture buffer.
    bool UpdateCamera();
    // Focus on a double tap; the camera once its permission arrives.
    void baseUpdate();
    // Lets go of the video plane and the camera.
    void baseDisable();

    Ref<pvVideoPlane> m_capturePlane;
    pvImage m_image{};
    pvVideoCaptureOptions m_pvVideoParams;

private:
    void createCamera();
    bool isDoubleTap() const;

    Ref<GameObject> planeObject_;
    bool cameraWanted_ = false;
    bool cameraCreated_ = false;
};

}  // namespace engine
