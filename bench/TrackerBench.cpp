// The page tracker against OpenCV's SIFT and ORB pipelines (detect, match with a ratio
// test, RANSAC homography), one thread each, on the same frames. Two sets: pages generated
// here that the project has never seen, and real photographs and illustrations that a
// Debian package ships (mate-backgrounds), each under the hard conditions (tilt, small,
// blurred, noisy, JPEG, dim, glare, curled, under a hand) with pictures that are not
// loaded as distractors. Then hand-held sequences of the real pictures that rate well and
// of a demo book's pages, written as a video and played back frame by frame as the camera
// would give them: how many frames pass from the page's first full appearance to its report. Prints the recognition rates, false findings
// and median frame times, then the ratios on its last lines.
// `--quick` runs a small set, for the test suite.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/pages/PageNames.h"
#include "tests/support/GeneratedPages.h"
#include "tests/support/HardViews.h"
#include "vision/pvAugmentedVision.h"
#include "vision/src/FrameFit.h"
#include "vision/src/PageTrainer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Where mate-backgrounds puts its pictures.
const char* const kRealPictures = "/usr/share/backgrounds/mate";
// A dozen targets, textured and flat, photographs and drawings; then pictures never loaded.
const char* const kRealTargets[] = {
    "abstract/Elephants.jpg", "desktop/Float-into-MATE.png", "nature/Blinds.jpg",    "nature/Dune.jpg",
    "nature/Garden.jpg",      "nature/LadyBird.jpg",         "nature/RainDrops.jpg", "nature/TwoWings.jpg",
    "nature/Wood.jpg",        "nature/YellowFlower.jpg",     "nature/Aqua.jpg",      "nature/Storm.jpg",
};
const char* const kRealDistractors[] = {
    "nature/GreenMeadow.jpg",
    "nature/FreshFlower.jpg",
    "desktop/GreenTraditional.jpg",
    "desktop/Stripes.png",
    "desktop/Ubuntu-Mate-Warm-no-logo.png",
};

struct Frame {
    cv::Mat bgr;
    int expected;  // the page's target number, or -1
};

struct Outcome {
    int hits = 0;
    int falseFindings = 0;
    std::vector<bool> hit;  // by frame: the expected page was found
    std::vector<double> milliseconds;
    double median() { return percentile(0.5); }
    double percentile(double share) {
        if (milliseconds.empty()) return 0;
        std::sort(milliseconds.begin(), milliseconds.end());
        return milliseconds[std::min(milliseconds.size() - 1, static_cast<std::size_t>(share * static_cast<double>(milliseconds.size())))];
    }
};

void score(Outcome& o, const std::vector<int>& found, int expected) {
    for (int id : found)
        if (id != expected) ++o.falseFindings;
    bool hit = expected >= 0 && std::find(found.begin(), found.end(), expected) != found.end();
    if (hit) ++o.hits;
    o.hit.push_back(hit);
}

