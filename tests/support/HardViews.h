#pragma once

// Pictures of a page as a child's camera takes them: a busy place behind it, the page held
// tilted, small, curled like an open book or partly under a hand, and what a cheap camera
// and a room's light do to the picture. Shared by the tracker's tests and its benchmark.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "vision/src/FrameFit.h"

namespace testing_support {

// A stadium seen from the stands: rows of people in shirts of every colour, railings, the
// striped pitch with its lines. Sharp, busy detail of its own all over, as a photo has.
inline cv::Mat stadium(unsigned seed, int width = 640, int height = 480) {
    cv::Mat f(height, width, CV_8UC3, cv::Scalar(205, 185, 150));
    cv::RNG r(seed);
    int pitch = height * 11 / 20 + r.uniform(-height / 10, height / 10);
    for (int y = height / 24; y < pitch; y += 6) {
        cv::line(f, {0, y}, {width, y + r.uniform(-3, 4)}, cv::Scalar(90, 90, 95), 1);
        for (int x = r.uniform(0, 4); x < width; x += r.uniform(4, 7)) {
            cv::Scalar shirt(r.uniform(0, 255), r.uniform(0, 255), r.uniform(0, 255));
            cv::rectangle(f, {x, y + 2}, {x + 3, y + 5}, shirt, cv::FILLED);
            cv::circle(f, {x + 1, y}, 1 + r.uniform(0, 2),
                       cv::Scalar(60 + r.uniform(0, 120), 90 + r.uniform(0, 110), 140 + r.uniform(0, 100)), cv::FILLED);
        }
    }
    cv::rectangle(f, {0, pitch}, {width, height}, cv::Scalar(50, 150, 60), cv::FILLED);
    for (int y = pitch; y < height; y += 28) cv::rectangle(f, {0, y}, {width, y + 14}, cv::Scalar(60, 166, 72), cv::FILLED);
    cv::line(f, {width / 2, pitch}, {width / 2, height}, cv::Scalar(250, 250, 250), 2, cv::LINE_AA);
    cv::ellipse(f, {width / 2, (pitch + height) / 2 + 20}, {width / 5, height / 12}, 0, 0, 360, cv::Scalar(250, 250, 250), 2, cv::LINE_AA);
    for (int i = 0; i < 5; ++i)
        cv::rectangle(f, {i * width / 5 + 20, 0}, {i * width / 5 + 70, height / 40}, cv::Scalar(250, 250, 250), cv::FILLED);
    return f;
}

// A desk at home: wood grain, a mug, pencils and a sheet of writing.
inline cv::Mat desk(unsigned seed, int width = 640, int height = 480) {
    cv::RNG r(seed);
    cv::Mat f(height, width, CV_8UC3);
    cv::Scalar wood(60 + r.uniform(0, 30), 100 + r.uniform(0, 30), 150 + r.uniform(0, 40));
    for (int y = 0; y < height; ++y) {
        double grain = 14 * std::sin(y * 0.21 + 3 * std::sin(y * 0.013 + seed)) + 6 * std::sin(y * 0.9);
        cv::line(f, {0, y}, {width, y}, wood + cv::Scalar(grain, grain, grain), 1);
    }
    for (int i = 0; i < 4; ++i) {
        cv::Point a(r.uniform(0, width), r.uniform(0, height));
        cv::Point b = a + cv::Point(r.uniform(-160, 160), r.uniform(-160, 160));
        cv::line(f, a, b, cv::Scalar(r.uniform(0, 255), r.uniform(0, 255), r.uniform(0, 255)), 9, cv::LINE_AA);
        cv::line(f, a, b, cv::Scalar(40, 40, 40), 2, cv::LINE_AA);
    }
    cv::Point mug(r.uniform(0, width), r.uniform(0, height));
    cv::circle(f, mug, 48, cv::Scalar(230, 230, 235), cv::FILLED, cv::LINE_AA);
    cv::circle(f, mug, 38, cv::Scalar(40, 60, 90), cv::FILLED, cv::LINE_AA);
    cv::Rect sheet(r.uniform(0, width - 200), r.uniform(0, height - 150), 200, 150);
    cv::rectangle(f, sheet, cv::Scalar(235, 240, 240), cv::FILLED);
    for (int y = sheet.y + 16; y < sheet.y + 140; y += 14)
        cv::putText(f, "note the page", {sheet.x + 10, y}, cv::FONT_HERSHEY_PLAIN, 0.9, cv::Scalar(90, 60, 40), 1, cv::LINE_AA);
    cv::GaussianBlur(f, f, {0, 0}, 0.8);
    return f;
}

// The page's picture as printed, `width` pixels across.
inline cv::Mat printed(const cv::Mat& picture, int width = 800) {
    cv::Mat page;
    int height = std::max(8, static_cast<int>(std::lround(width * static_cast<double>(picture.rows) / picture.cols)));
    cv::resize(picture, page, {width, height}, 0, 0, cv::INTER_AREA);
    return page;
}

inline std::vector<cv::Point2f> cornersOf(const cv::Mat& page) {
    return {{0, 0},
            {static_cast<float>(page.cols), 0},
            {static_cast<float>(page.cols), static_cast<float>(page.rows)},
            {0, static_cast<float>(page.rows)}};
}

// Draws the page with its corners at `to` (top left, clockwise).
inline void paste(cv::Mat& frame, const cv::Mat& page, const std::vector<cv::Point2f>& to) {
    cv::warpPerspective(page, frame, cv::getPerspectiveTransform(cornersOf(page), to), frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
}

// The page bent like the right-hand page of an open book: near its spine (the left edge) it
// rises toward the camera, which makes that part wider, shifted and darker. Drawn in strips.
inline void pasteCurled(cv::Mat& frame, const cv::Mat& page, const std::vector<cv::Point2f>& to, float bend = 0.3f) {
    const int strips = 40;
    auto at = [&](float u, float v) {
        cv::Point2f top = to[0] + (to[1] - to[0]) * u, bottom = to[3] + (to[2] - to[3]) * u;
        cv::Point2f p = top + (bottom - top) * v;
        float width = static_cast<float>(cv::norm(to[1] - to[0]));
        float lift = std::pow(1 - u, 3.0f) * bend;
        // Lifted paper comes closer: it moves away from the page's middle and toward the top.
        cv::Point2f middle = (to[0] + to[1] + to[2] + to[3]) * 0.25f;
        return p + (p - middle) * (lift * 0.5f) - cv::Point2f(0, width * lift * 0.35f);
    };
    for (int s = 0; s < strips; ++s) {
        float u0 = static_cast<float>(s) / strips, u1 = static_cast<float>(s + 1) / strips;
        int x0 = static_cast<int>(u0 * page.cols), x1 = std::min(page.cols, static_cast<int>(std::ceil(u1 * page.cols)) + 1);
        cv::Mat strip = page.colRange(x0, x1).clone();
        double shade = 1 - 0.45 * std::pow(1 - u0, 4.0);
        strip.convertTo(strip, -1, shade, 0);
        float ua = static_cast<float>(x0) / page.cols, ub = static_cast<float>(x1) / page.cols;
        paste(frame, strip, {at(ua, 0), at(ub, 0), at(ub, 1), at(ua, 1)});
    }
}

// A child's hand over the page from its left edge, covering about a third of it.
inline void hand(cv::Mat& frame, const std::vector<cv::Point2f>& page) {
    cv::Point2f left = (page[0] + page[3]) * 0.5f, right = (page[1] + page[2]) * 0.5f;
    cv::Point2f across = right - left, down = (page[3] - page[0]);
    cv::Point2f palm = left + across * 0.12f;
    cv::Scalar skin(150, 180, 225), shade(120, 150, 200);
    auto P = [](cv::Point2f p) { return cv::Point(static_cast<int>(p.x), static_cast<int>(p.y)); };
    int r = static_cast<int>(cv::norm(across) * 0.17);
    cv::ellipse(frame, P(palm), {r * 3 / 2, r * 2}, std::atan2(across.y, across.x) * 180 / CV_PI, 0, 360, skin, cv::FILLED, cv::LINE_AA);
    for (int i = 0; i < 4; ++i) {
        cv::Point2f base = palm + down * (-0.27f + 0.18f * static_cast<float>(i)) + across * 0.08f;
        cv::Point2f tip = base + across * (0.22f - 0.03f * std::abs(static_cast<float>(i) - 1.5f));
        cv::line(frame, P(base), P(tip), shade, r * 2 / 3 + 3, cv::LINE_AA);
        cv::line(frame, P(base), P(tip), skin, r * 2 / 3, cv::LINE_AA);
    }
    cv::line(frame, P(palm + down * 0.35f), P(palm + down * 0.5f + across * 0.1f), skin, r * 2 / 3, cv::LINE_AA);
    // A forearm out of the frame's side.
    cv::line(frame, P(palm), P(palm - across * 1.5f + down * 0.2f), skin, r * 2, cv::LINE_AA);
}

inline void motionBlur(cv::Mat& frame, int length, double degrees) {
    cv::Mat kernel = cv::Mat::zeros(length, length, CV_32F);
    double t = degrees * CV_PI / 180;
    cv::Point2d c(length / 2.0, length / 2.0), d(std::cos(t) * length / 2.0, std::sin(t) * length / 2.0);
    cv::line(kernel, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA);
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(frame, frame, -1, kernel);
}

inline void noise(cv::Mat& frame, double sigma, unsigned seed) {
    cv::RNG rng(seed);
    cv::Mat n(frame.size(), CV_16SC3), wide;
    rng.fill(n, cv::RNG::NORMAL, 0, sigma);
    frame.convertTo(wide, CV_16SC3);
    wide += n;
    wide.convertTo(frame, CV_8UC3);
}

inline void jpeg(cv::Mat& frame, int quality) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    frame = cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// Dim light that falls off across the picture, from a lamp at one corner.
inline void unevenLight(cv::Mat& frame, double bright, double dark) {
    cv::Mat light(frame.size(), CV_32FC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
            double t = (static_cast<double>(x) / frame.cols + static_cast<double>(y) / frame.rows) / 2;
            float v = static_cast<float>(bright + (dark - bright) * t);
            light.at<cv::Vec3f>(y, x) = {v, v, v};
        }
    cv::Mat f;
    frame.convertTo(f, CV_32FC3);
    cv::multiply(f, light, f);
    f.convertTo(frame, CV_8UC3);
}

// A lamp's reflection on glossy paper: a round patch burnt out to white.
inline void glare(cv::Mat& frame, cv::Point2f at, float radius) {
    cv::Mat f;
    frame.convertTo(f, CV_32FC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
            float d2 = (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y);
            float g = 400 * std::exp(-d2 / (2 * radius * radius));
            f.at<cv::Vec3f>(y, x) += cv::Vec3f(g, g, g);
        }
    f.convertTo(frame, CV_8UC3);
}

// One hard way of seeing a page: where it lands, and what happens to the picture then.
struct HardView {
    std::string name;
    std::function<std::vector<cv::Point2f>(float aspect)> corners;
    std::function<void(cv::Mat& frame, const cv::Mat& page, const std::vector<cv::Point2f>& corners)> draw;
};

inline std::vector<HardView> hardViews() {
    using P = std::vector<cv::Point2f>;
    auto flat = [](cv::Mat& f, const cv::Mat& page, const P& c) { paste(f, page, c); };
    auto then = [flat](std::function<void(cv::Mat&, const P&)> spoil) {
        return [flat, spoil](cv::Mat& f, const cv::Mat& page, const P& c) {
            flat(f, page, c);
            spoil(f, c);
        };
    };
    auto centred = [](float width, float roll = 0, float tilt = 0) {
        return [=](float aspect) { return vision::FrameFit::placed(aspect, width, 320, 245, roll, tilt); };
    };
    return {
        {"tilted 60 degrees", centred(420, 12, 60), flat},
        // A quarter of the frame's area, off to one side.
        {"a quarter of the frame",
         [](float aspect) { return vision::FrameFit::placed(aspect, std::sqrt(0.25f * 640 * 480 / aspect), 250, 200, -8); }, flat},
        {"motion blur", centred(380, 6), then([](cv::Mat& f, const P&) { motionBlur(f, 11, 20); })},
        {"out of focus", centred(380, -5), then([](cv::Mat& f, const P&) {
             cv::GaussianBlur(f, f, {0, 0}, 2.2);
         })},
        {"sensor noise", centred(380, 4, 15), then([](cv::Mat& f, const P&) { noise(f, 14, 3); })},
        {"JPEG at quality 60", centred(360, -10, 20), then([](cv::Mat& f, const P&) { jpeg(f, 60); })},
        {"dim and uneven light", centred(380, 5), then([](cv::Mat& f, const P&) {
             unevenLight(f, 0.7, 0.22);
             noise(f, 4, 5);
         })},
        {"a glare spot", centred(380, -4),
         then([](cv::Mat& f, const P& c) { glare(f, c[0] * 0.35f + c[2] * 0.65f, static_cast<float>(cv::norm(c[1] - c[0])) * 0.09f); })},
        {"curled like an open book", centred(380, 3, 10), [](cv::Mat& f, const cv::Mat& page, const P& c) { pasteCurled(f, page, c); }},
        {"a third under a hand", centred(380, -6), then([](cv::Mat& f, const P& c) { hand(f, c); })},
    };
}

}  // namespace testing_support
