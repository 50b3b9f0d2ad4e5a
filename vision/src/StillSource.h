#pragma once

#include <functional>

#include "vision/src/CameraSource.h"

namespace vision {

// A camera that shows one picture: made once for each size asked for.
class StillSource : public CameraSource {
public:
    using Render = std::function<cv::Mat(int width, int height)>;
    StillSource(Render render, std::string description);
    bool frame(int viewWidth, int viewHeight, cv::Mat& upright, std::uint64_t& serial) override;
    std::string describe() const override { return description_; }

private:
    Render render_;
    std::string description_;
    cv::Mat made_;
    std::uint64_t serial_ = 0;
};

}  // namespace vision
