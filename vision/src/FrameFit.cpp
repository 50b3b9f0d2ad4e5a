/*
 * Builds 8-bit BGR pictures of a fixed size, either from a given picture scaled and centred, or
 * from a page drawn in perspective over a generated desk. For the second, the page's corners are
 * worked out, the page is warped onto the finished desk, and blur, light and noise then go over
 * the whole frame.
 */
#include "vision/src/FrameFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace vision {

namespace {
const cv::Scalar kGround(128, 128, 128);
}

cv::Mat FrameFit::fitted(const cv::Mat& bgr, int width, int height, bool cover) {
    cv::Mat out(height, width, CV_8UC3, kGround);
    if (bgr.empty()) return out;
    double sx = static_cast<double>(width) / bgr.cols, sy = static_cast<double>(height) / bgr.rows;
    // The larger ratio fills the frame and spills over, the smaller leaves bars: 400x300 into
    // 200x200 becomes 267x200 with cover and 200x150 without.
    double scale = cover ? std::max(sx, sy) : std::min(sx, sy);
    int w = std::max(1, static_cast<int>(std::lround(bgr.cols * scale)));
    int h = std::max(1, static_cast<int>(std::lround(bgr.rows * scale)));
    cv::Mat scaled;
    cv::resize(bgr, scaled, {w, h}, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // Both rectangles centred: the part of the scaled picture that lands in the frame.
    cv::Rect inFrame((width - w) / 2, (height - h) / 2, w, h);
    cv::Rect visible = inFrame & cv::Rect(0, 0, width, height);
    // Shifts the overlap from frame to scaled coordinates: a picture 267 wide in a frame of 200
    // starts at x = -33, so its columns 33 to 232 are copied.
    scaled(visible - inFrame.tl()).copyTo(out(visible));
    return out;
}

std::vector<cv::Point2f> FrameFit::placed(float aspect, float width, float cx, float cy, float roll, float tilt) {
    float t = tilt * static_cast<float>(CV_PI) / 180, r = roll * static_cast<float>(CV_PI) / 180;
    // Tilted back, the page looks less tall and its far edge shorter.
    float height = width * aspect * std::cos(t);
    float far = 1 - 0.5f * std::sin(t);
    std::vector<cv::Point2f> q{
        {-width / 2 * far, -height / 2}, {width / 2 * far, -height / 2}, {width / 2, height / 2}, {-width / 2, height / 2}};
    // The corners turn about the page's middle before moving to (cx, cy); with y downward, a roll
    // of 90 takes (10, 0) to (cx, cy + 10).
    for (auto& p : q) p = {cx + p.x * std::cos(r) - p.y * std::sin(r), cy + p.x * std::sin(r) + p.y * std::cos(r)};
    return q;
}

cv::Mat FrameFit::desk(int width, int height, unsigned seed) {
    cv::Mat frame(height, width, CV_8UC3, cv::Scalar(120, 130, 140));
    cv::RNG rng(seed);
    for (int i = 0; i < 40; ++i)
        cv::circle(frame, {rng.uniform(0, width), rng.uniform(0, height)}, rng.uniform(10, 60),
                   cv::Scalar(rng.uniform(60, 200), rng.uniform(60, 200), rng.uniform(60, 200)), cv::FILLED, cv::LINE_AA);
    cv::GaussianBlur(frame, frame, {0, 0}, 6);
    return frame;
}

cv::Mat FrameFit::synthetic(const cv::Mat& page, const SyntheticView& v, int width, int height) {
    cv::Mat frame = desk(width, height, 7);
    if (!page.empty()) {
        float aspect = static_cast<float>(page.rows) / static_cast<float>(page.cols);
        std::vector<cv::Point2f> corners = placed(aspect, v.width * static_cast<float>(width), v.centreX * static_cast<float>(width),
                                                  v.centreY * static_cast<float>(height), v.roll, v.tilt);
        // Same order as placed returns, since the transform pairs points by index.
        std::vector<cv::Point2f> from{{0, 0},
                                      {static_cast<float>(page.cols), 0},
                                      {static_cast<float>(page.cols), static_cast<float>(page.rows)},
                                      {0, static_cast<float>(page.rows)}};
        cv::Mat colour;
        // The warp draws into the desk's own three channels; a four-channel source would make it
        // reallocate the frame and lose the desk.
        if (page.channels() == 4) cv::cvtColor(page, colour, cv::COLOR_BGRA2BGR);
        else colour = page;
        cv::warpPerspective(colour, frame, cv::getPerspectiveTransform(from, corners), frame.size(), cv::INTER_LINEAR,
                            cv::BORDER_TRANSPARENT);
    }
    if (v.blur > 0) cv::GaussianBlur(frame, frame, {0, 0}, v.blur);
    if (v.light != 1) frame.convertTo(frame, -1, std::max(0.0f, v.light), 0);
    if (v.noise > 0) {
        // Signed and wider, so noise can be negative and sums can pass 255; the conversion back
        // clamps them, 250 + 10 to 255.
        cv::Mat noise(frame.size(), CV_16SC3);
        cv::randn(noise, 0, v.noise);
        cv::Mat wide;
        frame.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(frame, CV_8UC3);
    }
    return frame;
}

}  // namespace vision
