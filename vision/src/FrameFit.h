#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "vision/VideoCaptureAPI.h"

namespace vision {

// Ways of making the camera's pictures.
struct FrameFit {
    // The picture scaled to fill width x height; `cover` crops what spills over, otherwise
    // the whole picture shows on a grey ground.
    static cv::Mat fitted(const cv::Mat& bgr, int width, int height, bool cover);
    // A page picture on a soft desk, under the view.
    static cv::Mat synthetic(const cv::Mat& page, const SyntheticView& view, int width, int height);
    // A grey picture that says what to do, line by line.
    static cv::Mat hint(const std::string& text, int width, int height);
};

}  // namespace vision
