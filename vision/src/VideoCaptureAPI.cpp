/*
 * Keeps one camera for the process: a source is chosen as text, and its upright frames are turned
 * into the sensor's orientation and written as RGBA into the caller's buffer. A choice made before
 * the camera is created is only stored; one made afterwards reopens the source at once. Creation
 * fixes the frame size that both opening and fetching use, so no image comes before it.
 */
#include "vision/VideoCaptureAPI.h"

#include <cstring>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "vision/src/CameraPicture.h"
#include "vision/src/CaptureSource.h"
#include "vision/src/FrameFit.h"
#include "vision/src/StillSource.h"

namespace vision {

namespace {

// The rotation that turns an upright view into the sensor's frame for a screen turned by
// `degrees`: the picture is turned back as much, so that the turned screen shows it upright.
int sensorTurn(int degrees) {
    // The double modulo brings negative and large angles into 0 to 359: -90 becomes 270 and 450
    // becomes 90. Angles that are not quarter turns get -1, no turn.
    switch (((degrees % 360) + 360) % 360) {
        case 90: return cv::ROTATE_90_CLOCKWISE;
        case 180: return cv::ROTATE_180;
        case 270: return cv::ROTATE_90_COUNTERCLOCKWISE;
        default: return -1;
    }
}
}  // namespace

VideoCaptureAPI* VideoCaptureAPI::instance() {
    static VideoCaptureAPI service;
    return &service;
}

VideoCaptureAPI::VideoCaptureAPI() = default;
VideoCaptureAPI::~VideoCaptureAPI() = default;

// A refused source leaves the earlier choice and the open source as they were. True means the text
// was accepted, not that the source opened; describe() tells that.
bool VideoCaptureAPI::choose(const std::string& source, std::string& why) {
    auto startsWith = [&](const char* prefix) { return source.rfind(prefix, 0) == 0; };
    if (source.empty() || source == "webcam") {
        choice_ = source;
    } else if (startsWith("webcam:")) {
        std::string number = source.substr(7);
        // One to three digits and nothing else, so the std::stoi in openSource can neither throw
        // nor overflow.
        if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos) {
            why = "a webcam is chosen by its number: webcam:0, webcam:1 ...";
            return false;
        }
        choice_ = source;
    } else if (startsWith("file:")) {
        if (!CameraPicture::check(source.substr(5), why)) return false;
        choice_ = source;
    } else if (startsWith("video:")) {
        if (!std::filesystem::is_regular_file(source.substr(6))) {
            why = "the video " + source.substr(6) + " is not there";
            return false;
        }
        choice_ = source;
    } else {
        why = "the camera is webcam, webcam:N, file:PATH or video:PATH";
        return false;
    }
    if (created_) openSource();
    return true;
}

bool VideoCaptureAPI::showPicture(const std::string& path, std::string& why) { return choose("file:" + path, why); }

bool VideoCaptureAPI::showSynthetic(const std::string& pagePath, const SyntheticView& view, std::string& why) {
    if (!CameraPicture::check(pagePath, why)) return false;
    choice_ = "synthetic:" + pagePath;
    // The path and view must be stored before openSource, which reads both.
    pagePath_ = pagePath;
    view_ = view;
    if (created_) openSource();
    return true;
}

std::string VideoCaptureAPI::describe() const {
    if (source_) return source_->describe();
    if (created_) return missing_;
    return choice_.empty() ? "the first webcam" : choice_;
}

void VideoCaptureAPI::openSource() {
    // The old source is let go before the new one opens, so the same device is not held twice.
    source_.reset();
    std::string why;
    if (choice_.rfind("file:", 0) == 0) {
        // The lambda's copy of the Mat shares its pixels by reference count, which keeps them
        // alive as long as the source.
        cv::Mat picture = CameraPicture::read(choice_.substr(5), why);
        if (!picture.empty())
            source_ = std::make_unique<StillSource>([picture](int w, int h) { return FrameFit::fitted(picture, w, h, false); },
                                                    "file " + choice_.substr(5));
    } else if (choice_.rfind("synthetic:", 0) == 0) {
        cv::Mat page = CameraPicture::read(pagePath_, why);
        SyntheticView view = view_;
        if (!page.empty())
            source_ = std::make_unique<StillSource>([page, view](int w, int h) { return FrameFit::synthetic(page, view, w, h); },
                                                    "synthetic view of " + pagePath_);
    } else if (choice_.rfind("video:", 0) == 0) {
        source_ = CaptureSource::video(choice_.substr(6), why);
    } else {
        int index = choice_.rfind("webcam:", 0) == 0 ? std::stoi(choice_.substr(7)) : 0;
        // Without a choice, a machine without a webcam has no camera, which is no fault.
        bool any = choice_.empty() || choice_ == "webcam";
        // A numbered webcam is tried even when its device file is absent, so that `why` can give a
        // reason; plain "webcam" is then skipped and reads just "no camera".
        if (!any || std::filesystem::exists("/dev/video" + std::to_string(index)))
            source_ = CaptureSource::webcam(index, width_, height_, why);
    }
    missing_ = source_ ? std::string() : "no camera" + (why.empty() ? std::string() : ": " + why);
}

// Modes from 2 up give 1280 x 720, all lower ones 640 x 480. Calling it again reopens the source
// and restarts the focus count.
void VideoCaptureAPI::pvCamera_create(int resolutionMode, int /*frontal*/, int /*focusMode*/, int /*whiteBalanceMode*/) {
    bool wide = resolutionMode >= 2;
    width_ = wide ? 1280 : 640;
    height_ = wide ? 720 : 480;
    created_ = true;
    focusCount_ = 0;
    openSource();
}

void VideoCaptureAPI::pvCamera_focus() {
    if (!created_) return;
    ++focusCount_;
    if (source_) source_->focus();
}

// The choice and the screen rotation stay, so a later create opens the same source again.
void VideoCaptureAPI::pvCamera_delete() {
    source_.reset();
    created_ = false;
}

void VideoCaptureAPI::setScreenRotation(int degrees) { screenRotation_ = degrees; }

// The buffer must hold width * height * 4 bytes, 1228800 at 640 x 480. It is left untouched when 0
// is returned.
int VideoCaptureAPI::getImage(std::uint8_t* buffer) {
    if (!created_ || !source_ || !buffer) return 0;
    int turn = sensorTurn(screenRotation_);
    // A quarter turn swaps the sides, so for a 640 x 480 sensor the source is asked for 480 x 640,
    // which is 640 x 480 once turned.
    bool quarter = turn == cv::ROTATE_90_CLOCKWISE || turn == cv::ROTATE_90_COUNTERCLOCKWISE;
    cv::Mat upright;
    std::uint64_t serial = 0;
    if (!source_->frame(quarter ? height_ : width_, quarter ? width_ : height_, upright, serial)) return 0;
    cv::Mat sensor;
    if (turn >= 0) cv::rotate(upright, sensor, turn);
    else sensor = upright;
    // This Mat wraps the caller's memory; cvtColor writes straight into it because size and type
    // already match.
    cv::Mat out(height_, width_, CV_8UC4, buffer);
    cv::cvtColor(sensor, out, cv::COLOR_BGR2RGBA);
    return 1;
}

}  // namespace vision

extern "C" PV_API int32_t pvCamera_getImage(unsigned char* buffer) { return vision::VideoCaptureAPI::instance()->getImage(buffer); }