std::vector<Frame> generatedSet(int pages, int empties) {
    using testing_support::paste;
    struct Condition {
        std::vector<cv::Point2f> corners;
        std::function<void(cv::Mat&)> spoil;
    };
    auto placed = [](float width, float cx, float cy, float roll = 0, float tilt = 0) {
        return vision::FrameFit::placed(0.75f, width, cx, cy, roll, tilt);
    };
    std::vector<Condition> conditions{
        {placed(380, 320, 250, 0, 60), nullptr},
        {placed(192, 330, 230), nullptr},
        {placed(320, 330, 240, 35), nullptr},
        {placed(360, 320, 240),
         [](cv::Mat& f) {
             cv::GaussianBlur(f, f, {0, 0}, 1.5);
         }},
        {placed(360, 320, 240),
         [](cv::Mat& f) {
             f.convertTo(f, -1, 0.35, 0);
             cv::Mat noise(f.size(), f.type());
             cv::randn(noise, 0, 6);
             f += noise;
         }},
        {placed(360, 320, 240),
         [](cv::Mat& f) {
             cv::rectangle(f, {140, 0}, {260, 480}, cv::Scalar(90, 90, 90), cv::FILLED);
         }},
    };
    std::vector<Frame> frames;
    for (int p = 0; p < pages; ++p)
        for (std::size_t c = 0; c < conditions.size(); ++c) {
            Frame f{vision::FrameFit::desk(640, 480, static_cast<unsigned>(p * 10 + static_cast<int>(c))), p};
            paste(f.bgr, testing_support::generatedPage(p), conditions[c].corners);
            if (conditions[c].spoil) conditions[c].spoil(f.bgr);
            frames.push_back(f);
        }
    for (int e = 0; e < empties; ++e) {
        Frame f{vision::FrameFit::desk(640, 480, static_cast<unsigned>(900 + e)), -1};
        // Half of them hold a page that is not loaded.
        if (e % 2 == 0) paste(f.bgr, testing_support::generatedPage(1000 + e), placed(340, 320, 240, 10));
        frames.push_back(f);
    }
    return frames;
}

cv::Mat readPicture(const std::string& relative) {
    cv::Mat picture = cv::imread(std::string(kRealPictures) + "/" + relative, cv::IMREAD_COLOR);
    return picture.empty() ? picture : testing_support::printed(picture);
}

cv::Mat background(int n) {
    return n % 2 ? testing_support::stadium(static_cast<unsigned>(n)) : testing_support::desk(static_cast<unsigned>(n));
}

// Every target under every hard view, then the distractors under some of them and the
// backgrounds alone.
std::vector<Frame> realSet(const std::vector<cv::Mat>& targets, const std::vector<cv::Mat>& distractors) {
    auto views = testing_support::hardViews();
    std::vector<Frame> frames;
    auto render = [&](const cv::Mat& page, std::size_t view, int n, int expected) {
        Frame f{background(n), expected};
        auto corners = views[view].corners(static_cast<float>(page.rows) / static_cast<float>(page.cols));
        views[view].draw(f.bgr, page, corners);
        frames.push_back(f);
    };
    for (std::size_t t = 0; t < targets.size(); ++t)
        for (std::size_t v = 0; v < views.size(); ++v) render(targets[t], v, static_cast<int>(t * 7 + v), static_cast<int>(t));
    for (std::size_t d = 0; d < distractors.size(); ++d)
        for (std::size_t v = 0; v < views.size(); v += 3) render(distractors[d], v, static_cast<int>(100 + d * 7 + v), -1);
    for (int e = 0; e < 6; ++e) frames.push_back({background(200 + e), -1});
    return frames;
}

// A page's or a frame's features as OpenCV's usual pipeline takes them: grey, at 320 across.
struct Described {
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
};

Described describe320(cv::Feature2D& features, const cv::Mat& bgr) {
    cv::Mat grey, small;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::resize(grey, small, {320, std::max(8, 320 * bgr.rows / bgr.cols)}, 0, 0, cv::INTER_AREA);
    Described d;
    features.detectAndCompute(small, cv::noArray(), d.points, d.descriptors);
    return d;
}

// Whether the page's matches hold a RANSAC homography with enough inliers.
bool homographyHolds(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to) {
    if (from.size() < 10) return false;
    std::vector<unsigned char> mask;
    cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3.0, mask);
    return !h.empty() && cv::countNonZero(mask) >= 12;
}

