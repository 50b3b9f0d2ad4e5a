#pragma once

#include <cmath>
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

// A photograph-like page of its own for each seed, 800 x 500: a sky and a strip of sea over
// a field of fine grass, thousands of thin blades of straw and green. Fine detail that a
// moving hand's blur and a small size wash out.
inline cv::Mat grassPage(unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat page(500, 800, CV_8UC3);
    for (int y = 0; y < 500; ++y)
        cv::line(page, {0, y}, {800, y}, y < 170 ? cv::Scalar(235 - y / 4, 200 - y / 6, 150) : cv::Scalar(90, 150, 70), 1);
    cv::rectangle(page, {0, 170}, {800, 215}, cv::Scalar(190, 140, 30), cv::FILLED);
    for (int i = 0; i < 2500; ++i) {
        cv::Point base(rng.uniform(0, 800), rng.uniform(230, 520));
        double lean = rng.uniform(-35, 35) * CV_PI / 180, length = rng.uniform(40, 220);
        cv::Point tip = base + cv::Point(static_cast<int>(length * std::sin(lean)), -static_cast<int>(length * std::cos(lean)));
        cv::line(page, base, tip, cv::Scalar(rng.uniform(40, 120), rng.uniform(140, 210), rng.uniform(170, 240)), rng.uniform(1, 3),
                 cv::LINE_AA);
    }
    return page;
}

}  // namespace testing_support
