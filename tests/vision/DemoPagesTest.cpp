// The demo books' printed pages, as drawn at build time: each rates well, and among all of
// them loaded at once each is found as itself and as no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/HardViews.h"
#include "tests/support/TrackedFrame.h"
#include "vision/pvAugmentedVision.h"
#include "vision/src/FrameFit.h"
#include "vision/src/PageTrainer.h"

namespace {

std::vector<std::filesystem::path> demoPages() {
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(NURA_DEMO_PAGES_DIR))
        if (entry.path().extension() == ".png") pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    pages.push_back(std::string(NURA_ASSETS_DIR) + "/sprites/qel_000_03_3D.png");
    return pages;
}

TEST(DemoPages, FiftyPagesAndTheSamplePageEachRateFourOrBetter) {
    auto pages = demoPages();
    ASSERT_EQ(pages.size(), 51u);
    for (const auto& path : pages) {
        cv::Mat picture = cv::imread(path.string(), cv::IMREAD_COLOR);
        ASSERT_FALSE(picture.empty()) << path;
        EXPECT_GE(vision::PageTrainer::rate(picture, vision::PageTrainer::train(picture)).score, 4) << path.filename();
    }
}

TEST(DemoPages, EachIsFoundAsItselfAndNoOtherWithAllOfThemLoaded) {
    auto pages = demoPages();
    ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, 50 * 3.1415f / 180), 1);
    std::vector<cv::Mat> pictures;
    for (const auto& path : pages) {
        pictures.push_back(cv::imread(path.string(), cv::IMREAD_COLOR));
        auto bytes = vision::PageTrainer::train(pictures.back()).toBytes();
        ASSERT_EQ(pvNaturalImageAddTarget(bytes.data(), static_cast<int32_t>(bytes.size()), 1), 1);
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Held a little turned and tilted, over most of the picture.
        cv::Mat frame = vision::FrameFit::desk(640, 480, static_cast<unsigned>(i));
        auto corners = vision::FrameFit::placed(0.75f, 400, 320, 240, static_cast<float>(i % 7) * 5 - 15, 20);
        std::vector<cv::Point2f> from{{0, 0}, {800, 0}, {800, 600}, {0, 600}};
        cv::Mat page;
        cv::resize(pictures[i], page, {800, 600});
        cv::warpPerspective(page, frame, cv::getPerspectiveTransform(from, corners), frame.size(), cv::INTER_LINEAR,
                            cv::BORDER_TRANSPARENT);
        std::vector<int> found = testing_support::idsTrackedIn(frame);
        EXPECT_EQ(found, std::vector<int>{static_cast<int>(i)}) << pages[i].filename();
    }
    pvNaturalImageRelease();
}

TEST(DemoPages, EachTiltedFarBackBeforeACrowdIsFoundAsItselfWithEveryBookLoaded) {
    // Every page with the classifier the build trained for it, as the shelf's own camera
    // loads them all: the books' pages share borders, buttons and lettering, and a page
    // tilted 50 degrees back shows little else.
    auto pages = demoPages();
    ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, 50 * 3.1415f / 180), 1);
    std::vector<cv::Mat> pictures;
    for (const auto& path : pages) {
        pictures.push_back(cv::imread(path.string(), cv::IMREAD_COLOR));
        std::ifstream in(std::string(NURA_ASSETS_DIR) + "/tracking/" + path.stem().string() + ".bytes", std::ios::binary);
        std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_EQ(pvNaturalImageAddTarget(bytes.data(), static_cast<int32_t>(bytes.size()), 1), 1) << path.filename();
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        cv::Mat frame = testing_support::stadium(60 + static_cast<unsigned>(i));
        testing_support::paste(frame, pictures[i], vision::FrameFit::placed(0.75f, 420, 320, 250, 8, 50));
        std::vector<int> found = testing_support::idsTrackedIn(frame);
        EXPECT_EQ(found, std::vector<int>{static_cast<int>(i)}) << pages[i].filename();
    }
    pvNaturalImageRelease();
}

}  // namespace
