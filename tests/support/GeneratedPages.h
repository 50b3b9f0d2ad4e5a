#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace testing_support {

// A page of its own for each seed, 640 x 480: coloured shapes, strokes and words on a
// paper colour. Pages the tracker was never tuned on.
inline cv::Mat generatedPage(int seed) {
    cv::RNG rng(static_cast<std::uint64_t>(seed) * 7919 + 13);
    cv::Mat page(480, 640, CV_8UC3, cv::Scalar(rng.uniform(200, 255), rng.uniform(200, 255), rng.uniform(200, 255)));
    auto colour = [&] { return cv::Scalar(rng.uniform(0, 230), rng.uniform(0, 230), rng.uniform(0, 230)); };
    for (int i = 0; i < 24; ++i) {
        cv::Point p(rng.uniform(0, 640), rng.uniform(0, 480));
        switch (rng.uniform(0, 4)) {
            case 0: cv::circle(page, p, rng.uniform(10, 70), colour(), cv::FILLED, cv::LINE_AA); break;
            case 1: cv::rectangle(page, p, p + cv::Point(rng.uniform(20, 150), rng.uniform(20, 120)), colour(), cv::FILLED); break;
            case 2: {
                std::vector<cv::Point> t{p, p + cv::Point(rng.uniform(-90, 90), rng.uniform(20, 110)),
                                         p + cv::Point(rng.uniform(20, 120), rng.uniform(-60, 60))};
                cv::fillConvexPoly(page, t, colour(), cv::LINE_AA);
                break;
            }
            default:
                cv::line(page, p, p + cv::Point(rng.uniform(-200, 200), rng.uniform(-200, 200)), colour(), rng.uniform(2, 8), cv::LINE_AA);
        }
    }
    const char* words[] = {"ROCKET", "PLANT", "OCEAN", "ROBOT", "STAR", "LEAF", "CLOUD", "BONE", "LIGHT", "SOUND"};
    for (int i = 0; i < 6; ++i)
        cv::putText(page, words[rng.uniform(0, 10)], {rng.uniform(0, 500), rng.uniform(30, 470)}, cv::FONT_HERSHEY_SIMPLEX,
                    rng.uniform(0.8, 1.8), colour(), rng.uniform(2, 4), cv::LINE_AA);
    return page;
}

}  // namespace testing_support
