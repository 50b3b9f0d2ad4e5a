#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vision/VideoCaptureAPI.h"

namespace vision {

// Ways of making the camera's pictures.
struct FrameFit {
    // The picture scaled to fill width x height; `cover` crops what spills over, otherwise
    // the whole picture shows on a grey ground.
    static cv::Mat fitted(const cv::Mat& bgr, int width, int height, bool cover);
    // Where a page of that aspect (height over width) lands in a picture: `width` pixels
    // across, centred at (cx, cy), turned by `roll` degrees and tilted back by `tilt`
    // degrees (its far edge shorter). Corners from the top left, clockwise.
    static std::vector<cv::Point2f> placed(float aspect, float width, float cx, float cy, float roll = 0, float tilt = 0);
    // A soft, blurred desk of coloured blots, its own for each seed.
    static cv::Mat desk(int width, int height, unsigned seed);
    // A page picture on a soft desk, under the view.
    static cv::Mat synthetic(const cv::Mat& page, const SyntheticView& view, int width, int height);
};

}  // namespace vision
