#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "vision/pvAugmentedVision.h"
#include "vision/src/DescriptorIndex.h"
#include "vision/src/PageClassifier.h"

namespace vision {

// Finds page targets in camera frames: features of the frame at the processing size are
// looked up in one index of every target's features, each target with enough matches is
// fitted with a homography, and the fit is checked again against all of that target's
// features where it puts them. A finding counts when that check holds, when it shows the
// page the right way round and mostly inside the picture, and when it is clearly better
// than any other target's in the same part of the picture. A wrong page is worse than a
// slow one. Its pose comes from the page's features, its real width and the field of view.
class PageTracker {
public:
    bool initialize(int captureWidth, int captureHeight, int processingWidth, int processingHeight, float fieldOfView);
    bool initialized() const { return initialized_; }
    // The target's number is the count added before it.
    [[nodiscard]] bool addTarget(const std::uint8_t* bytes, std::size_t length, float realWidth, std::string& why);
    std::size_t targetCount() const { return targets_.size(); }
    // False, with the reason, for a frame that is not of the set-up's size and kind.
    [[nodiscard]] bool track(const pvImage& image, int filterStrength, std::string& why);
    const std::vector<pvMarkerInfo>& findings() const { return findings_; }

    // The page's corners (top left, top right, bottom right, bottom left) in processing
    // pixels for each finding of the last frame, for tests and drawings.
    const std::vector<std::vector<cv::Point2f>>& corners() const { return corners_; }

private:
    struct Target {
        PageClassifier page;
        float realWidth = 1;
        bool seenLastFrame = false;
        cv::Vec3f position;
        cv::Vec4f quaternion;
    };
    struct Candidate {
        int target = -1;
        int inliers = 0;
        cv::Matx33d homography;
        std::vector<cv::Point2f> quad;
        std::vector<cv::Point2f> pagePoints, framePoints;  // the fit's inliers
    };
    // The frame's features by where they are, for the second check.
    struct FrameFeatures {
        std::vector<cv::KeyPoint> points;
        cv::Mat descriptors;
        int columns = 0, rows = 0;
        std::vector<std::vector<int>> cells;
    };

    void buildIndex();
    cv::Mat frameOf(const pvImage& image) const;
    FrameFeatures detect(const cv::Mat& frame) const;
    // The nearest features of every target's to each of the frame's, nearest first.
    std::vector<std::vector<cv::DMatch>> neighbours(const cv::Mat& descriptors) const;
    std::vector<Candidate> candidates(const FrameFeatures& frame);
    std::optional<Candidate> fit(int target, const std::vector<cv::Point2f>& page, const std::vector<cv::Point2f>& frame) const;
    // Every feature of the target looked for where the fit puts it; the fit again from all
    // that are found there. Nothing when too few are.
    std::optional<Candidate> verify(const Candidate& c, const FrameFeatures& frame) const;
    bool soundOnScreen(const Candidate& c) const;
    std::vector<Candidate> keepClearWinners(std::vector<Candidate> all) const;
    pvMarkerInfo pose(const Candidate& c, int filterStrength);
    cv::Point2f pageUnitsToFit(const PageClassifier::Feature& f, float aspect) const;

    bool initialized_ = false;
    int captureWidth_ = 0, captureHeight_ = 0, processingWidth_ = 0, processingHeight_ = 0;
    float fieldOfView_ = 1;
    std::vector<Target> targets_;
    // Every target's descriptors in one index; an owner per row says whose feature it is.
    struct Owner {
        int target;
        float x, y;   // page units
        float angle;  // degrees
        float size;   // pages across
    };
    // One target's matches in a frame.
    struct Matches {
        std::vector<cv::Point2f> page, frame;
        std::vector<float> turn, width;  // the page's turn (degrees) and width (pixels) each one implies
    };
    // The matches that agree on how the page is turned and how large it is.
    static Matches agreeing(const Matches& all);
    std::vector<Owner> owners_;
    cv::Mat allDescriptors_;
    DescriptorIndex index_;
    bool indexStale_ = true;
    cv::Ptr<cv::ORB> detector_;
    std::vector<pvMarkerInfo> findings_;
    std::vector<std::vector<cv::Point2f>> corners_;
};

}  // namespace vision