// OpenCV's usual pipeline: the pages' features at 320 across, each frame's at the
// processing size, a ratio test per page, a RANSAC homography with enough inliers.
class Reference {
public:
    Reference(cv::Ptr<cv::Feature2D> features, int norm) : features_(std::move(features)), matcher_(cv::BFMatcher::create(norm)) {}
    void add(const cv::Mat& page) { pages_.push_back(describe320(*features_, page)); }
    std::vector<int> find(const cv::Mat& bgr) {
        Described frame = describe320(*features_, bgr);
        std::vector<int> found;
        if (frame.descriptors.empty()) return found;
        for (std::size_t t = 0; t < pages_.size(); ++t) {
            if (pages_[t].descriptors.empty()) continue;
            std::vector<std::vector<cv::DMatch>> knn;
            matcher_->knnMatch(frame.descriptors, pages_[t].descriptors, knn, 2);
            std::vector<cv::Point2f> from, to;
            for (const auto& m : knn)
                if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance) {
                    from.push_back(pages_[t].points[static_cast<std::size_t>(m[0].trainIdx)].pt);
                    to.push_back(frame.points[static_cast<std::size_t>(m[0].queryIdx)].pt);
                }
            if (homographyHolds(from, to)) found.push_back(static_cast<int>(t));
        }
        return found;
    }

private:
    cv::Ptr<cv::Feature2D> features_;
    cv::Ptr<cv::DescriptorMatcher> matcher_;
    std::vector<Described> pages_;
};

// The same pipeline as a many-page system builds it: one index over every page's features
// (hashing for ORB's binary ones, a forest of k-d trees for SIFT's), each frame feature's two
// nearest among all pages with the ratio test, then a RANSAC homography for each page
// that holds enough of those matches. ORB's hashing is set up as fast as it goes without
// finding fewer pages (12 tables of 18-bit keys, no probing of neighbouring buckets: of the
// settings tried, the fastest at 5 and at 51 pages, all finding the same); OpenCV's
// documented setting (6 tables of 12-bit keys, probing one bit away) is printed beside it.
class IndexedReference {
public:
    static IndexedReference orb() {
        return {cv::ORB::create(1000), cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(12, 18, 0))};
    }
    static IndexedReference orbDocumented() {
        return {cv::ORB::create(1000), cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(6, 12, 1))};
    }
    static IndexedReference sift() { return {cv::SIFT::create(), cv::makePtr<cv::FlannBasedMatcher>()}; }
    IndexedReference(cv::Ptr<cv::Feature2D> features, cv::Ptr<cv::DescriptorMatcher> matcher)
        : features_(std::move(features)), matcher_(std::move(matcher)) {}
    // Pages are added before the first frame; the index is made once, outside the timing.
    void add(const cv::Mat& page) {
        pages_.push_back(describe320(*features_, page));
        // A page without features keeps its number with a row that matches nothing well.
        cv::Mat rows = pages_.back().descriptors;
        if (rows.empty()) return;
        matcher_->add(std::vector<cv::Mat>{rows});
        pageOfImage_.push_back(static_cast<int>(pages_.size()) - 1);
    }
    void train() { matcher_->train(); }
    std::vector<int> find(const cv::Mat& bgr) {
        Described frame = describe320(*features_, bgr);
        std::vector<int> found;
        if (frame.descriptors.empty() || pageOfImage_.empty()) return found;
        std::vector<std::vector<cv::DMatch>> knn;
        matcher_->knnMatch(frame.descriptors, knn, 2);
        std::vector<std::vector<cv::Point2f>> from(pages_.size()), to(pages_.size());
        for (const auto& m : knn)
            if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance) {
                auto page = static_cast<std::size_t>(pageOfImage_[static_cast<std::size_t>(m[0].imgIdx)]);
                from[page].push_back(pages_[page].points[static_cast<std::size_t>(m[0].trainIdx)].pt);
                to[page].push_back(frame.points[static_cast<std::size_t>(m[0].queryIdx)].pt);
            }
        for (std::size_t t = 0; t < pages_.size(); ++t)
            if (homographyHolds(from[t], to[t])) found.push_back(static_cast<int>(t));
        return found;
    }

private:
    cv::Ptr<cv::Feature2D> features_;
    cv::Ptr<cv::DescriptorMatcher> matcher_;
    std::vector<Described> pages_;
    std::vector<int> pageOfImage_;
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

