#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include <opencv2/videoio.hpp>

#include "vision/src/CameraSource.h"

namespace vision {

// A webcam or a video file, read on a thread of its own so that a slow camera never holds
// up the caller. A video plays at its own rate and starts again at its end.
class CaptureSource : public CameraSource {
public:
    [[nodiscard]] static std::unique_ptr<CaptureSource> webcam(int index, int width, int height, std::string& why);
    [[nodiscard]] static std::unique_ptr<CaptureSource> video(const std::string& path, std::string& why);
    ~CaptureSource() override;

    bool frame(int viewWidth, int viewHeight, cv::Mat& upright, std::uint64_t& serial) override;
    void focus() override;
    std::string describe() const override { return description_; }

private:
    CaptureSource(cv::VideoCapture capture, bool isVideo, std::string description);
    void read();

    cv::VideoCapture capture_;
    bool isVideo_;
    std::string description_;
    std::mutex mutex_;
    cv::Mat latest_;
    std::uint64_t latestSerial_ = 0;
    cv::Mat fitted_;
    std::uint64_t fittedSerial_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> refocus_{false};
    std::thread reader_;
};

}  // namespace vision
