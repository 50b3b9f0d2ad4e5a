/*
 * Runs one camera frame through the natural image tracker and hands back its markers, or their ids
 * alone, for a test to compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <opencv2/imgproc.hpp>

#include "vision/pvAugmentedVision.h"

namespace testing_support {

// What the tracker reports for a 640x480 camera frame in BGR, in its order.
inline std::vector<pvMarkerInfo> trackedIn(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    // The size is written in rather than taken from the Mat, so `bgr` must be 640 x 480; the image
    // borrows rgba's pixels.
    pvImage image{640, 480, rgba.data, 0, 4, 0, 0};
    EXPECT_EQ(pvNaturalImageTrack(&image, 0), 1);
    std::vector<pvMarkerInfo> found;
    for (int n = 0; n < pvNaturalImageGetNumber(); ++n) {
        pvMarkerInfo info{};
        pvNaturalImageGetInfo(n, &info);
        found.push_back(info);
    }
    return found;
}

inline std::vector<int> idsOf(const std::vector<pvMarkerInfo>& found) {
    std::vector<int> ids;
    for (const auto& info : found) ids.push_back(info.markerID);
    return ids;
}

inline std::vector<int> idsTrackedIn(const cv::Mat& bgr) { return idsOf(trackedIn(bgr)); }

}  // namespace testing_support
