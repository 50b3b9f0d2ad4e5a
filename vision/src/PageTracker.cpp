#include "vision/src/PageTracker.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include "vision/src/PageTrainer.h"

namespace vision {

namespace {
constexpr int kFrameFeatures = 1500;
constexpr float kRatio = 0.8f;
// Neighbours looked at for each frame feature, over every target's features.
constexpr std::size_t kNeighbours = 8;
// The index of every target's features: clusters of 16, two trees, leaves of up to 100,
// and a search that looks at 256 features.
constexpr int kBranching = 16;
constexpr int kTrees = 2;
constexpr int kLeafSize = 100;
constexpr int kChecks = 256;
// A match with no rival among the neighbours must be at least this close (bits of 256).
constexpr float kLoneDistance = 64;
constexpr int kLeastMatches = 10;
constexpr int kLeastInliers = 12;
constexpr double kLeastInlierShare = 0.15;
constexpr double kClearMargin = 1.5;
// Page units as pixels, for the fit's tolerances.
constexpr float kPageScale = 1000;

// Whether the four points make a convex quadrilateral, in order, turning one way.
bool convex(const std::vector<cv::Point2f>& q) {
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        cv::Point2f a = q[i], b = q[(i + 1) % 4], c = q[(i + 2) % 4];
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
    }
    return true;
}

bool inside(const std::vector<cv::Point2f>& quad, cv::Point2f p) { return cv::pointPolygonTest(quad, p, false) >= 0; }

cv::Point2f centre(const std::vector<cv::Point2f>& q) { return (q[0] + q[1] + q[2] + q[3]) * 0.25f; }

// The rotation matrix as a quaternion (x, y, z, w).
cv::Vec4f quaternionOf(const cv::Matx33d& m) {
    double trace = m(0, 0) + m(1, 1) + m(2, 2);
    double x, y, z, w;
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (m(2, 1) - m(1, 2)) / s;
        y = (m(0, 2) - m(2, 0)) / s;
        z = (m(1, 0) - m(0, 1)) / s;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        double s = std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2)) * 2;
        w = (m(2, 1) - m(1, 2)) / s;
        x = 0.25 * s;
        y = (m(0, 1) + m(1, 0)) / s;
        z = (m(0, 2) + m(2, 0)) / s;
    } else if (m(1, 1) > m(2, 2)) {
        double s = std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2)) * 2;
        w = (m(0, 2) - m(2, 0)) / s;
        x = (m(0, 1) + m(1, 0)) / s;
        y = 0.25 * s;
        z = (m(1, 2) + m(2, 1)) / s;
    } else {
        double s = std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1)) * 2;
        w = (m(1, 0) - m(0, 1)) / s;
        x = (m(0, 2) + m(2, 0)) / s;
        y = (m(1, 2) + m(2, 1)) / s;
        z = 0.25 * s;
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

// Angles about x, y and z in degrees for a rotation applied z first, then x, then y.
cv::Vec3f eulerOf(const cv::Matx33d& m) {
    double x = std::asin(std::clamp(-m(1, 2), -1.0, 1.0));
    double y = 0, z = 0;
    if (std::cos(x) > 1e-6) {
        y = std::atan2(m(0, 2), m(2, 2));
        z = std::atan2(m(1, 0), m(1, 1));
    } else {
        y = std::atan2(-m(2, 0), m(0, 0));
    }
    auto degrees = [](double r) {
        double d = r * 180.0 / CV_PI;
        return static_cast<float>(d < 0 ? d + 360.0 : d);
    };
    return {degrees(x), degrees(y), degrees(z)};
}
}  // namespace

bool PageTracker::initialize(int captureWidth, int captureHeight, int processingWidth, int processingHeight, float fieldOfView) {
    *this = PageTracker();
    if (captureWidth <= 0 || captureHeight <= 0 || processingWidth <= 0 || processingHeight <= 0 || processingWidth > captureWidth ||
        processingHeight > captureHeight || processingWidth > 4096 || !(fieldOfView > 0.01f && fieldOfView < 3.1f))
        return false;
    captureWidth_ = captureWidth;
    captureHeight_ = captureHeight;
    processingWidth_ = processingWidth;
    processingHeight_ = processingHeight;
    fieldOfView_ = fieldOfView;
    detector_ = cv::ORB::create(kFrameFeatures, 1.3f, 4, 15, 0, 2, cv::ORB::HARRIS_SCORE, 15, 8);
    initialized_ = true;
    return true;
}

