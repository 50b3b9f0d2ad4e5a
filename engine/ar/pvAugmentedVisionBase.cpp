/*
 * Shows the device camera's picture on a plane before the main camera and shapes the view to fit
 * it. baseStart() settles the settings, builds the plane with its capture buffer and creates the
 * camera if the permission is there; otherwise baseUpdate() keeps checking for it. PrepareCamera()
 * relies on the settled settings and the plane, so it belongs after baseStart(), while
 * UpdateCamera() fills the plane's buffer. Two flags link these steps: whether a camera is wanted
 * and whether creation was tried. baseDisable() clears both, so the cycle can begin again.
 */
#include "engine/ar/pvAugmentedVisionBase.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Input.h"
#include "engine/platform/Permissions.h"
#include "engine/world/Camera.h"
#include "vision/VideoCaptureAPI.h"

namespace engine {

float pvAugmentedVisionBase::screenRotation(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait: return -90;
        case ScreenOrientation::LandscapeRight: return 180;
        case ScreenOrientation::PortraitUpsideDown: return 90;
        default: return 0;
    }
}

void pvAugmentedVisionBase::awake() {
    // The answer is not waited for here; baseUpdate() notices the grant by polling.
    if (!engine().permissions().isGranted(kCameraPermission)) engine().permissions().requestWithoutAnswer(kCameraPermission);
}

void pvAugmentedVisionBase::baseStart() {
    m_videoParameters.check();
    // Read after check(), so that the buffer's size and the mode asked of the service agree.
    int mode = m_videoParameters.videoCaptureMode;
    m_pvVideoParams = {mode, m_videoParameters.UseFrontal ? 1 : 0, 2, -1, -1};
    Camera* camera = Camera::main(engine());
    GameObject& plane = engine().createObject("pvVideoPlane", camera ? &camera->gameObject() : nullptr);
    planeObject_ = &plane;
    auto& videoPlane = plane.addComponent<pvVideoPlane>();
    videoPlane.Allocate(pvVideoCaptureParameters::captureWidth(mode), pvVideoCaptureParameters::captureHeight(mode));
    m_capturePlane = &videoPlane;
    cameraWanted_ = true;
    if (engine().permissions().isGranted(kCameraPermission)) createCamera();
}

void pvAugmentedVisionBase::createCamera() {
    vision::VideoCaptureAPI* service = vision::VideoCaptureAPI::instance();
    // Set before the service is looked up: a failed try counts too, which keeps baseUpdate() from
    // trying again each frame and lets cameraMissing() report it.
    cameraCreated_ = true;
    if (!service) return;
    service->pvCamera_create(m_pvVideoParams.m_resolutionMode, m_pvVideoParams.m_frontal, m_pvVideoParams.m_focusMode,
                             m_pvVideoParams.m_whileBalanceMode);
    engine().log().info("camera: " + service->describe() + " at " + std::to_string(service->width()) + "x" +
                        std::to_string(service->height()));
    engine().trace().emit("camera_created", {{"source", service->describe()}, {"width", service->width()}, {"height", service->height()}});
    if (!service->hasCamera()) engine().log().warning("no camera: " + service->describe());
}

bool pvAugmentedVisionBase::cameraMissing() const {
    vision::VideoCaptureAPI* service = vision::VideoCaptureAPI::instance();
    return cameraCreated_ && (!service || !service->hasCamera());
}

