#include "vision/src/PageTrainer.h"

#include <algorithm>
#include <cmath>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace vision {

namespace {
constexpr int kFeaturesPerLevel = 700;

cv::Mat grey(const cv::Mat& picture) {
    if (picture.channels() == 1) return picture;
    cv::Mat g;
    cv::cvtColor(picture, g, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return g;
}

cv::Ptr<cv::ORB> detector() { return cv::ORB::create(kFeaturesPerLevel, 1.3f, 4, 15, 0, 2, cv::ORB::HARRIS_SCORE, 15, 12); }
}  // namespace

const std::vector<float>& PageTrainer::levelWidths() {
    static const std::vector<float> widths{480, 240, 120};
    return widths;
}

cv::Mat PageTrainer::prepare(const cv::Mat& g) {
    cv::Mat smooth, even;
    cv::GaussianBlur(g, smooth, {3, 3}, 0);
    cv::createCLAHE(2.0, {4, 4})->apply(smooth, even);
    return even;
}

PageClassifier PageTrainer::train(const cv::Mat& picture) {
    PageClassifier c;
    if (picture.empty()) return c;
    cv::Mat g = grey(picture);
    c.aspect = static_cast<float>(g.rows) / static_cast<float>(g.cols);
    auto orb = detector();
    for (float width : levelWidths()) {
        cv::Mat scaled;
        int height = std::max(8, static_cast<int>(std::lround(width * c.aspect)));
        cv::resize(g, scaled, {static_cast<int>(width), height}, 0, 0, width < static_cast<float>(g.cols) ? cv::INTER_AREA : cv::INTER_LINEAR);
        std::vector<cv::KeyPoint> points;
        cv::Mat descriptors;
        orb->detectAndCompute(prepare(scaled), cv::noArray(), points, descriptors);
        PageClassifier::Level level;
        level.width = width;
        for (std::size_t i = 0; i < points.size(); ++i) {
            PageClassifier::Feature f;
            f.x = points[i].pt.x / width;
            f.y = points[i].pt.y / static_cast<float>(height);
            f.size = points[i].size;
            f.angle = points[i].angle;
            f.response = points[i].response;
            f.octave = points[i].octave;
            std::copy_n(descriptors.ptr<std::uint8_t>(static_cast<int>(i)), PageClassifier::kDescriptorBytes, f.descriptor.begin());
            level.features.push_back(f);
        }
        c.levels.push_back(std::move(level));
    }
    return c;
}

PageTrainer::Rating PageTrainer::rate(const cv::Mat& picture, const PageClassifier& c) {
    Rating r;
    if (picture.empty() || c.levels.empty()) {
        r.warnings.push_back("the picture is empty");
        return r;
    }
    const auto& middle = c.levels[c.levels.size() / 2].features;
    // Spread: how many cells of an 8 x 8 grid over the page hold features.
    std::vector<int> cells(64, 0);
    for (const auto& f : middle)
        ++cells[static_cast<std::size_t>(std::clamp(static_cast<int>(f.y * 8), 0, 7) * 8 + std::clamp(static_cast<int>(f.x * 8), 0, 7))];
    double spread = static_cast<double>(std::count_if(cells.begin(), cells.end(), [](int n) { return n > 0; })) / 64.0;
    // Repetition: features whose descriptor nearly equals another one of the page.
    int repeated = 0;
    for (std::size_t i = 0; i < middle.size(); ++i)
        for (std::size_t j = 0; j < middle.size(); ++j) {
            if (i == j) continue;
            int bits = 0;
            for (std::size_t b = 0; b < PageClassifier::kDescriptorBytes; ++b)
                bits += __builtin_popcount(static_cast<unsigned>(middle[i].descriptor[b] ^ middle[j].descriptor[b]));
            float dx = middle[i].x - middle[j].x, dy = middle[i].y - middle[j].y;
            if (bits < 20 && dx * dx + dy * dy > 0.01f) {
                ++repeated;
                break;
            }
        }
    double repetition = middle.empty() ? 1.0 : static_cast<double>(repeated) / static_cast<double>(middle.size());
    double plenty = std::min(1.0, static_cast<double>(middle.size()) / 400.0);
    r.score = std::clamp(static_cast<int>(std::lround(5.0 * plenty * spread * (1.0 - repetition))), 0, 5);
    if (middle.size() < 60) r.warnings.push_back("few features: a flat or plain picture is hard to find");
    if (repetition > 0.3) r.warnings.push_back("a repeated pattern: its parts look alike");
    if (std::min(picture.cols, picture.rows) < 200) r.warnings.push_back("a tiny picture: give one at least 200 pixels on its short side");
    if (spread < 0.4) r.warnings.push_back("the features sit in a small part of the page");
    return r;
}

}  // namespace vision