bool PageTracker::addTarget(const std::uint8_t* bytes, std::size_t length, float realWidth, std::string& why) {
    if (!initialized_) {
        why = "the tracker is not set up";
        return false;
    }
    auto page = PageClassifier::fromBytes(bytes, length, why);
    if (!page) return false;
    Target t;
    t.page = std::move(*page);
    t.realWidth = realWidth > 0 && std::isfinite(realWidth) ? realWidth : 1.0f;
    targets_.push_back(std::move(t));
    indexStale_ = true;
    return true;
}

void PageTracker::buildIndex() {
    owners_.clear();
    std::size_t rows = 0;
    for (const auto& t : targets_)
        for (const auto& l : t.page.levels) rows += l.features.size();
    allDescriptors_.create(static_cast<int>(rows), static_cast<int>(PageClassifier::kDescriptorBytes), CV_8U);
    int row = 0;
    for (std::size_t ti = 0; ti < targets_.size(); ++ti)
        for (const auto& l : targets_[ti].page.levels)
            for (const auto& f : l.features) {
                std::copy(f.descriptor.begin(), f.descriptor.end(), allDescriptors_.ptr<std::uint8_t>(row++));
                owners_.push_back({static_cast<int>(ti), f.x, f.y});
            }
    // Few tables of long keys, probing only the neighbouring buckets: page descriptors
    // bunch in the same buckets of short keys, and scanning those costs far more than the
    // matches the extra probes find.
    index_.reset();
    if (!allDescriptors_.empty()) {
        // Clusters of features learnt from the targets themselves stay balanced where
        // hash buckets of page descriptors (whose bits are far from independent) swell, so
        // a search visits a few hundred features instead of most of them.
        // The same targets always give the same index: its clusters start from a fixed seed.
        cvflann::seed_random(0x1dec);
        index_ = std::make_unique<cv::flann::Index>(
            allDescriptors_, cv::flann::HierarchicalClusteringIndexParams(kBranching, cvflann::FLANN_CENTERS_RANDOM, kTrees, kLeafSize),
            cvflann::FLANN_DIST_HAMMING);
    }
    indexStale_ = false;
}

cv::Mat PageTracker::frameOf(const pvImage& image) const {
    std::size_t step = image.m_iWStep > 0 ? static_cast<std::size_t>(image.m_iWStep) : static_cast<std::size_t>(image.m_width) * 4;
    cv::Mat rgba(image.m_height, image.m_width, CV_8UC4, image.m_imageData, step);
    cv::Mat g, small;
    cv::cvtColor(rgba, g, cv::COLOR_RGBA2GRAY);
    if (image.m_flippedHorizontaly) cv::flip(g, g, 1);
    cv::resize(g, small, {processingWidth_, processingHeight_}, 0, 0, cv::INTER_AREA);
    return PageTrainer::prepare(small);
}

bool PageTracker::track(const pvImage& image, int filterStrength, std::string& why) {
    findings_.clear();
    corners_.clear();
    if (!initialized_) {
        why = "the tracker is not set up";
        return false;
    }
    if (!image.m_imageData || image.m_width != captureWidth_ || image.m_height != captureHeight_) {
        why = "the frame is not of the capture size";
        return false;
    }
    if (image.m_colorType != 4 || (image.m_iWStep != 0 && image.m_iWStep < image.m_width * 4)) {
        why = "the frame is not of 4-byte RGBA pixels";
        return false;
    }
    std::vector<bool> seen(targets_.size(), false);
    // The same frame always gives the same findings: the fits draw from a fixed seed.
    cv::setRNGSeed(0x5eed);
    if (!targets_.empty()) {
        if (indexStale_) buildIndex();
        std::vector<cv::KeyPoint> points;
        cv::Mat descriptors;
        detector_->detectAndCompute(frameOf(image), cv::noArray(), points, descriptors);
        if (!points.empty() && !allDescriptors_.empty())
            for (const Candidate& c : keepClearWinners(candidates(points, descriptors))) {
                findings_.push_back(pose(c, filterStrength));
                corners_.push_back(c.quad);
                seen[static_cast<std::size_t>(c.target)] = true;
            }
    }
    for (std::size_t i = 0; i < targets_.size(); ++i) targets_[i].seenLastFrame = seen[i];
    return true;
}

