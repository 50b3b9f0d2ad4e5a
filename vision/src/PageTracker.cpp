#include "vision/src/PageTracker.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "vision/src/PageTrainer.h"

namespace vision {

namespace {
// Corners looked at in a frame, and how many of them, spread over the frame, are matched.
// The frame is cut finer than a page is, and each part keeps little more than its share:
// a busy place behind a page (a crowd, grass) has corners far stronger than those of a
// page blurred by a moving hand, and would take them all otherwise.
constexpr int kFrameCandidates = 6000;
constexpr int kFrameFeatures = 1500;
constexpr PageTrainer::Grid kFrameGrid{16, 12, 1.5};
constexpr float kRatio = 0.8f;
constexpr float kStrangerRatio = 0.9f;
// Neighbours looked at for each frame feature, over every target's features.
constexpr std::size_t kNeighbours = 8;
// How many of the targets' features the index compares each frame feature with: with
// every book's pages loaded, fewer lose pages that are plainly in view.
constexpr int kChecks = 512;
// A match with no rival among the neighbours must be at least this close (bits of 256).
constexpr float kLoneDistance = 64;
constexpr int kLeastMatches = 10;
constexpr int kLeastInliers = 12;
// Rounds of the fit at most: enough for matches one in four true, as the matches that
// agree on turn and size are for a page that can be found; a fit that is sure sooner stops.
constexpr int kFitRounds = 2000;
// Targets fitted in a frame at most: more pages than that are never held up at once, and
// chance likenesses among many pages loaded need not all be tried.
constexpr std::size_t kMostFits = 4;
// The second check: a target's feature counts as seen where the fit puts it when a frame
// feature that near (processing pixels) is that close to it (bits of 256); the fit stands
// when that many are seen.
constexpr float kSeenWithin = 3.0f;
constexpr int kSeenDistance = 60;
constexpr int kLeastSeen = 20;
// Cells of the frame's features, in processing pixels.
constexpr int kCell = 8;
// A page counts when this share of it lies inside the picture: one still coming into view
// or half out of it is not being shown yet, and its pose hangs on the part that shows.
constexpr double kLeastInView = 0.7;
constexpr double kClearMargin = 1.5;
// Page units as pixels, for the fit's tolerances.
constexpr float kPageScale = 1000;
// Inliers the pose is solved from at most, taken evenly from all of them: more add time
// to the refinement and nothing to the pose; sixty turned a page seen square-on by four
// degrees.
constexpr std::size_t kPosePoints = 150;

// Whether the four points make a convex quadrilateral that turns as the page's corners do
// (clockwise on the picture, whose y grows downward): a page seen in a mirror turns the
// other way.
bool convexAndUpright(const std::vector<cv::Point2f>& q) {
    for (std::size_t i = 0; i < 4; ++i) {
        cv::Point2f a = q[i], b = q[(i + 1) % 4], c = q[(i + 2) % 4];
        float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (!(cross > 0)) return false;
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
    // Corners ranked by their own FAST score: the Harris score costs a fifth of the
    // detection and finds no more pages.
    detector_ = cv::ORB::create(kFrameCandidates, 1.3f, 4, 15, 0, 2, cv::ORB::FAST_SCORE, 15, 8);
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
                owners_.push_back({static_cast<int>(ti), f.x, f.y, f.angle, f.size > 0 ? f.size / l.width : 0.0f});
            }
    index_.build(allDescriptors_);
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

PageTracker::FrameFeatures PageTracker::detect(const cv::Mat& frame) const {
    FrameFeatures f;
    detector_->detect(frame, f.points);
    f.points = PageTrainer::spread(std::move(f.points), frame.size(), kFrameFeatures, kFrameGrid);
    detector_->compute(frame, f.points, f.descriptors);
    f.columns = (frame.cols + kCell - 1) / kCell;
    f.rows = (frame.rows + kCell - 1) / kCell;
    f.cells.assign(static_cast<std::size_t>(f.columns * f.rows), {});
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        int cx = std::clamp(static_cast<int>(f.points[i].pt.x) / kCell, 0, f.columns - 1);
        int cy = std::clamp(static_cast<int>(f.points[i].pt.y) / kCell, 0, f.rows - 1);
        f.cells[static_cast<std::size_t>(cy * f.columns + cx)].push_back(static_cast<int>(i));
    }
    return f;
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
        FrameFeatures frame = detect(frameOf(image));
        if (!frame.points.empty() && !allDescriptors_.empty())
            for (const Candidate& c : keepClearWinners(candidates(frame))) {
                findings_.push_back(pose(c, filterStrength));
                corners_.push_back(c.quad);
                seen[static_cast<std::size_t>(c.target)] = true;
            }
    }
    for (std::size_t i = 0; i < targets_.size(); ++i) targets_[i].seenLastFrame = seen[i];
    return true;
}

std::vector<std::vector<cv::DMatch>> PageTracker::neighbours(const cv::Mat& descriptors) const {
    std::vector<std::vector<cv::DMatch>> knn;
    index_.search(descriptors, static_cast<int>(kNeighbours), kChecks, knn);
    return knn;
}

cv::Point2f PageTracker::pageUnitsToFit(const PageClassifier::Feature& f, float aspect) const {
    return {f.x * kPageScale, f.y * kPageScale * aspect};
}

std::vector<PageTracker::Candidate> PageTracker::candidates(const FrameFeatures& frame) {
    std::vector<std::vector<cv::DMatch>> knn = neighbours(frame.descriptors);
    std::vector<Matches> matches(targets_.size());
    std::vector<int> lastQuery(targets_.size(), -1);
    for (const auto& list : knn) {
        // Each target that has a neighbour here gets its own ratio test, as if the frame
        // were matched against that page alone: with many pages loaded, a chance likeness
        // on another page must not hide the true match. Wrong pages are kept out by the
        // checks of the fit and the clear margin instead.
        for (std::size_t k = 0; k < list.size(); ++k) {
            const cv::DMatch& best = list[k];
            const Owner& owner = owners_[static_cast<std::size_t>(best.trainIdx)];
            auto t = static_cast<std::size_t>(owner.target);
            if (lastQuery[t] == best.queryIdx) continue;
            lastQuery[t] = best.queryIdx;
            // The runner-up is the next feature that is another point of this target: the
            // same point of the page at another level is no rival. Without one, the next
            // feature of another target stands in, held to a looser ratio: a book's pages
            // share a look (borders, buttons, lettering), and a corner of one that is
            // nearly as like another page's is still worth a fit.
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
            if (rival ? best.distance >= kRatio * rival->distance
                      : best.distance > kLoneDistance || (stranger && best.distance >= kStrangerRatio * stranger->distance))
                continue;
            const cv::KeyPoint& seen = frame.points[static_cast<std::size_t>(best.queryIdx)];
            Matches& m = matches[t];
            m.page.push_back({owner.x * kPageScale, owner.y * kPageScale * targets_[t].page.aspect});
            m.frame.push_back(seen.pt);
            m.turn.push_back(seen.angle - owner.angle);
            m.width.push_back(owner.size > 0 ? seen.size / owner.size : 0.0f);
        }
    }
    // The targets with the most matches that agree are fitted, the strongest first.
    std::vector<std::pair<std::size_t, std::size_t>> strongest;  // matches, target
    std::vector<Matches> agreed(targets_.size());
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        agreed[t] = agreeing(matches[t]);
        if (static_cast<int>(agreed[t].page.size()) >= kLeastMatches) strongest.push_back({agreed[t].page.size(), t});
    }
    std::sort(strongest.begin(), strongest.end(),
              [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    if (strongest.size() > kMostFits) strongest.resize(kMostFits);
    std::vector<Candidate> found;
    for (const auto& [count, t] : strongest) {
        const Matches& m = agreed[t];
        auto c = fit(static_cast<int>(t), m.page, m.frame);
        if (!c) continue;
        auto checked = verify(*c, frame);
        if (checked && soundOnScreen(*checked)) found.push_back(std::move(*checked));
    }
    return found;
}

PageTracker::Matches PageTracker::agreeing(const Matches& all) {
    // Votes in cells of the page's turn (16 of 22.5 degrees) and width (octaves); the
    // matches of the best cell and its neighbours stay. A true page's matches
    // agree on both, a chance likeness's scatter.
    constexpr int kTurns = 16, kWidths = 8;
    constexpr float kLeastWidth = 8;
    auto cellOf = [&](std::size_t i, int& turn, int& width) {
        if (!(all.width[i] > 0)) return false;
        float degrees = std::fmod(std::fmod(all.turn[i], 360.0f) + 360.0f, 360.0f);
        turn = static_cast<int>(degrees / (360.0f / kTurns)) % kTurns;
        width = static_cast<int>(std::floor(std::log2(std::max(all.width[i], kLeastWidth) / kLeastWidth)));
        return width < kWidths;
    };
    std::vector<int> votes(kTurns * kWidths, 0);
    for (std::size_t i = 0; i < all.page.size(); ++i)
        if (int turn, width; cellOf(i, turn, width)) ++votes[static_cast<std::size_t>(width * kTurns + turn)];
    auto around = [&](int turn, int width, const std::function<void(int)>& each) {
        for (int dw = -1; dw <= 1; ++dw)
            for (int dt = -1; dt <= 1; ++dt)
                if (int w = width + dw; w >= 0 && w < kWidths) each(w * kTurns + (turn + dt + kTurns) % kTurns);
    };
    int bestTurn = 0, bestWidth = 0, bestVotes = -1;
    for (int w = 0; w < kWidths; ++w)
        for (int t = 0; t < kTurns; ++t) {
            int sum = 0;
            around(t, w, [&](int cell) { sum += votes[static_cast<std::size_t>(cell)]; });
            if (sum > bestVotes) {
                bestVotes = sum;
                bestTurn = t;
                bestWidth = w;
            }
        }
    std::vector<bool> near(votes.size(), false);
    around(bestTurn, bestWidth, [&](int cell) { near[static_cast<std::size_t>(cell)] = true; });
    Matches kept;
    for (std::size_t i = 0; i < all.page.size(); ++i)
        if (int turn, width; cellOf(i, turn, width) && near[static_cast<std::size_t>(width * kTurns + turn)]) {
            kept.page.push_back(all.page[i]);
            kept.frame.push_back(all.frame[i]);
            kept.turn.push_back(all.turn[i]);
            kept.width.push_back(all.width[i]);
        }
    return kept;
}

std::optional<PageTracker::Candidate> PageTracker::fit(int target, const std::vector<cv::Point2f>& page,
                                                       const std::vector<cv::Point2f>& frame) const {
    std::vector<unsigned char> mask;
    cv::Mat h = cv::findHomography(page, frame, cv::USAC_FAST, 3.0, mask, kFitRounds, 0.995);
    if (h.empty()) return std::nullopt;
    Candidate c;
    c.target = target;
    c.inliers = cv::countNonZero(mask);
    c.homography = cv::Matx33d(h);
    if (c.inliers < kLeastInliers) return std::nullopt;
    return c;
}

std::optional<PageTracker::Candidate> PageTracker::verify(const Candidate& c, const FrameFeatures& frame) const {
    const Target& t = targets_[static_cast<std::size_t>(c.target)];
    float aspect = t.page.aspect;
    // Each frame feature keeps the closest of the target's features put near it.
    std::vector<int> bestDistance(frame.points.size(), kSeenDistance + 1);
    std::vector<cv::Point2f> bestPage(frame.points.size());
    std::vector<cv::Point2f> pagePoints;
    std::vector<const PageClassifier::Feature*> features;
    for (const auto& level : t.page.levels)
        for (const auto& f : level.features) {
            pagePoints.push_back(pageUnitsToFit(f, aspect));
            features.push_back(&f);
        }
    std::vector<cv::Point2f> projected;
    cv::perspectiveTransform(pagePoints, projected, cv::Mat(c.homography));
    int reach = static_cast<int>(std::ceil(kSeenWithin));
    for (std::size_t i = 0; i < projected.size(); ++i) {
        cv::Point2f p = projected[i];
        if (!(p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(processingWidth_) && p.y < static_cast<float>(processingHeight_))) continue;
        for (int y = std::max(0, (static_cast<int>(p.y) - reach) / kCell);
             y <= std::min(frame.rows - 1, (static_cast<int>(p.y) + reach) / kCell); ++y)
            for (int x = std::max(0, (static_cast<int>(p.x) - reach) / kCell);
                 x <= std::min(frame.columns - 1, (static_cast<int>(p.x) + reach) / kCell); ++x)
                for (int q : frame.cells[static_cast<std::size_t>(y * frame.columns + x)]) {
                    cv::Point2f d = frame.points[static_cast<std::size_t>(q)].pt - p;
                    if (d.x * d.x + d.y * d.y > kSeenWithin * kSeenWithin) continue;
                    int distance = DescriptorIndex::distance(features[i]->descriptor.data(), frame.descriptors.ptr<std::uint8_t>(q));
                    if (distance < bestDistance[static_cast<std::size_t>(q)]) {
                        bestDistance[static_cast<std::size_t>(q)] = distance;
                        bestPage[static_cast<std::size_t>(q)] = pagePoints[i];
                    }
                }
    }
    std::vector<cv::Point2f> page, seen;
    for (std::size_t q = 0; q < frame.points.size(); ++q)
        if (bestDistance[q] <= kSeenDistance) {
            page.push_back(bestPage[q]);
            seen.push_back(frame.points[q].pt);
        }
    if (static_cast<int>(page.size()) < kLeastSeen) return std::nullopt;
    std::vector<unsigned char> mask;
    cv::Mat h = cv::findHomography(page, seen, cv::RANSAC, 2.5, mask, 500, 0.995);
    if (h.empty() || cv::countNonZero(mask) < kLeastSeen) return std::nullopt;
    Candidate v;
    v.target = c.target;
    v.homography = cv::Matx33d(h);
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) {
            v.pagePoints.push_back(page[i]);
            v.framePoints.push_back(seen[i]);
        }
    v.inliers = static_cast<int>(v.pagePoints.size());
    std::vector<cv::Point2f> pageCorners{{0, 0}, {kPageScale, 0}, {kPageScale, kPageScale * aspect}, {0, kPageScale * aspect}};
    cv::perspectiveTransform(pageCorners, v.quad, h);
    return v;
}

bool PageTracker::soundOnScreen(const Candidate& c) const {
    if (!convexAndUpright(c.quad)) return false;
    double area = cv::contourArea(c.quad);
    double frameArea = static_cast<double>(processingWidth_) * static_cast<double>(processingHeight_);
    if (area < frameArea * 0.01) return false;
    std::vector<cv::Point2f> picture{{0, 0},
                                     {static_cast<float>(processingWidth_), 0},
                                     {static_cast<float>(processingWidth_), static_cast<float>(processingHeight_)},
                                     {0, static_cast<float>(processingHeight_)}};
    std::vector<cv::Point2f> shown;
    double inView = cv::intersectConvexConvex(c.quad, picture, shown, true);
    if (inView < kLeastInView * area) return false;
    double shortest = 1e9, longest = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        double side = cv::norm(c.quad[i] - c.quad[(i + 1) % 4]);
        shortest = std::min(shortest, side);
        longest = std::max(longest, side);
    }
    return shortest >= longest * 0.1;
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
    // Inliers from all over the page, not only its corners, pin the pose: the page's tilt
    // seen square-on hangs on small differences that four points alone get wrong by degrees.
    float perUnit = w / kPageScale;
    float toCapture = static_cast<float>(captureWidth_) / static_cast<float>(processingWidth_);
    std::vector<cv::Point3f> object;
    std::vector<cv::Point2f> image;
    std::size_t all = c.pagePoints.size(), used = std::min(all, kPosePoints);
    for (std::size_t j = 0; j < used; ++j) {
        std::size_t i = j * all / used;
        object.emplace_back(c.pagePoints[i].x * perUnit - w / 2, c.pagePoints[i].y * perUnit - h / 2, 0.0f);
        image.emplace_back(c.framePoints[i].x * toCapture, c.framePoints[i].y * toCapture);
    }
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
