#include "vision/src/PageTrainer.h"

#include <algorithm>
#include <cmath>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace vision {

namespace {
// Features kept at each width the page is seen square-on, and in each simulated view.
constexpr int kFeaturesPerLevel = 600;
constexpr int kFeaturesPerView = 350;
// Corners looked at before the best of each cell of the page are kept.
constexpr int kCandidatesPerLevel = 4000;
// Cells across and down the page; each keeps at most its share of the level's features
// and a little more, so busy parts cannot take the whole budget from plain ones.
constexpr PageTrainer::Grid kPageGrid{8, 8, 2.0};
// The width of the simulated views, and how far each is tilted back (degrees).
constexpr float kViewWidth = 360;
constexpr float kViewTilt = 60;
// A view's feature that is the same point as one already kept, with nearly the same
// descriptor, adds nothing (page units; bits of 256).
constexpr float kSamePoint = 0.012f;
constexpr int kSameDescriptor = 48;

cv::Mat grey(const cv::Mat& picture) {
    if (picture.channels() == 1) return picture;
    cv::Mat g;
    cv::cvtColor(picture, g, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return g;
}

cv::Ptr<cv::ORB> detector(int features) { return cv::ORB::create(features, 1.3f, 4, 15, 0, 2, cv::ORB::HARRIS_SCORE, 15, 10); }

int hamming(const std::uint8_t* a, const std::uint8_t* b) {
    int bits = 0;
    for (std::size_t i = 0; i < PageClassifier::kDescriptorBytes; ++i) bits += __builtin_popcount(static_cast<unsigned>(a[i] ^ b[i]));
    return bits;
}

}  // namespace

std::vector<cv::KeyPoint> PageTrainer::spread(std::vector<cv::KeyPoint> points, cv::Size size, int budget) {
    return spread(std::move(points), size, budget, kPageGrid);
}

std::vector<cv::KeyPoint> PageTrainer::spread(std::vector<cv::KeyPoint> points, cv::Size size, int budget, Grid grid) {
    std::sort(points.begin(), points.end(), [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
    int cells = grid.columns * grid.rows;
    int perCell = std::max(1, static_cast<int>(std::ceil(grid.share * budget / cells)));
    std::vector<int> inCell(static_cast<std::size_t>(cells), 0);
    std::vector<cv::KeyPoint> kept, rest;
    for (const auto& p : points) {
        int cx =
            std::clamp(static_cast<int>(p.pt.x * static_cast<float>(grid.columns) / static_cast<float>(size.width)), 0, grid.columns - 1);
        int cy = std::clamp(static_cast<int>(p.pt.y * static_cast<float>(grid.rows) / static_cast<float>(size.height)), 0, grid.rows - 1);
        if (inCell[static_cast<std::size_t>(cy * grid.columns + cx)]++ < perCell) kept.push_back(p);
        else rest.push_back(p);
    }
    if (static_cast<int>(kept.size()) > budget) kept.resize(static_cast<std::size_t>(budget));
    for (std::size_t i = 0; i < rest.size() && static_cast<int>(kept.size()) < budget; ++i) kept.push_back(rest[i]);
    return kept;
}

namespace {

PageClassifier::Feature featureOf(const cv::KeyPoint& k, cv::Point2f page, const cv::Mat& descriptors, int row) {
    PageClassifier::Feature f;
    f.x = page.x;
    f.y = page.y;
    f.size = k.size;
    f.angle = k.angle;
    f.response = k.response;
    f.octave = k.octave;
    std::copy_n(descriptors.ptr<std::uint8_t>(row), PageClassifier::kDescriptorBytes, f.descriptor.begin());
    return f;
}

// The page's features in one picture of it: `toPage` takes the picture's pixels back to
// page units; `inside` marks where the page shows.
std::vector<PageClassifier::Feature> describe(const cv::Mat& view, const cv::Mat& inside, const cv::Matx33d& toPage, int budget) {
    auto orb = detector(kCandidatesPerLevel);
    cv::Mat prepared = PageTrainer::prepare(view);
    std::vector<cv::KeyPoint> points;
    orb->detect(prepared, points, inside);
    points = PageTrainer::spread(std::move(points), view.size(), budget);
    cv::Mat descriptors;
    orb->compute(prepared, points, descriptors);
    std::vector<PageClassifier::Feature> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        cv::Vec3d p = toPage * cv::Vec3d(points[i].pt.x, points[i].pt.y, 1);
        cv::Point2f page(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
        if (page.x < 0 || page.x > 1 || page.y < 0 || page.y > 1) continue;
        out.push_back(featureOf(points[i], page, descriptors, static_cast<int>(i)));
    }
    return out;
}

// The page tilted back by `kViewTilt` with its top, bottom, left or right edge away from
// the camera, `kViewWidth` pixels across where it is widest.
PageClassifier::Level simulatedView(const cv::Mat& g, float aspect, int side) {
    float w = kViewWidth, h = kViewWidth * aspect;
    float t = kViewTilt * static_cast<float>(CV_PI) / 180;
    float near = 1, far = 1 - 0.5f * std::sin(t), squeeze = std::cos(t);
    // The page's corners in the view, top left clockwise, before turning it to its side.
    std::vector<cv::Point2f> corners;
    if (side < 2) {
        float hh = h * squeeze, inset = w * (near - far) / 2;
        if (side == 0) corners = {{inset, 0}, {w - inset, 0}, {w, hh}, {0, hh}};
        else corners = {{0, 0}, {w, 0}, {w - inset, hh}, {inset, hh}};
    } else {
        float ww = w * squeeze, inset = h * (near - far) / 2;
        if (side == 2) corners = {{0, inset}, {ww, 0}, {ww, h}, {0, h - inset}};
        else corners = {{0, 0}, {ww, inset}, {ww, h - inset}, {0, h}};
    }
    std::vector<cv::Point2f> source{
        {0, 0}, {static_cast<float>(g.cols), 0}, {static_cast<float>(g.cols), static_cast<float>(g.rows)}, {0, static_cast<float>(g.rows)}};
    cv::Rect box = cv::boundingRect(corners);
    cv::Mat warp = cv::getPerspectiveTransform(source, corners);
    cv::Mat view, inside;
    // A page far smaller than its picture is drawn from a smoothed picture, as a camera sees it.
    cv::Mat smooth;
    double shrink = static_cast<double>(g.cols) / w;
    if (shrink > 1.5) cv::GaussianBlur(g, smooth, {0, 0}, 0.45 * shrink);
    else smooth = g;
    cv::warpPerspective(smooth, view, warp, box.size() + cv::Size(1, 1), cv::INTER_AREA, cv::BORDER_REPLICATE);
    cv::Mat all(g.size(), CV_8U, cv::Scalar(255));
    cv::warpPerspective(all, inside, warp, view.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
    cv::erode(inside, inside, cv::Mat(), {-1, -1}, 8);
    cv::Matx33d toPicture = cv::Matx33d(warp).inv();
    cv::Matx33d toUnits(1.0 / g.cols, 0, 0, 0, 1.0 / g.rows, 0, 0, 0, 1);
    PageClassifier::Level level;
    level.width = w;
    level.features = describe(view, inside, toUnits * toPicture, kFeaturesPerView);
    return level;
}

// Drops the features of `view` that the square-on levels already hold.
void dropKnown(PageClassifier::Level& view, const std::vector<PageClassifier::Level>& known) {
    auto seen = [&](const PageClassifier::Feature& f) {
        for (const auto& level : known)
            for (const auto& k : level.features) {
                float dx = k.x - f.x, dy = k.y - f.y;
                if (dx * dx + dy * dy < kSamePoint * kSamePoint && hamming(k.descriptor.data(), f.descriptor.data()) < kSameDescriptor)
                    return true;
            }
        return false;
    };
    std::erase_if(view.features, seen);
}
}  // namespace

const std::vector<float>& PageTrainer::levelWidths() {
    static const std::vector<float> widths{480, 320, 210, 140, 96};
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
    for (float width : levelWidths()) {
        cv::Mat scaled;
        int height = std::max(8, static_cast<int>(std::lround(width * c.aspect)));
        cv::resize(g, scaled, {static_cast<int>(width), height}, 0, 0,
                   width < static_cast<float>(g.cols) ? cv::INTER_AREA : cv::INTER_LINEAR);
        PageClassifier::Level level;
        level.width = width;
        cv::Matx33d toPage(1.0 / width, 0, 0, 0, 1.0 / height, 0, 0, 0, 1);
        level.features = describe(scaled, cv::Mat(), toPage, kFeaturesPerLevel);
        c.levels.push_back(std::move(level));
    }
    // Steep views look unlike the page square-on to a binary descriptor: the page is also
    // described as seen tilted far back, each way.
    std::vector<PageClassifier::Level> views;
    for (int side = 0; side < 4; ++side) {
        PageClassifier::Level view = simulatedView(g, c.aspect, side);
        dropKnown(view, c.levels);
        views.push_back(std::move(view));
    }
    for (auto& view : views) c.levels.push_back(std::move(view));
    return c;
}

PageTrainer::Rating PageTrainer::rate(const cv::Mat& picture, const PageClassifier& c) {
    Rating r;
    if (picture.empty() || c.levels.empty()) {
        r.warnings.push_back("the picture is empty");
        return r;
    }
    // The square-on level nearest 240 pixels across: what a camera usually sees.
    const PageClassifier::Level* rated = &c.levels.front();
    for (std::size_t i = 0; i < std::min(c.levels.size(), levelWidths().size()); ++i)
        if (std::abs(c.levels[i].width - 240) < std::abs(rated->width - 240)) rated = &c.levels[i];
    const auto& middle = rated->features;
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
            float dx = middle[i].x - middle[j].x, dy = middle[i].y - middle[j].y;
            if (hamming(middle[i].descriptor.data(), middle[j].descriptor.data()) < 20 && dx * dx + dy * dy > 0.01f) {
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