std::vector<int> trackOnce(const cv::Mat& bgr, int filterStrength = 0) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    pvImage image{640, 480, rgba.data, 0, 4, 0, 0};
    pvNaturalImageTrack(&image, filterStrength);
    std::vector<int> ids;
    for (int i = 0; i < pvNaturalImageGetNumber(); ++i) {
        pvMarkerInfo info{};
        pvNaturalImageGetInfo(i, &info);
        ids.push_back(info.markerID);
    }
    return ids;
}

std::vector<std::vector<std::uint8_t>> classifiersOf(const std::vector<cv::Mat>& pages) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : pages) out.push_back(vision::PageTrainer::train(p).toBytes());
    return out;
}

void load(const std::vector<std::vector<std::uint8_t>>& classifiers, std::size_t count) {
    pvNaturalImageRelease();
    pvNaturalImageInitialize(640, 480, 320, 240, 60 * 3.1415f / 180);
    for (std::size_t p = 0; p < count && p < classifiers.size(); ++p)
        pvNaturalImageAddTarget(classifiers[p].data(), static_cast<int32_t>(classifiers[p].size()), 1);
}

struct Comparison {
    Outcome ours, sift, orb;
    // The references with one index over all pages.
    Outcome orbIndexed, orbDocumented, siftIndexed;
};

template <class Add>
void addAll(const std::vector<cv::Mat>& pages, Add add) {
    for (const auto& p : pages) add(p);
}

// Which references that match each page alone run: they slow down with every page loaded.
struct EachPageAlone {
    bool sift = true, orb = true;
};

// The tracker and the references on the same frames.
Comparison compare(const std::vector<cv::Mat>& pages, const std::vector<std::vector<std::uint8_t>>& classifiers,
                   const std::vector<Frame>& frames, EachPageAlone alone = {}) {
    Comparison c;
    load(classifiers, pages.size());
    c.ours = run(frames, [](const cv::Mat& f) { return trackOnce(f); });
    if (alone.sift) {
        Reference sift(cv::SIFT::create(), cv::NORM_L2);
        addAll(pages, [&](const cv::Mat& p) { sift.add(p); });
        c.sift = run(frames, [&](const cv::Mat& f) { return sift.find(f); });
    }
    if (alone.orb) {
        Reference orb(cv::ORB::create(1000), cv::NORM_HAMMING);
        addAll(pages, [&](const cv::Mat& p) { orb.add(p); });
        c.orb = run(frames, [&](const cv::Mat& f) { return orb.find(f); });
    }
    auto indexed = [&](IndexedReference reference) {
        addAll(pages, [&](const cv::Mat& p) { reference.add(p); });
        reference.train();
        return run(frames, [&](const cv::Mat& f) { return reference.find(f); });
    };
    c.orbIndexed = indexed(IndexedReference::orb());
    c.orbDocumented = indexed(IndexedReference::orbDocumented());
    c.siftIndexed = indexed(IndexedReference::sift());
    return c;
}

void printLine(const char* who, Outcome& o) {
    std::cout << "  " << who << o.hits << " found, " << o.falseFindings << " false, median " << o.median() << " ms, 90th percentile "
              << o.percentile(0.9) << " ms\n";
}

long positives(const std::vector<Frame>& frames) {
    return std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.expected >= 0; });
}

void print(const std::string& set, Comparison& c, const std::vector<Frame>& frames, EachPageAlone alone = {}) {
    std::cout << set << ": " << frames.size() << " frames (" << positives(frames) << " with a loaded page)\n";
    printLine("tracker:                        ", c.ours);
    if (alone.sift) printLine("SIFT, each page alone:          ", c.sift);
    if (alone.orb) printLine("ORB, each page alone:           ", c.orb);
    printLine("SIFT, one index over all pages: ", c.siftIndexed);
    printLine("ORB, one index over all pages:  ", c.orbIndexed);
    printLine("ORB, the index as documented:   ", c.orbDocumented);
}

