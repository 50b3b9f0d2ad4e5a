/*
 * Reads a webcam or video on a thread of its own and hands out the newest picture fitted to the
 * caller's view. The factories open the capture first, so a failure gives null and a reason
 * instead of an object. From then on only the reader uses capture_: it leaves pictures in latest_
 * under mutex_, where frame() collects them, and focus() and the destructor reach it through
 * atomic flags.
 */
#include "vision/src/CaptureSource.h"

#include <pthread.h>

#include <chrono>

#include "vision/src/FrameFit.h"

namespace vision {

std::unique_ptr<CaptureSource> CaptureSource::webcam(int index, int width, int height, std::string& why) {
    cv::VideoCapture capture;
    if (!capture.open(index, cv::CAP_V4L2)) {
        why = "webcam " + std::to_string(index) + " cannot be opened";
        return nullptr;
    }
    // Only a request: the camera may settle on another size, which frame() fits to the view
    // anyway.
    capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
    capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
    return std::unique_ptr<CaptureSource>(new CaptureSource(std::move(capture), false, "webcam " + std::to_string(index)));
}

std::unique_ptr<CaptureSource> CaptureSource::video(const std::string& path, std::string& why) {
    cv::VideoCapture capture;
    if (!capture.open(path, cv::CAP_ANY) || !capture.isOpened()) {
        why = "the video " + path + " cannot be opened";
        return nullptr;
    }
    return std::unique_ptr<CaptureSource>(new CaptureSource(std::move(capture), true, "video " + path));
}

CaptureSource::CaptureSource(cv::VideoCapture capture, bool isVideo, std::string description)
    : capture_(std::move(capture)), isVideo_(isVideo), description_(std::move(description)) {
    reader_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "nura-camera");
        // A capture library that throws stops the camera's pictures, not the process.
        try {
            read();
        } catch (...) {
            // frame() goes on giving the last picture read, if there was one.
            stop_ = true;
        }
    });
}

CaptureSource::~CaptureSource() {
    // Set before joining, or the reader would never leave its loop; the join still waits for a
    // read or sleep under way.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
}

void CaptureSource::read() {
    using Clock = std::chrono::steady_clock;
    double fps = isVideo_ ? capture_.get(cv::CAP_PROP_FPS) : 0;
    // A rate that is missing or out of range falls back to 30 a second; 25 gives 40 ms a picture.
    auto period = std::chrono::duration<double>(fps > 1 && fps < 240 ? 1.0 / fps : 1.0 / 30);
    auto due = Clock::now();
    int failures = 0;
    while (!stop_) {
        if (refocus_.exchange(false)) {
            // Turning autofocus off and on makes a webcam focus afresh.
            capture_.set(cv::CAP_PROP_AUTOFOCUS, 0);
            capture_.set(cv::CAP_PROP_AUTOFOCUS, 1);
        }
        // New on each round because latest_ shares its pixels: a reused matrix could be
        // overwritten while frame() reads it.
        cv::Mat picture;
        if (!capture_.read(picture) || picture.empty()) {
            // A video starts again at its end; a webcam that stops giving frames is given
            // a moment before it is asked again.
            if (isVideo_ && failures++ < 2) capture_.set(cv::CAP_PROP_POS_FRAMES, 0);
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        failures = 0;
        {
            std::lock_guard lock(mutex_);
            latest_ = picture;
            ++latestSerial_;
        }
        if (isVideo_) {
            due += std::chrono::duration_cast<Clock::duration>(period);
            auto now = Clock::now();
            if (due > now) std::this_thread::sleep_until(due);
            else due = now;
        }
    }
}

// fitted_ and fittedSerial_ are used outside the lock, so calls must not overlap. The fitting is
// redone only for a new picture or view size, and `upright` shares its pixels with the kept
// result.
bool CaptureSource::frame(int viewWidth, int viewHeight, cv::Mat& upright, std::uint64_t& serial) {
    cv::Mat picture;
    std::uint64_t pictureSerial;
    {
        std::lock_guard lock(mutex_);
        picture = latest_;
        pictureSerial = latestSerial_;
    }
    if (picture.empty()) return false;
    if (pictureSerial != fittedSerial_ || fitted_.cols != viewWidth || fitted_.rows != viewHeight) {
        // A webcam fills the view as a phone's camera does; a video shows whole.
        fitted_ = FrameFit::fitted(picture, viewWidth, viewHeight, !isVideo_);
        fittedSerial_ = pictureSerial;
    }
    upright = fitted_;
    serial = fittedSerial_;
    return true;
}

void CaptureSource::focus() {
    // Only leaves a flag, as capture_ belongs to the reader; several requests before its next
    // round count as one.
    if (!isVideo_) refocus_ = true;
}

}  // namespace vision
