// The page tracker against OpenCV's SIFT and ORB pipelines (detect, match with a ratio
// test, RANSAC homography), one thread each, on the same generated frames: pages the
// project has never seen, under the hard conditions (tilt, small, turned, blurred, dim and
// noisy, a third covered), and frames without any loaded page. Prints the recognition
// rates, false findings and median frame times, then the ratios on its last lines.
// `--quick` runs a small set, for the test suite.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "vision/pvAugmentedVision.h"
#include "vision/src/FrameFit.h"
#include "tests/support/GeneratedPages.h"
#include "vision/src/PageTrainer.h"

namespace {

using Clock = std::chrono::steady_clock;

cv::Mat desk(unsigned seed) { return vision::FrameFit::desk(640, 480, seed); }

std::vector<cv::Point2f> placed(float aspect, float width, float cx, float cy, float roll = 0, float tilt = 0) {
    return vision::FrameFit::placed(aspect, width, cx, cy, roll, tilt);
}

void draw(cv::Mat& frame, const cv::Mat& page, const std::vector<cv::Point2f>& corners) {
    std::vector<cv::Point2f> from{{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    cv::warpPerspective(page, frame, cv::getPerspectiveTransform(from, corners), frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
}

struct Frame {
    cv::Mat bgr;
    int expected;  // the page's target number, or -1
};

std::vector<Frame> robustnessSet(int pages, int empties) {
    struct Condition {
        std::vector<cv::Point2f> corners;
        std::function<void(cv::Mat&)> spoil;
    };
    std::vector<Condition> conditions{
        {placed(0.75f, 380, 320, 250, 0, 60), nullptr},
        {placed(0.75f, 192, 330, 230), nullptr},
        {placed(0.75f, 320, 330, 240, 35), nullptr},
        {placed(0.75f, 360, 320, 240), [](cv::Mat& f) { cv::GaussianBlur(f, f, {0, 0}, 1.5); }},
        {placed(0.75f, 360, 320, 240),
         [](cv::Mat& f) {
             f.convertTo(f, -1, 0.35, 0);
             cv::Mat noise(f.size(), f.type());
             cv::randn(noise, 0, 6);
             f += noise;
         }},
        {placed(0.75f, 360, 320, 240), [](cv::Mat& f) { cv::rectangle(f, {140, 0}, {260, 480}, cv::Scalar(90, 90, 90), cv::FILLED); }},
    };
    std::vector<Frame> frames;
    for (int p = 0; p < pages; ++p)
        for (std::size_t c = 0; c < conditions.size(); ++c) {
            Frame f{desk(static_cast<unsigned>(p * 10 + static_cast<int>(c))), p};
            draw(f.bgr, testing_support::generatedPage(p), conditions[c].corners);
            if (conditions[c].spoil) conditions[c].spoil(f.bgr);
            frames.push_back(f);
        }
    for (int e = 0; e < empties; ++e) {
        Frame f{desk(static_cast<unsigned>(900 + e)), -1};
        // Half of them hold a page that is not loaded.
        if (e % 2 == 0) draw(f.bgr, testing_support::generatedPage(1000 + e), placed(0.75f, 340, 320, 240, 10));
        frames.push_back(f);
    }
    return frames;
}

struct Outcome {
    int hits = 0;
    int falseFindings = 0;
    std::vector<double> milliseconds;
    double median() {
        if (milliseconds.empty()) return 0;
        std::sort(milliseconds.begin(), milliseconds.end());
        return milliseconds[milliseconds.size() / 2];
    }
};

void score(Outcome& o, const std::vector<int>& found, int expected) {
    for (int id : found)
        if (id != expected) ++o.falseFindings;
    if (expected >= 0 && std::find(found.begin(), found.end(), expected) != found.end()) ++o.hits;
}

// OpenCV's usual pipeline: the pages' features at 320 across, each frame's at the
// processing size, a ratio test per page, a RANSAC homography with enough inliers.
class Reference {
public:
    Reference(cv::Ptr<cv::Feature2D> features, int norm) : features_(std::move(features)), matcher_(cv::BFMatcher::create(norm)) {}
    void add(const cv::Mat& page) {
        cv::Mat grey, small;
        cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
        cv::resize(grey, small, {320, 240}, 0, 0, cv::INTER_AREA);
        Page p;
        features_->detectAndCompute(small, cv::noArray(), p.points, p.descriptors);
        pages_.push_back(std::move(p));
    }
    std::vector<int> find(const cv::Mat& bgr) {
        cv::Mat grey, small;
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
        cv::resize(grey, small, {320, 240}, 0, 0, cv::INTER_AREA);
        std::vector<cv::KeyPoint> points;
        cv::Mat descriptors;
        features_->detectAndCompute(small, cv::noArray(), points, descriptors);
        std::vector<int> found;
        if (descriptors.empty()) return found;
        for (std::size_t t = 0; t < pages_.size(); ++t) {
            if (pages_[t].descriptors.empty()) continue;
            std::vector<std::vector<cv::DMatch>> knn;
            matcher_->knnMatch(descriptors, pages_[t].descriptors, knn, 2);
            std::vector<cv::Point2f> from, to;
            for (const auto& m : knn)
                if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance) {
                    from.push_back(pages_[t].points[static_cast<std::size_t>(m[0].trainIdx)].pt);
                    to.push_back(points[static_cast<std::size_t>(m[0].queryIdx)].pt);
                }
            if (from.size() < 10) continue;
            std::vector<unsigned char> mask;
            cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3.0, mask);
            if (!h.empty() && cv::countNonZero(mask) >= 12) found.push_back(static_cast<int>(t));
        }
        return found;
    }

private:
    struct Page {
        std::vector<cv::KeyPoint> points;
        cv::Mat descriptors;
    };
    cv::Ptr<cv::Feature2D> features_;
    cv::Ptr<cv::DescriptorMatcher> matcher_;
    std::vector<Page> pages_;
};

template <class Find>
Outcome run(const std::vector<Frame>& frames, Find find) {
    Outcome o;
    for (const auto& f : frames) {
        auto start = Clock::now();
        std::vector<int> found = find(f.bgr);
        o.milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        score(o, found, f.expected);
    }
    return o;
}

std::vector<int> trackOnce(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    pvImage image{640, 480, rgba.data, 0, 4, 0, 0};
    pvNaturalImageTrack(&image, 0);
    std::vector<int> ids;
    for (int i = 0; i < pvNaturalImageGetNumber(); ++i) {
        pvMarkerInfo info{};
        pvNaturalImageGetInfo(i, &info);
        ids.push_back(info.markerID);
    }
    return ids;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    cv::setNumThreads(1);
    int pages = quick ? 2 : 10;
    int many = quick ? 6 : 51;
    std::vector<Frame> frames = robustnessSet(pages, quick ? 2 : 20);

    // Classifiers are made ahead, as the app ships them; loading them is the timed part.
    std::vector<std::vector<std::uint8_t>> classifiers;
    for (int p = 0; p < many; ++p) classifiers.push_back(vision::PageTrainer::train(testing_support::generatedPage(p)).toBytes());
    auto load = [&](int count) {
        pvNaturalImageRelease();
        pvNaturalImageInitialize(640, 480, 320, 240, 60 * 3.1415f / 180);
        for (int p = 0; p < count; ++p)
            pvNaturalImageAddTarget(classifiers[static_cast<std::size_t>(p)].data(), static_cast<int32_t>(classifiers[static_cast<std::size_t>(p)].size()), 1);
    };

    load(pages);
    Outcome ours = run(frames, trackOnce);
    Reference sift(cv::SIFT::create(), cv::NORM_L2), orb(cv::ORB::create(1000), cv::NORM_HAMMING);
    for (int p = 0; p < pages; ++p) {
        sift.add(testing_support::generatedPage(p));
        orb.add(testing_support::generatedPage(p));
    }
    Outcome siftOutcome = run(frames, [&](const cv::Mat& f) { return sift.find(f); });
    Outcome orbOutcome = run(frames, [&](const cv::Mat& f) { return orb.find(f); });

    // Median frame times with 5 and with many targets loaded, on the same frames.
    auto timeWith = [&](int count) {
        load(count);
        Outcome t = run(frames, trackOnce);
        Reference reference(cv::ORB::create(1000), cv::NORM_HAMMING);
        for (int p = 0; p < count; ++p) reference.add(testing_support::generatedPage(p));
        Outcome o = run(frames, [&](const cv::Mat& f) { return reference.find(f); });
        return std::pair<double, double>{t.median(), o.median()};
    };
    auto [ours5, orbTime5] = timeWith(5);
    auto [oursMany, orbTimeMany] = timeWith(many);

    auto start = Clock::now();
    load(many);
    trackOnce(frames.front().bgr);
    double firstFrame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    pvNaturalImageRelease();

    int positives = pages * 6;
    std::cout << "frames: " << frames.size() << " (" << positives << " with a loaded page)\n";
    std::cout << "tracker: " << ours.hits << " found, " << ours.falseFindings << " false, median " << ours.median() << " ms\n";
    std::cout << "SIFT:    " << siftOutcome.hits << " found, " << siftOutcome.falseFindings << " false, median " << siftOutcome.median() << " ms\n";
    std::cout << "ORB:     " << orbOutcome.hits << " found, " << orbOutcome.falseFindings << " false, median " << orbOutcome.median() << " ms\n";
    std::cout << "tracker median frame with 5 targets: " << ours5 << " ms, with " << many << ": " << oursMany << " ms\n";
    std::cout << "Initialize to the first tracked frame with " << many << " targets: " << firstFrame << " ms\n";
    std::cout << "recognition rate tracker/SIFT (goal at least 1): "
              << (siftOutcome.hits ? static_cast<double>(ours.hits) / siftOutcome.hits : 0.0) << "\n";
    std::cout << "false findings of the tracker (goal 0): " << ours.falseFindings << "\n";
    std::cout << "median frame time tracker/ORB, 5 targets (goal at most 1): " << ours5 / orbTime5 << "\n";
    std::cout << "median frame time tracker/ORB, " << many << " targets (goal at most 1): " << oursMany / orbTimeMany << "\n";
    return 0;
}