// Which of the hard views the tracker and SIFT missed, for reading a full run: the frames
// of each target under every view come first, in the views' order.
void printMisses(const Comparison& c, std::size_t pages) {
    auto views = testing_support::hardViews();
    std::vector<int> oursByView(views.size(), 0), siftByView(views.size(), 0);
    for (std::size_t i = 0; i < pages * views.size() && i < c.ours.hit.size(); ++i) {
        if (!c.ours.hit[i]) ++oursByView[i % views.size()];
        if (!c.sift.hit[i]) ++siftByView[i % views.size()];
    }
    std::cout << "  missed by view (tracker / SIFT):";
    for (std::size_t v = 0; v < views.size(); ++v)
        std::cout << (v ? ", " : " ") << views[v].name << " " << oursByView[v] << "/" << siftByView[v];
    std::cout << "\n";
}

// A page brought before the camera by hand, at 30 frames a second: it comes in from the
// side, shakes and comes closer, blurred as it moves. The frame number of its first full
// appearance is given back.
int writeHandHeld(const cv::Mat& page, const std::string& path, int frames, unsigned seed) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {640, 480});
    float aspect = static_cast<float>(page.rows) / static_cast<float>(page.cols);
    cv::Mat room = background(static_cast<int>(seed));
    int fullFrom = -1;
    cv::Point2f last;
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / 30;
        float in = std::min(1.0f, t / 0.6f);  // slides in over 0.6 s
        float width = 270 + 160 * std::min(1.0f, std::max(0.0f, (t - 0.6f) / 1.6f));
        float shakeX = 9 * std::sin(t * 17 + static_cast<float>(seed)), shakeY = 6 * std::sin(t * 23 + 1);
        cv::Point2f centre(320 + (1 - in) * 480 + shakeX, 240 + shakeY);
        float roll = 4 * std::sin(t * 11), tilt = 15 + 8 * std::sin(t * 5);
        auto corners = vision::FrameFit::placed(aspect, width, centre.x, centre.y, roll, tilt);
        cv::Mat frame = room.clone();
        testing_support::paste(frame, page, corners);
        cv::Point2f move = i == 0 ? cv::Point2f(0, 0) : centre - last;
        last = centre;
        int length = static_cast<int>(std::lround(cv::norm(move)));
        if (length >= 2) testing_support::motionBlur(frame, std::min(length, 25) | 1, std::atan2(move.y, move.x) * 180 / CV_PI);
        testing_support::noise(frame, 5, seed + static_cast<unsigned>(i));
        bool whole =
            std::all_of(corners.begin(), corners.end(), [](cv::Point2f p) { return p.x >= 0 && p.y >= 0 && p.x < 640 && p.y < 480; });
        if (whole && fullFrom < 0) fullFrom = i;
        writer.write(frame);
    }
    return fullFrom;
}

// Frames from the first full appearance to the report, for a sequence of each target given
// with all the pages loaded; a sequence that never reports counts as its whole length.
std::vector<int> timeToRecognition(const std::vector<cv::Mat>& pages, const std::vector<std::vector<std::uint8_t>>& classifiers,
                                   const std::vector<std::size_t>& targets, int length) {
    fs::path dir = fs::temp_directory_path() / ("nura-tracker-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<int> frames;
    for (std::size_t s = 0; s < targets.size(); ++s) {
        std::size_t target = targets[s];
        std::string path = (dir / ("hand-held-" + std::to_string(s) + ".avi")).string();
        int fullFrom = writeHandHeld(pages[target], path, length, static_cast<unsigned>(s + 1 + target * 7));
        load(classifiers, pages.size());
        cv::VideoCapture video(path);
        cv::Mat frame;
        int reported = -1;
        for (int i = 0; video.read(frame); ++i) {
            auto found = trackOnce(frame, 1);
            if (std::find(found.begin(), found.end(), static_cast<int>(target)) != found.end()) {
                reported = i;
                break;
            }
        }
        frames.push_back(reported < 0 ? length - fullFrom : std::max(0, reported - fullFrom));
    }
    fs::remove_all(dir);
    return frames;
}

}  // namespace