void pvAugmentedVisionBase::PrepareCamera() {
    Camera* camera = Camera::main(engine());
    if (!camera) {
        engine().log().warning("no main camera: the camera picture is not shown");
        return;
    }
    const Screen& screen = engine().screen();
    float rotation = screenRotation(screen.orientation());
    if (auto* service = vision::VideoCaptureAPI::instance()) service->setScreenRotation(static_cast<int>(rotation));

    const float toRadians = 3.1415926f / 180;
    // The tangent of half the capture's angle. At 60 degrees it is 0.577, so at scale 1 a 640 x
    // 480 picture gets a plane about 230.9 high and 307.9 wide.
    float halfFov = std::tan(m_videoParameters.CameraVerticalFOV * toRadians / 2);
    float w = static_cast<float>(pvVideoCaptureParameters::captureWidth(m_videoParameters.videoCaptureMode));
    float h = static_cast<float>(pvVideoCaptureParameters::captureHeight(m_videoParameters.videoCaptureMode));
    float s = m_videoParameters.VideoPlaneScale;
    // The plane spans the capture's field of view at its distance, as large as the poses
    // are scaled, so that a pose lands on its page in the picture.
    float planeHeight = 2 * kPlaneDistance * halfFov * s;
    float planeWidth = planeHeight * w / h;
    // At -90 or 90 degrees the picture lies on its side, so its width and height swap on the
    // screen; at 0 and 180 they do not.
    bool quarter = std::fabs(std::fabs(rotation) - 90) < 1;
    float uprightWidth = quarter ? planeHeight : planeWidth;
    float uprightHeight = quarter ? planeWidth : planeHeight;
    float screenAspect = static_cast<float>(screen.width()) / static_cast<float>(std::max(1, screen.height()));
    // The tangent of half the vertical view angle that makes the chosen side fill the screen.
    // Fitting the width divides by the aspect, as the field of view is vertical: the 230.9 x 307.9
    // plane turned upright on a 1080 x 1920 screen gives 230.9 / (400 * 0.5625) = 1.026, or about
    // 91.5 degrees.
    float halfView = m_videoParameters.videoPlaneFittingMode == pvVideoPlaneFittingMode::FitScreenVertically
                         ? uprightHeight / (2 * kPlaneDistance)
                         : uprightWidth / (2 * kPlaneDistance * screenAspect);
    camera->fieldOfView = 2 * std::atan(halfView) / toRadians;
    camera->transform().setLocalPosition({0, 0, 0});
    camera->transform().setLocalRotation(Quat::identity());
    if (GameObject* plane = planeObject_.get()) {
        plane->transform().setLocalPosition({0, 0, -kPlaneDistance});
        plane->transform().setLocalRotation(Quat::angleAxis(rotation, {0, 0, 1}));
        // A front camera's picture shows as in a mirror, as its poses do.
        plane->transform().setLocalScale({m_videoParameters.MirrorVideo ? -planeWidth : planeWidth, planeHeight, 1});
    }
}

bool pvAugmentedVisionBase::UpdateCamera() {
    // The camera's pictures come from a thread of their own.
    if (cameraCreated_) engine().requestFrame();
    pvVideoPlane* plane = m_capturePlane.get();
    if (plane) pvCamera_getImage(plane->buffer());
    return true;
}

bool pvAugmentedVisionBase::isDoubleTap() const {
    const Input& input = engine().input();
    if (input.touchCount() != 1) return false;
    const Touch& touch = input.touch(0);
    // Judged from the one touch that has just begun: its deltaTime must lie strictly between 0 and
    // 1 and its movement stay under 10. A deltaTime of 0.3 with a movement of 4 passes; a movement
    // of 12 does not.
    return touch.phase == TouchPhase::Began && touch.deltaTime > 0 && touch.deltaTime < 1 && touch.deltaPosition.length() < 10;
}

void pvAugmentedVisionBase::baseUpdate() {
    if (cameraWanted_ && !cameraCreated_ && engine().permissions().isGranted(kCameraPermission)) createCamera();
    if (isDoubleTap())
        if (auto* service = vision::VideoCaptureAPI::instance()) service->pvCamera_focus();
}

void pvAugmentedVisionBase::baseDisable() {
    // The object is destroyed through its reference first; both references are then dropped, since
    // the video plane is a component of that object.
    if (GameObject* plane = planeObject_.get()) engine().destroy(*plane);
    planeObject_.reset();
    m_capturePlane.reset();
    if (cameraCreated_)
        if (auto* service = vision::VideoCaptureAPI::instance()) service->pvCamera_delete();
    cameraCreated_ = false;
    cameraWanted_ = false;
}

}  // namespace engine