std::vector<std::vector<cv::DMatch>> PageTracker::neighbours(const cv::Mat& descriptors) const {
    cv::Mat indices, distances;
    index_->knnSearch(descriptors, indices, distances, static_cast<int>(kNeighbours), cv::flann::SearchParams(kChecks));
    std::vector<std::vector<cv::DMatch>> knn(static_cast<std::size_t>(descriptors.rows));
    for (int q = 0; q < descriptors.rows; ++q)
        for (int k = 0; k < static_cast<int>(kNeighbours); ++k) {
            int row = indices.at<int>(q, k);
            if (row < 0) break;
            knn[static_cast<std::size_t>(q)].emplace_back(q, row, static_cast<float>(distances.at<int>(q, k)));
        }
    return knn;
}

std::vector<PageTracker::Candidate> PageTracker::candidates(const std::vector<cv::KeyPoint>& points, const cv::Mat& descriptors) {
    std::vector<std::vector<cv::DMatch>> knn = neighbours(descriptors);
    std::vector<std::vector<cv::Point2f>> pagePoints(targets_.size()), framePoints(targets_.size());
    std::vector<int> lastQuery(targets_.size(), -1);
    for (const auto& list : knn) {
        // Each target that has a neighbour here gets its own ratio test, as if the frame
        // were matched against that page alone: with many pages loaded, a chance likeness
        // on another page must not hide the true match. Wrong pages are kept out by the
        // fit and the clear margin instead.
        for (std::size_t k = 0; k < list.size(); ++k) {
            const cv::DMatch& best = list[k];
            const Owner& owner = owners_[static_cast<std::size_t>(best.trainIdx)];
            auto t = static_cast<std::size_t>(owner.target);
            if (lastQuery[t] == best.queryIdx) continue;
            lastQuery[t] = best.queryIdx;
            // The runner-up is the next feature that is another point of this target, else
            // the next of any other target: the same point of the page at another level is
            // no rival, and a feature of another page only stands in for the missing one.
            const cv::DMatch* rival = nullptr;
            const cv::DMatch* stranger = nullptr;
            for (std::size_t r = k + 1; r < list.size() && !rival; ++r) {
                const Owner& other = owners_[static_cast<std::size_t>(list[r].trainIdx)];
                float dx = other.x - owner.x, dy = other.y - owner.y;
                if (other.target != owner.target) {
                    if (!stranger) stranger = &list[r];
                } else if (dx * dx + dy * dy > 0.02f * 0.02f) {
                    rival = &list[r];
                }
            }
            if (!rival) rival = stranger;
            if (rival ? best.distance >= kRatio * rival->distance : best.distance > kLoneDistance) continue;
            pagePoints[t].push_back({owner.x * kPageScale, owner.y * kPageScale * targets_[t].page.aspect});
            framePoints[t].push_back(points[static_cast<std::size_t>(best.queryIdx)].pt);
        }
    }
    std::vector<Candidate> found;
    for (std::size_t t = 0; t < targets_.size(); ++t)
        if (static_cast<int>(pagePoints[t].size()) >= kLeastMatches)
            if (auto c = fit(static_cast<int>(t), pagePoints[t], framePoints[t])) found.push_back(*c);
    return found;
}

std::optional<PageTracker::Candidate> PageTracker::fit(int target, const std::vector<cv::Point2f>& page,
                                                       const std::vector<cv::Point2f>& frame) const {
    std::vector<unsigned char> mask;
    cv::Mat h = cv::findHomography(page, frame, cv::USAC_FAST, 3.0, mask, 2000, 0.995);
    if (h.empty()) return std::nullopt;
    int inliers = cv::countNonZero(mask);
    if (inliers < kLeastInliers || static_cast<double>(inliers) / static_cast<double>(page.size()) < kLeastInlierShare)
        return std::nullopt;
    float aspect = targets_[static_cast<std::size_t>(target)].page.aspect;
    std::vector<cv::Point2f> pageCorners{{0, 0}, {kPageScale, 0}, {kPageScale, kPageScale * aspect}, {0, kPageScale * aspect}};
    Candidate c;
    c.target = target;
    c.inliers = inliers;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) {
            c.pagePoints.push_back(page[i]);
            c.framePoints.push_back(frame[i]);
        }
    cv::perspectiveTransform(pageCorners, c.quad, h);
    if (!convex(c.quad)) return std::nullopt;
    double area = std::abs(cv::contourArea(c.quad));
    double frameArea = static_cast<double>(processingWidth_) * static_cast<double>(processingHeight_);
    if (area < frameArea * 0.01 || area > frameArea * 4) return std::nullopt;
    double shortest = 1e9, longest = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        double side = cv::norm(c.quad[i] - c.quad[(i + 1) % 4]);
        shortest = std::min(shortest, side);
        longest = std::max(longest, side);
    }
    if (shortest < longest * 0.1) return std::nullopt;
    return c;
}