// Every book's pages in the order the shelf's own camera button loads them, each with the
// classifier the build trained for it.
struct AppPages {
    std::vector<std::string> names;
    std::vector<cv::Mat> pictures;
    std::vector<std::vector<std::uint8_t>> classifiers;
};

AppPages appPages() {
    AppPages out;
    for (const auto& [book, row] : PageNames::table())
        for (const auto& [target, name] : row) {
            std::string picture = PageNames::pictureOf(book, target);
            // The demo books' pages, and the books' sample page among the sprites.
            std::string png = std::string(NURA_DEMO_PAGES_DIR) + "/" + picture + ".png";
            if (!fs::exists(png)) png = std::string(NURA_ASSETS_DIR) + "/sprites/" + picture + ".png";
            cv::Mat bgr = cv::imread(png, cv::IMREAD_COLOR);
            std::ifstream in(std::string(NURA_ASSETS_DIR) + "/tracking/" + picture + ".bytes", std::ios::binary);
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            if (bgr.empty() || bytes.empty()) continue;
            out.names.push_back(picture);
            out.pictures.push_back(testing_support::printed(bgr));
            out.classifiers.push_back(std::move(bytes));
        }
    return out;
}

// Each of the app's pages under three of the hard views, in turn over all of them, then
// pictures that are no page of the app (real ones and generated pages) and places alone.
std::vector<Frame> appSet(const std::vector<cv::Mat>& pages, const std::vector<cv::Mat>& others, std::size_t count, int viewsEach) {
    auto views = testing_support::hardViews();
    std::vector<Frame> frames;
    auto render = [&](const cv::Mat& page, std::size_t view, int n, int expected) {
        Frame f{background(n), expected};
        views[view].draw(f.bgr, page, views[view].corners(static_cast<float>(page.rows) / static_cast<float>(page.cols)));
        frames.push_back(f);
    };
    for (std::size_t p = 0; p < count && p < pages.size(); ++p)
        for (int v = 0; v < viewsEach; ++v)
            render(pages[p], (p + static_cast<std::size_t>(v) * 4) % views.size(), static_cast<int>(300 + p * 3) + v, static_cast<int>(p));
    for (std::size_t o = 0; o < others.size(); ++o) render(others[o], (o * 3) % views.size(), static_cast<int>(500 + o), -1);
    for (int e = 0; e < viewsEach * 2; ++e) frames.push_back({background(600 + e), -1});
    return frames;
}

double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

