#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "vision/pvAugmentedVision.h"

namespace vision {

class CameraSource;

// How the synthetic source shows a page picture: where and how large in the frame (shares
// of the frame's width and height), turned in the picture's plane and tilted back (degrees),
// blurred (pixels), with noise (grey levels) and light (1 as it is, less is dimmer).
struct SyntheticView {
    float width = 0.6f;
    float centreX = 0.5f, centreY = 0.5f;
    float roll = 0, tilt = 0;
    float blur = 0, noise = 0, light = 1;
};

// The camera service: one for the process, made on first use. A camera is created at one
// of the resolution modes (1: 640 x 480, 2: 1280 x 720; 0 and 3 are taken as their
// neighbours) and deleted; `pvCamera_getImage` copies its latest frame into a buffer of
// that size. What the camera shows is chosen apart from it: a webcam, a picture file, a
// video file or a synthetic view of a page; without a choice, the first webcam. When what
// was chosen cannot be had (no webcam, one that will not open), there is no camera: no frame
// comes, and the camera screen says so to its user. When the screen is turned a quarter (a portrait
// screen), frames come as a phone's sensor gives them: turned a quarter the other way.
// Calls come from one thread (the app's main thread); webcams and videos are read on a
// thread of their own.
class PV_API VideoCaptureAPI {
public:
    static VideoCaptureAPI* instance();
    ~VideoCaptureAPI();

    // "webcam", "webcam:N", "file:PATH", "video:PATH", or "" for the default. False, with
    // the reason, for a spelling it does not know or a file it cannot read; the choice
    // stands even while no camera is created.
    bool choose(const std::string& source, std::string& why);
    // Puts a picture before the camera, as `choose("file:" + path)`.
    bool showPicture(const std::string& path, std::string& why);
    bool showSynthetic(const std::string& pagePath, const SyntheticView& view, std::string& why);
    // What the camera shows, for logs: "webcam 0", "file PATH" ...
    std::string describe() const;

    void pvCamera_create(int resolutionMode, int frontal, int focusMode, int whiteBalanceMode);
    void pvCamera_focus();
    void pvCamera_delete();

    bool created() const { return created_; }
    // Created, and something to show: a webcam, a picture, a video or a synthetic view.
    bool hasCamera() const { return created_ && source_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // How many times focus was asked for since the camera was created.
    int focusCount() const { return focusCount_; }
    // The screen's turn about the view axis in degrees (0, 90, 180, 270, or negative).
    void setScreenRotation(int degrees);

    // Copies the latest frame into width x height RGBA pixels; 1 when a frame was copied,
    // 0 when there is no camera or no frame yet.
    int getImage(std::uint8_t* buffer);

private:
    VideoCaptureAPI();
    void openSource();

    std::string choice_;
    std::string pagePath_;
    SyntheticView view_;
    std::unique_ptr<CameraSource> source_;
    std::string missing_;  // why there is no camera, while there is none
    bool created_ = false;
    int width_ = 0, height_ = 0;
    int focusCount_ = 0;
    int screenRotation_ = 0;
};

}  // namespace vision