std::vector<PageTracker::Candidate> PageTracker::keepClearWinners(std::vector<Candidate> all) const {
    // Two findings over the same part of the picture: the stronger stays only when it is
    // clearly stronger; otherwise neither is trusted. Findings apart are both kept.
    std::vector<bool> drop(all.size(), false);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            if (!inside(all[i].quad, centre(all[j].quad)) && !inside(all[j].quad, centre(all[i].quad))) continue;
            double a = all[i].inliers, b = all[j].inliers;
            if (a >= kClearMargin * b) drop[j] = true;
            else if (b >= kClearMargin * a) drop[i] = true;
            else drop[i] = drop[j] = true;
        }
    std::vector<Candidate> kept;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!drop[i]) kept.push_back(std::move(all[i]));
    std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.target < b.target; });
    return kept;
}

pvMarkerInfo PageTracker::pose(const Candidate& c, int filterStrength) {
    Target& t = targets_[static_cast<std::size_t>(c.target)];
    float w = t.realWidth, h = t.realWidth * t.page.aspect;
    // Every inlier, not only the corners, pins the pose: the page's tilt seen square-on
    // hangs on small differences that four points alone get wrong by degrees.
    float perUnit = w / kPageScale;
    std::vector<cv::Point3f> object;
    for (const auto& p : c.pagePoints) object.emplace_back(p.x * perUnit - w / 2, p.y * perUnit - h / 2, 0.0f);
    float toCapture = static_cast<float>(captureWidth_) / static_cast<float>(processingWidth_);
    std::vector<cv::Point2f> image;
    for (const auto& p : c.framePoints) image.emplace_back(p.x * toCapture, p.y * toCapture);
    double focal = (captureHeight_ / 2.0) / std::tan(fieldOfView_ / 2.0);
    cv::Matx33d camera(focal, 0, captureWidth_ / 2.0, 0, focal, captureHeight_ / 2.0, 0, 0, 1);
    cv::Vec3d rvec, tvec;
    cv::solvePnP(object, image, camera, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE);
    cv::solvePnPRefineLM(object, image, camera, cv::noArray(), rvec, tvec);
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // The camera's frame here has y down and z ahead, the page's y down its picture and z
    // into the paper. The driver and its world look along -z with y up and show a page
    // facing +z, so both frames are turned half a turn about x. The position keeps y down:
    // the driver turns it over itself.
    cv::Matx33d halfTurn(1, 0, 0, 0, -1, 0, 0, 0, -1);
    cv::Matx33d up = halfTurn * r * halfTurn;
    cv::Vec3f position(static_cast<float>(tvec[0]), static_cast<float>(tvec[1]), static_cast<float>(-tvec[2]));
    cv::Vec4f q = quaternionOf(up);
    if (filterStrength > 0 && t.seenLastFrame) {
        float keep = static_cast<float>(filterStrength) / static_cast<float>(filterStrength + 1);
        if (q.dot(t.quaternion) < 0) q = -q;
        position = t.position * keep + position * (1 - keep);
        q = t.quaternion * keep + q * (1 - keep);
        q /= static_cast<float>(cv::norm(q));
    }
    t.position = position;
    t.quaternion = q;
    // The angles follow the smoothed rotation.
    double x = q[0], y = q[1], z = q[2], wq = q[3];
    cv::Matx33d m(1 - 2 * (y * y + z * z), 2 * (x * y - z * wq), 2 * (x * z + y * wq), 2 * (x * y + z * wq), 1 - 2 * (x * x + z * z),
                  2 * (y * z - x * wq), 2 * (x * z - y * wq), 2 * (y * z + x * wq), 1 - 2 * (x * x + y * y));
    cv::Vec3f euler = eulerOf(m);
    pvMarkerInfo info{};
    info.markerID = c.target;
    for (int i = 0; i < 3; ++i) {
        info.position[i] = position[i];
        info.euler[i] = euler[i];
    }
    for (int i = 0; i < 4; ++i) info.rotation[i] = q[i];
    return info;
}

}  // namespace vision