int main(int argc, char** argv) {
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    cv::setNumThreads(1);

    // The generated set, with 10 targets loaded, then with 5 and 51.
    int pages = quick ? 2 : 10;
    int many = quick ? 6 : 51;
    std::vector<Frame> generated = generatedSet(pages, quick ? 2 : 20);
    std::vector<cv::Mat> generatedPages;
    for (int p = 0; p < many; ++p) generatedPages.push_back(testing_support::generatedPage(p));
    // Classifiers are made ahead, as the app ships them; loading them is the timed part.
    auto generatedClassifiers = classifiersOf(generatedPages);
    auto firstOf = [&](int count) { return std::vector<cv::Mat>(generatedPages.begin(), generatedPages.begin() + count); };
    Comparison gen = compare(firstOf(pages), generatedClassifiers, generated);
    Comparison gen5 = compare(firstOf(5), generatedClassifiers, generated, {.sift = false});
    Comparison genMany = compare(firstOf(many), generatedClassifiers, generated, {.sift = false});
    auto start = Clock::now();
    load(generatedClassifiers, static_cast<std::size_t>(many));
    trackOnce(generated.front().bgr);
    double firstFrame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    // The real pictures.
    std::vector<cv::Mat> realPages, distractors;
    for (const char* name : kRealTargets)
        if (cv::Mat p = readPicture(name); !p.empty() && realPages.size() < (quick ? 2u : 12u)) realPages.push_back(p);
    for (const char* name : kRealDistractors)
        if (cv::Mat p = readPicture(name); !p.empty() && distractors.size() < (quick ? 1u : 5u)) distractors.push_back(p);
    bool real = !realPages.empty();
    Comparison photos;
    std::vector<Frame> realFrames;
    std::vector<int> recognition;
    if (real) {
        auto realClassifiers = classifiersOf(realPages);
        realFrames = realSet(realPages, distractors);
        photos = compare(realPages, realClassifiers, realFrames);
        // Pages made to be found, as a book's are: the real ones that rate 3 or better.
        std::vector<std::size_t> held;
        for (std::size_t t = 0; t < realPages.size() && held.size() < (quick ? 1u : 4u); ++t)
            if (vision::PageTrainer::rate(realPages[t], vision::PageTrainer::train(realPages[t])).score >= 3) held.push_back(t);
        recognition = timeToRecognition(realPages, realClassifiers, held, quick ? 40 : 75);
    }
    // The demo book 3's pages, as its camera screen loads them.
    std::vector<cv::Mat> bookPages;
    for (const char* name : {"qel_033_01_2D", "qel_033_02_2D", "qel_033_03_2D", "qel_033_04_2D", "qel_033_05_3D"})
        if (cv::Mat p = cv::imread(std::string(NURA_DEMO_PAGES_DIR) + "/" + name + ".png", cv::IMREAD_COLOR); !p.empty())
            bookPages.push_back(p);
    std::vector<int> bookRecognition;
    if (bookPages.size() == 5)
        bookRecognition = timeToRecognition(bookPages, classifiersOf(bookPages),
                                            quick ? std::vector<std::size_t>{1} : std::vector<std::size_t>{0, 1, 2, 3, 4}, quick ? 40 : 75);
    // Every book's pages with every classifier loaded, as the shelf's own camera has them.
    AppPages app = appPages();
    Comparison appResult;
    std::vector<Frame> appFrames;
    if (!app.pictures.empty()) {
        std::vector<cv::Mat> others(distractors.begin(), distractors.end());
        for (int g = 0; g < (quick ? 1 : 6); ++g) others.push_back(testing_support::generatedPage(3000 + g));
        appFrames = appSet(app.pictures, others, quick ? 3 : app.pictures.size(), quick ? 1 : 3);
        appResult = compare(app.pictures, app.classifiers, appFrames, {.sift = false, .orb = false});
    }
    pvNaturalImageRelease();

    print("generated pages, " + std::to_string(pages) + " targets", gen, generated);
    print("the same frames, 5 targets", gen5, generated, {.sift = false});
    print("the same frames, " + std::to_string(many) + " targets", genMany, generated, {.sift = false});
    std::cout << "  Initialize to the first tracked frame with " << many << " targets: " << firstFrame << " ms\n";
    if (real) {
        print("real pictures (mate-backgrounds), " + std::to_string(realPages.size()) + " targets", photos, realFrames);
        if (!quick) printMisses(photos, realPages.size());
        std::cout << "  hand-held sequences, frames from the first full appearance to the report:";
        for (int f : recognition) std::cout << " " << f;
        std::cout << "\n";
    }
    if (!bookRecognition.empty()) {
        std::cout << "demo book 3's pages, hand-held sequences, frames from the first full appearance to the report:";
        for (int f : bookRecognition) std::cout << " " << f;
        std::cout << "\n";
    }
    if (!real) std::cout << "real pictures: none under " << kRealPictures << " (install mate-backgrounds)\n";
    if (!appFrames.empty())
        print("the app's pages (" + std::string(NURA_DEMO_PAGES_DIR) + "), all " + std::to_string(app.pictures.size()) +
                  " loaded as the shelf's camera loads them",
              appResult, appFrames, {.sift = false, .orb = false});

    auto rate = [](const Outcome& ours, const Outcome& theirs) { return theirs.hits ? static_cast<double>(ours.hits) / theirs.hits : 0.0; };
    std::cout << "recognition rate tracker/SIFT, generated pages (goal at least 1): " << rate(gen.ours, gen.sift) << "\n";
    std::cout << "false findings of the tracker, generated pages (goal 0): " << gen.ours.falseFindings << "\n";
    std::cout << "pages found by the tracker with " << many << " targets loaded, generated pages (with " << pages << ": " << gen.ours.hits
              << "): " << genMany.ours.hits << " of " << positives(generated) << "\n";
    std::cout << "median frame time tracker/ORB, 5 targets (goal at most 1): " << ratio(gen5.ours.median(), gen5.orb.median()) << "\n";
    std::cout << "median frame time tracker/ORB, " << many
              << " targets (goal at most 1): " << ratio(genMany.ours.median(), genMany.orb.median()) << "\n";
    std::cout << "median frame time tracker/ORB with one index over all pages, 5 targets (goal at most 1): "
              << ratio(gen5.ours.median(), gen5.orbIndexed.median()) << "\n";
    std::cout << "median frame time tracker/ORB with one index over all pages, " << many
              << " targets (goal at most 1): " << ratio(genMany.ours.median(), genMany.orbIndexed.median()) << "\n";
    std::cout << "median frame time tracker/ORB with the index as documented, 5 and " << many
              << " targets: " << ratio(gen5.ours.median(), gen5.orbDocumented.median()) << ", "
              << ratio(genMany.ours.median(), genMany.orbDocumented.median()) << "\n";
    std::cout << "median frame time tracker/SIFT, generated pages (goal at most 1): " << ratio(gen.ours.median(), gen.sift.median())
              << "\n";
    if (real) {
        std::cout << "recognition rate tracker/SIFT, real pictures (goal at least 1): " << rate(photos.ours, photos.sift) << "\n";
        std::cout << "false findings of the tracker, real pictures (goal 0): " << photos.ours.falseFindings << "\n";
        std::cout << "median frame time tracker/ORB, real pictures (goal at most 1): " << ratio(photos.ours.median(), photos.orb.median())
                  << "\n";
        std::cout << "median frame time tracker/ORB with one index over all pages, real pictures (goal at most 1): "
                  << ratio(photos.ours.median(), photos.orbIndexed.median()) << "\n";
        std::cout << "median frame time tracker/SIFT, real pictures (goal at most 1): " << ratio(photos.ours.median(), photos.sift.median())
                  << "\n";
    }
    if (!appFrames.empty()) {
        std::cout << "recognition rate tracker/SIFT with one index, the app's pages (goal at least 1): "
                  << rate(appResult.ours, appResult.siftIndexed) << "\n";
        std::cout << "false findings of the tracker, the app's pages (goal 0): " << appResult.ours.falseFindings << "\n";
        std::cout << "median frame time tracker/ORB with one index over all pages, the app's pages (goal at most 1): "
                  << ratio(appResult.ours.median(), appResult.orbIndexed.median()) << "\n";
        std::cout << "median frame time tracker/SIFT with one index, the app's pages (goal at most 1): "
                  << ratio(appResult.ours.median(), appResult.siftIndexed.median()) << "\n";
        std::cout << "frame time of the tracker with all " << app.pictures.size()
                  << " of the app's pages loaded, median and 90th percentile (goal at most 33 ms): " << appResult.ours.median() << " ms, "
                  << appResult.ours.percentile(0.9) << " ms\n";
    }
    std::vector<int> all = recognition;
    all.insert(all.end(), bookRecognition.begin(), bookRecognition.end());
    if (!all.empty())
        std::cout << "time to recognition in frames, worst hand-held sequence (goal at most 15): "
                  << *std::max_element(all.begin(), all.end()) << "\n";
    return 0;
}
