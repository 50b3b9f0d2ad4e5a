/*
 * Trains classifiers from page pictures, draws those pages at chosen corners into made-up frames,
 * and checks which ids and poses the pvNaturalImage calls report. The tracker is one global state:
 * Initialize opens it, AddTarget fills it, Track searches a frame, GetNumber and GetInfo read the
 * findings, and Release empties it. The fixtures pair Initialize with Release around each test,
 * and the plain tests do so themselves. Ids count from 0 in the order targets were accepted, so
 * the expected numbers depend on the order of loading. Scenes are drawn from fixed seeds.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/GeneratedPages.h"
#include "tests/support/HardViews.h"
#include "tests/support/TrackedFrame.h"
#include "vision/VideoCaptureAPI.h"
#include "vision/pvAugmentedVision.h"
#include "vision/src/FrameFit.h"
#include "vision/src/PageClassifier.h"
#include "vision/src/PageTrainer.h"

namespace {

// imread gives an empty Mat instead of an error when a file cannot be read, so a wrong name shows
// only in what is done with the picture afterwards.
cv::Mat picture(const std::string& name) {
    return cv::imread(std::string(NURA_ASSETS_DIR) + "/sprites/" + name + ".png", cv::IMREAD_COLOR);
}

std::vector<std::uint8_t> classifierOf(const std::string& name) { return vision::PageTrainer::train(picture(name)).toBytes(); }

// A 640 x 480 frame: a cluttered desk of soft shapes, the page drawn onto it with its four
// corners where asked, then whatever else the case does to the picture.
struct Scene {
    cv::Mat frame;
    explicit Scene(unsigned seed = 7) : frame(480, 640, CV_8UC3) {
        cv::RNG rng(seed);
        frame.setTo(cv::Scalar(120, 130, 140));
        for (int i = 0; i < 40; ++i)
            cv::circle(frame, {rng.uniform(0, 640), rng.uniform(0, 480)}, rng.uniform(10, 60),
                       cv::Scalar(rng.uniform(60, 200), rng.uniform(60, 200), rng.uniform(60, 200)), cv::FILLED, cv::LINE_AA);
        // With a size of {0, 0} the kernel is worked out from the sigma of 6. It runs before any
        // page is drawn, so the desk loses its sharp edges and the page keeps its own.
        cv::GaussianBlur(frame, frame, {0, 0}, 6);
    }
    // The corners must run top left, top right, bottom right, bottom left, to match the order of
    // the page's own corners in from. Returning the scene lets calls be chained, even on a
    // temporary, which lives until the whole expression is done.
    Scene& page(const cv::Mat& page, std::vector<cv::Point2f> corners) {
        std::vector<cv::Point2f> from{{0, 0},
                                      {static_cast<float>(page.cols), 0},
                                      {static_cast<float>(page.cols), static_cast<float>(page.rows)},
                                      {0, static_cast<float>(page.rows)}};
        cv::Mat h = cv::getPerspectiveTransform(from, corners);
        // The transparent border leaves frame pixels outside the page as they were; another border
        // mode would paint over the desk.
        cv::warpPerspective(page, frame, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        return *this;
    }
    // cvtColor allocates out afresh, so its rows lie without gaps and one range copies them all:
    // 640 * 480 * 4 = 1228800 bytes.
    std::vector<std::uint8_t> rgba() const {
        cv::Mat out;
        cv::cvtColor(frame, out, cv::COLOR_BGR2RGBA);
        return std::vector<std::uint8_t>(out.data, out.data + out.total() * 4);
    }
};

// Width and centre are in frame pixels, roll and tilt in degrees.
std::vector<cv::Point2f> placed(float aspect, float width, float cx, float cy, float roll = 0, float tilt = 0) {
    return vision::FrameFit::placed(aspect, width, cx, cy, roll, tilt);
}

class Tracker : public ::testing::Test {
protected:
    // The angle is the full height of view in radians: 60 degrees is about 1.047. The pose tests
    // derive their focal length from the same angle, so the two must change together. A failed
    // assertion here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, 60 * 3.1415f / 180), 1); }
    void TearDown() override { pvNaturalImageRelease(); }
    // Gives 1 or 0 for accepted or refused, not the id. The width is the page's real width, and
    // positions come back in the same unit.
    int add(const std::vector<std::uint8_t>& bytes, float width = 1) {
        return pvNaturalImageAddTarget(bytes.data(), static_cast<int32_t>(bytes.size()), width);
    }
    // The ids found in the frame.
    std::vector<int> track(const Scene& scene, std::vector<pvMarkerInfo>* infos = nullptr) {
        // The bytes are kept in a member because the image below only points at them; they stay
        // valid until the next call of track.
        pixels = scene.rgba();
        pvImage image{640, 480, pixels.data(), 0, 4, 0, 0};
        EXPECT_EQ(pvNaturalImageTrack(&image, 0), 1);
        // Ids are kept in the order GetInfo gives them, unsorted, so comparisons against several
        // ids check that order too.
        std::vector<int> ids;
        for (int i = 0; i < pvNaturalImageGetNumber(); ++i) {
            pvMarkerInfo info{};
            pvNaturalImageGetInfo(i, &info);
            ids.push_back(info.markerID);
            if (infos) infos->push_back(info);
        }
        return ids;
    }
    std::vector<std::uint8_t> pixels;
};

}  // namespace

// Sizes and offsets are fixed because both sides read the same bytes. In pvMarkerInfo the id takes
// 4 bytes and the position 12, so euler starts at 16; its 12 bytes put rotation at 28, whose four
// floats end at 44. In pvImage the pixel pointer follows 8 bytes of width and height.
TEST(TrackerRecords, AreLaidOutAsTheDriverReadsThem) {
    EXPECT_EQ(sizeof(pvImage), 32u);
    EXPECT_EQ(offsetof(pvImage, m_imageData), 8u);
    EXPECT_EQ(offsetof(pvImage, m_flippedHorizontaly), 28u);
    EXPECT_EQ(sizeof(pvMarkerInfo), 44u);
    EXPECT_EQ(offsetof(pvMarkerInfo, euler), 16u);
    EXPECT_EQ(offsetof(pvMarkerInfo, rotation), 28u);
}

TEST(TrackerCalls, AreRefusedBeforeSetUpAndWithBadArgumentsWithoutACrash) {
    // Starts from a released tracker whatever ran before in this process, since the first half of
    // the test is about calls made without Initialize.
    pvNaturalImageRelease();
    auto bytes = classifierOf("qel_000_03_3D");
    EXPECT_EQ(pvNaturalImageAddTarget(bytes.data(), static_cast<int32_t>(bytes.size()), 1), 0) << "before Initialize";
    std::vector<std::uint8_t> pixels(640 * 480 * 4, 0);
    pvImage image{640, 480, pixels.data(), 0, 4, 0, 0};
    EXPECT_EQ(pvNaturalImageTrack(&image, 1), 0);
    EXPECT_EQ(pvNaturalImageGetNumber(), 0);
    pvMarkerInfo untouched{};
    // A marker value: if GetInfo wrote anything for an index with no finding, 77 would be gone. It
    // is checked again after the calls with index -1 and a null record.
    untouched.markerID = 77;
    pvNaturalImageGetInfo(0, &untouched);
    EXPECT_EQ(untouched.markerID, 77);

    EXPECT_EQ(pvNaturalImageInitialize(0, 480, 320, 240, 1), 0);
    EXPECT_EQ(pvNaturalImageInitialize(640, 480, 800, 240, 1), 0) << "processing larger than the capture";
    // The refusals that follow mean something only with a live tracker; without one they would
    // give 0 for the earlier reason.
    ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, 1), 1);
    EXPECT_EQ(pvNaturalImageAddTarget(nullptr, 10, 1), 0);
    EXPECT_EQ(pvNaturalImageAddTarget(bytes.data(), 0, 1), 0);
    EXPECT_EQ(pvNaturalImageTrack(nullptr, 1), 0);
    // Each bad image differs from the accepted one in a single field, so a refusal can be traced
    // to it. Even 320 x 240, the processing size, is refused: frames must have the capture size.
    pvImage wrongSize{320, 240, pixels.data(), 0, 4, 0, 0};
    EXPECT_EQ(pvNaturalImageTrack(&wrongSize, 1), 0);
    pvImage wrongColour{640, 480, pixels.data(), 0, 3, 0, 0};
    EXPECT_EQ(pvNaturalImageTrack(&wrongColour, 1), 0);
    pvImage noPixels{640, 480, nullptr, 0, 4, 0, 0};
    EXPECT_EQ(pvNaturalImageTrack(&noPixels, 1), 0);
    // The good image is still taken after the refusals, and with no target loaded, as both
    // AddTarget calls since Initialize were refused.
    EXPECT_EQ(pvNaturalImageTrack(&image, 1), 1);
    pvNaturalImageGetInfo(-1, &untouched);
    pvNaturalImageGetInfo(0, nullptr);
    EXPECT_EQ(untouched.markerID, 77);
    pvNaturalImageRelease();
}

TEST(TrackerClassifiers, DamagedOrForeignOnesAreRefusedWhole) {
    auto good = classifierOf("qel_000_03_3D");
    std::string why;
    // The undamaged bytes must load first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(vision::PageClassifier::fromBytes(good.data(), good.size(), why)) << why;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))});
    auto flipped = good;
    // XOR changes the byte whatever its value, so this copy surely differs from the good one, in a
    // single bit and with its length unchanged.
    flipped[flipped.size() / 3] ^= 0x40;
    cases.push_back({"a byte changed", flipped});
    auto foreign = good;
    foreign[0] = 'X';
    cases.push_back({"another format", foreign});
    auto newer = good;
    newer[8] = 9;
    cases.push_back({"another version", newer});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"bytes after its end", longer});
    cases.push_back({"a few bytes", {1, 2, 3}});
    ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, 1), 1);
    for (const auto& c : cases) {
        EXPECT_FALSE(vision::PageClassifier::fromBytes(c.bytes.data(), c.bytes.size(), why)) << c.what;
        // The same bytes go through the C call as well, which has to answer 0 where the parser
        // answers false.
        EXPECT_EQ(pvNaturalImageAddTarget(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 1), 0) << c.what;
    }
    pvNaturalImageRelease();
}

TEST_F(Tracker, TargetsAreNumberedInTheOrderAddedAndRefusedOnesTakeNoNumber) {
    auto sample = picture("qel_000_03_3D");
    EXPECT_EQ(add(classifierOf("Cover_01")), 1);
    EXPECT_EQ(add({1, 2, 3}), 0);
    EXPECT_EQ(add(classifierOf("title_art")), 1);
    EXPECT_EQ(add(classifierOf("qel_000_03_3D")), 1);
    // The sample was the third page accepted, so its id is 2; had the refused bytes taken a number
    // it would be 3.
    EXPECT_EQ(track(Scene().page(sample, placed(0.75f, 300, 320, 240))), (std::vector<int>{2}));

    pvNaturalImageRelease();
    // The view angle differs from the fixture's, which does not matter here since only ids are
    // compared. TearDown releases this second set-up.
    ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, 1), 1);
    EXPECT_EQ(add(classifierOf("qel_000_03_3D")), 1);
    EXPECT_EQ(track(Scene().page(sample, placed(0.75f, 300, 320, 240))), (std::vector<int>{0})) << "afresh after Release";
}

TEST_F(Tracker, FindsAPageTiltedTurnedSmallCoveredBlurredOrDim) {
    // The sample page is loaded last of four, so each case below expects id 3, and a mix-up with
    // another page would show as 0, 1 or 2.
    for (const char* name : {"Cover_01", "Cover_04", "title_art", "qel_000_03_3D"}) ASSERT_EQ(add(classifierOf(name)), 1);
    cv::Mat sample = picture("qel_000_03_3D");
    struct Case {
        const char* what;
        std::vector<cv::Point2f> corners;
        std::function<void(cv::Mat&)> spoil;
    };
    const Case cases[] = {
        {"square on", placed(0.75f, 360, 320, 240), nullptr},
        {"tilted 40 degrees", placed(0.75f, 380, 320, 250, 0, 40), nullptr},
        {"turned 35 degrees", placed(0.75f, 320, 330, 240, 35), nullptr},
        {"half the frame across", placed(0.75f, 320, 200, 200, 10), nullptr},
        {"blurred", placed(0.75f, 360, 320, 240),
         [](cv::Mat& f) {
             cv::GaussianBlur(f, f, {0, 0}, 1.5);
         }},
        {"tilted 60 degrees", placed(0.75f, 380, 320, 250, 0, 60), nullptr},
        {"30 % of the frame across", placed(0.75f, 192, 320, 240), nullptr},
        {"a third covered", placed(0.75f, 360, 320, 240),
         [](cv::Mat& f) {
             // The page is 360 wide about x = 320, so it spans 140 to 500; a bar from 140 to 260
             // hides 120 of those 360 pixels, a third.
             cv::rectangle(f, {140, 0}, {260, 480}, cv::Scalar(90, 90, 90), cv::FILLED);
         }},
        {"dim with noise", placed(0.75f, 360, 320, 240),
         [](cv::Mat& f) {
             // A gain of 0.35 takes white from 255 to about 89 before the noise is added, so the
             // noise weighs more against what contrast is left.
             f.convertTo(f, -1, 0.35, 0);
             cv::Mat noise(f.size(), f.type());
             cv::randn(noise, 0, 6);
             f += noise;
         }},
    };
    for (const auto& c : cases) {
        // A new scene for each case keeps one case's spoiling out of the next, while the default
        // seed gives them all the same desk.
        Scene scene;
        scene.page(sample, c.corners);
        // Calling an empty std::function throws, so cases without spoiling must be skipped here.
        if (c.spoil) c.spoil(scene.frame);
        EXPECT_EQ(track(scene), (std::vector<int>{3})) << c.what;
    }
}

TEST_F(Tracker, FindsNothingWithoutItsPagesAndNeverAnotherPage) {
    ASSERT_EQ(add(classifierOf("qel_000_03_3D")), 1);
    ASSERT_EQ(add(classifierOf("title_art")), 1);
    EXPECT_TRUE(track(Scene()).empty()) << "no page";
    for (const char* other : {"Cover_01", "Cover_02", "Cover_07", "Cover_10"})
        EXPECT_TRUE(track(Scene().page(picture(other), placed(4.0f / 3, 260, 320, 240))).empty()) << other;
    cv::Mat noise(480, 640, CV_8UC3);
    cv::randu(noise, 0, 255);
    Scene speckled;
    // Replaces the whole desk, so this frame holds nothing but random pixels.
    speckled.frame = noise;
    EXPECT_TRUE(track(speckled).empty()) << "noise";
}

TEST_F(Tracker, TwoPagesSideBySideAreBothFound) {
    ASSERT_EQ(add(classifierOf("qel_000_03_3D")), 1);
    ASSERT_EQ(add(classifierOf("title_art")), 1);
    Scene scene;
    // The pages span x = 15 to 315 and 330 to 630, so they stay 15 pixels apart and neither hides
    // the other.
    scene.page(picture("qel_000_03_3D"), placed(0.75f, 300, 165, 240)).page(picture("title_art"), placed(420.0f / 640, 300, 480, 240));
    EXPECT_EQ(track(scene), (std::vector<int>{0, 1}));
}

TEST_F(Tracker, APageSeenSquareOnHasItsDistanceAndNoTurn) {
    ASSERT_EQ(add(classifierOf("qel_000_03_3D"), 0.2f), 1);
    // 60 degrees high over 480 pixels: a page 0.2 wide and 320 pixels across is this far.
    double focal = 240 / std::tan(30 * CV_PI / 180);
    // The focal length is 240 / tan 30, about 415.7 pixels, which gives 0.2 * 415.7 / 320, about
    // 0.26.
    double distance = 0.2 * focal / 320;
    std::vector<pvMarkerInfo> infos;
    ASSERT_EQ(track(Scene().page(picture("qel_000_03_3D"), placed(0.75f, 320, 320, 240)), &infos), (std::vector<int>{0}));
    // The world looks along -z: the page lies ahead at a negative z.
    EXPECT_NEAR(infos[0].position[2], -distance, distance * 0.05);
    // At this distance 320 pixels stand for 0.2, so 0.01 allows the centre to be off by 16 pixels.
    EXPECT_NEAR(infos[0].position[0], 0, 0.01);
    EXPECT_NEAR(infos[0].position[1], 0, 0.01);
    // Angles may come as 0 to 360, where a slight turn backwards reads near 360: 358 counts as 2
    // degrees off.
    for (float angle : infos[0].euler) EXPECT_LT(std::min(std::abs(angle), std::abs(360 - angle)), 4.0f) << angle;
    float length = 0;
    for (float v : infos[0].rotation) length += v * v;
    // The four numbers are a unit quaternion; the sum of squares serves for the length, since both
    // are 1 together.
    EXPECT_NEAR(length, 1, 1e-3);
}

TEST_F(Tracker, APageOffCentreAndTiltedAwayHasThatPlaceAndTurn) {
    ASSERT_EQ(add(classifierOf("qel_000_03_3D"), 0.2f), 1);
    std::vector<pvMarkerInfo> infos;
    // Right of and below the middle, its top edge farther away than its bottom.
    ASSERT_EQ(track(Scene().page(picture("qel_000_03_3D"), placed(0.75f, 300, 400, 290, 0, 40)), &infos), (std::vector<int>{0}));
    // The centre is 80 pixels right of the middle and 50 below it, roughly 0.05 and 0.03 at this
    // scale, so these bounds test the sign with room to spare.
    EXPECT_GT(infos[0].position[0], 0.01f) << "x grows to the right";
    EXPECT_GT(infos[0].position[1], 0.005f) << "y grows down the picture; the driver turns it over";
    EXPECT_LT(infos[0].position[2], 0);
    // Turned about x so that its top goes back, away from the camera: a negative angle.
    float aboutX = infos[0].euler[0] > 180 ? infos[0].euler[0] - 360 : infos[0].euler[0];
    // After the folding above, 320 reads as -40, the tilt drawn. The bracket is wide because it
    // checks the direction of the turn more than its exact size.
    EXPECT_LT(aboutX, -15);
    EXPECT_GT(aboutX, -70);
}

TEST_F(Tracker, FindsEachPageAmongFiftyLoadedAndNoOther) {
    // The project's two pages among 48 generated ones: numbers 7 and 31.
    std::vector<int> generated;
    // Every add is asserted to succeed, so the loop number n is also the page's id.
    for (int n = 0; n < 50; ++n) {
        if (n == 7) ASSERT_EQ(add(classifierOf("qel_000_03_3D")), 1);
        else if (n == 31) ASSERT_EQ(add(classifierOf("title_art")), 1);
        else {
            // generatedPage must give the same picture for the same number, since page 19 is
            // generated again below to be drawn.
            ASSERT_EQ(add(vision::PageTrainer::train(testing_support::generatedPage(n)).toBytes()), 1);
            generated.push_back(n);
        }
    }
    EXPECT_EQ(track(Scene().page(picture("qel_000_03_3D"), placed(0.75f, 380, 320, 250, 0, 40))), std::vector<int>{7}) << "tilted";
    EXPECT_EQ(track(Scene().page(picture("title_art"), placed(420.0f / 640, 200, 300, 250, 25))), std::vector<int>{31}) << "small, turned";
    EXPECT_EQ(track(Scene().page(testing_support::generatedPage(19), placed(0.75f, 300, 330, 230, -30))), std::vector<int>{19});
    // Pages that are not loaded, as they might be held: never taken for one that is.
    for (int seed = 500; seed < 512; ++seed) {
        // Twelve seeds in a row pair each roll of 0, 25, 50 and 75 with each tilt of 0, 20 and 40
        // once. Seed 500 gives roll 0, tilt 40 and width 260.
        float roll = static_cast<float>(seed % 4) * 25, tilt = static_cast<float>(seed % 3) * 20;
        EXPECT_TRUE(
            track(Scene().page(testing_support::generatedPage(seed), placed(0.75f, 260 + 10 * (seed % 5), 320, 240, roll, tilt))).empty())
            << "page " << seed;
    }
}

namespace {

cv::Mat demoPage(const std::string& name) { return cv::imread(std::string(NURA_DEMO_PAGES_DIR) + "/" + name + ".png", cv::IMREAD_COLOR); }

// The index in this list equals the marker id only when load is given the indices from 0 upwards
// without a gap, as the tests do.
const char* const kBookThree[] = {"qel_033_01_2D", "qel_033_02_2D", "qel_033_03_2D", "qel_033_04_2D", "qel_033_05_3D"};

// A photo of a stadium with a page held before it: the page drawn with its corners where
// asked, its contrast lowered as a page in the shade, and the camera's noise over it all.
cv::Mat pageOnStadium(const cv::Mat& page, const std::vector<cv::Point2f>& corners, double contrast, unsigned seed) {
    cv::Mat frame = testing_support::stadium(seed);
    testing_support::paste(frame, page, corners);
    cv::Mat inside(frame.size(), CV_8U, cv::Scalar(0)), shaded;
    std::vector<cv::Point> polygon(corners.begin(), corners.end());
    cv::fillConvexPoly(inside, polygon, cv::Scalar(255));
    // Contrast shrinks about mid-grey: at 0.6, 0 becomes about 51, 255 about 204, and 128 stays.
    frame.convertTo(shaded, -1, contrast, 128 * (1 - contrast));
    shaded.copyTo(frame, inside);
    testing_support::noise(frame, 8, seed);
    return frame;
}

// The rotation between two, in degrees.
double degreesApart(const cv::Matx33d& a, const cv::Matx33d& b) {
    cv::Matx33d d = a.t() * b;
    return std::acos(std::clamp((d(0, 0) + d(1, 1) + d(2, 2) - 1) / 2, -1.0, 1.0)) * 180 / CV_PI;
}

// Expects a unit quaternion ordered x, y, z, w. For (1, 0, 0, 0), a half turn about x, it gives
// the diagonal 1, -1, -1.
cv::Matx33d rotationOf(const pvMarkerInfo& info) {
    double x = info.rotation[0], y = info.rotation[1], z = info.rotation[2], w = info.rotation[3];
    return {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 2 * (x * y + z * w),    1 - 2 * (x * x + z * z),
            2 * (y * z - x * w),     2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)};
}

// Training happens once for the suite and its results are shared by the tests, while the tracker
// is set up anew for each, so every test loads just the pages it needs.
class BookThree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : kBookThree) {
            pages_.push_back(demoPage(name));
            classifiers_.push_back(vision::PageTrainer::train(pages_.back()).toBytes());
        }
    }
    // Emptied so that a repeated run of the suite fills the lists from index 0 again instead of
    // appending.
    static void TearDownTestSuite() {
        pages_.clear();
        classifiers_.clear();
    }
    void SetUp() override { ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, kFieldOfView), 1); }
    void TearDown() override { pvNaturalImageRelease(); }
    // A failed assertion in this helper leaves only the helper, not the test that called it.
    void load(std::initializer_list<int> which) {
        for (int i : which)
            ASSERT_EQ(pvNaturalImageAddTarget(classifiers_[static_cast<std::size_t>(i)].data(),
                                              static_cast<int32_t>(classifiers_[static_cast<std::size_t>(i)].size()), 0.2f),
                      1);
    }
    std::vector<pvMarkerInfo> track(const cv::Mat& bgr) { return testing_support::trackedIn(bgr); }
    static std::vector<int> ids(const std::vector<pvMarkerInfo>& found) { return testing_support::idsOf(found); }

    static constexpr float kFieldOfView = 50 * 3.1415f / 180;
    static inline std::vector<cv::Mat> pages_;
    static inline std::vector<std::vector<std::uint8_t>> classifiers_;
};

}  // namespace

TEST_F(BookThree, APageHeldBeforeABusyPhotoInPerspectiveIsFoundWithItsPose) {
    load({0, 1, 2, 3, 4});
    // Page 2 over about 40 % of a stadium photo, its right edge farther away and its top
    // turned a little; shaded and noisy. As the camera service gives it for a portrait
    // screen: the photo fitted into the upright view and turned into the sensor's frame.
    std::vector<cv::Point2f> corners{{158, 82}, {492, 118}, {478, 392}, {146, 388}};
    cv::Mat photo = pageOnStadium(pages_[1], corners, 0.6, 21);
    // The process id keeps runs at the same time from writing over each other's picture.
    std::string path = (std::filesystem::temp_directory_path() / ("nura-stadium-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(cv::imwrite(path, photo));
    auto* camera = vision::VideoCaptureAPI::instance();
    std::string why;
    ASSERT_TRUE(camera->showPicture(path, why)) << why;
    camera->setScreenRotation(-90);
    camera->pvCamera_create(1, 0, 2, -1);
    std::vector<std::uint8_t> rgba(640 * 480 * 4);
    ASSERT_EQ(camera->getImage(rgba.data()), 1);
    // The camera service is a single shared instance, so its camera, rotation and source are put
    // back for the tests that follow.
    camera->pvCamera_delete();
    camera->setScreenRotation(0);
    ASSERT_TRUE(camera->choose("", why));
    std::filesystem::remove(path);
    pvImage image{640, 480, rgba.data(), 0, 4, 0, 0};
    ASSERT_EQ(pvNaturalImageTrack(&image, 0), 1);
    ASSERT_EQ(pvNaturalImageGetNumber(), 1);
    pvMarkerInfo info{};
    pvNaturalImageGetInfo(0, &info);
    EXPECT_EQ(info.markerID, 1);

    // Where the corners are in the sensor's frame: the photo scaled to the view's width,
    // centred down it, then turned a quarter back, as a phone's sensor sees it.
    std::vector<cv::Point2f> sensor;
    for (cv::Point2f p : corners) {
        // Fitting 640 into a width of 480 scales by 0.75; the height becomes 360, and (640 - 360)
        // / 2 = 140 is left above. Corner (158, 82) goes to (118.5, 201.5) upright and to (201.5,
        // 360.5) in the sensor's frame.
        cv::Point2f upright(p.x * 0.75f, p.y * 0.75f + 140);
        sensor.emplace_back(upright.y, 479 - upright.x);
    }
    // The pose those corners give a page 0.2 wide through the same lens.
    float h = 0.2f * static_cast<float>(pages_[1].rows) / static_cast<float>(pages_[1].cols);
    std::vector<cv::Point3f> page{{-0.1f, -h / 2, 0}, {0.1f, -h / 2, 0}, {0.1f, h / 2, 0}, {-0.1f, h / 2, 0}};
    double focal = 240 / std::tan(kFieldOfView / 2);
    cv::Matx33d lens(focal, 0, 320, 0, focal, 240, 0, 0, 1);
    cv::Vec3d rvec, tvec;
    // IPPE needs points in one plane, which holds as every page corner has z = 0. Their order must
    // match that of the sensor corners.
    ASSERT_TRUE(cv::solvePnP(page, sensor, lens, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE));
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // solvePnP has y down and z forward. Applying this half turn about x on both sides states the
    // same rotation with y up and z towards the viewer.
    cv::Matx33d halfTurn(1, 0, 0, 0, -1, 0, 0, 0, -1);
    double distance = cv::norm(tvec);
    EXPECT_NEAR(info.position[0], tvec[0], distance * 0.03);
    EXPECT_NEAR(info.position[1], tvec[1], distance * 0.03);
    // Only z changes sign: the tracker's position keeps y growing down the picture, unlike its
    // rotation. The tolerances grow with the distance.
    EXPECT_NEAR(info.position[2], -tvec[2], distance * 0.05);
    // The page is some 130 pixels across at the processing size: its turn is good to a few degrees.
    EXPECT_LT(degreesApart(halfTurn * r * halfTurn, rotationOf(info)), 8.0);
}

TEST(TrackerInABusyPlace, AFinelyTexturedPageBlurredByAMovingHandIsFoundAndNotTakenForItsLikes) {
    // Four pages of fine grass, alike to a glance; each held small before a stadium's crowd,
    // whose sharp corners far outshine the page's, and blurred along the hand's way.
    std::vector<cv::Mat> pages;
    ASSERT_EQ(pvNaturalImageInitialize(640, 480, 320, 240, 60 * 3.1415f / 180), 1);
    for (unsigned seed = 1; seed <= 4; ++seed) {
        pages.push_back(testing_support::grassPage(seed));
        auto bytes = vision::PageTrainer::train(pages.back()).toBytes();
        ASSERT_EQ(pvNaturalImageAddTarget(bytes.data(), static_cast<int32_t>(bytes.size()), 1), 1);
    }
    // The fourth page is loaded but never shown; it is there only to be mistaken for the others.
    // Seeds 1 to 4 became ids 0 to 3, so the loop number is the expected id.
    for (int page = 0; page < 3; ++page)
        for (int blur : {3, 5, 7})
            for (float width : {270.0f, 300.0f}) {
                cv::Mat frame = testing_support::stadium(40 + static_cast<unsigned>(page));
                testing_support::paste(frame, pages[static_cast<std::size_t>(page)],
                                       vision::FrameFit::placed(500.0f / 800, width, 330, 250, 4, 15));
                // Blur goes before noise; the other way round it would smooth the noise away.
                testing_support::motionBlur(frame, blur, 30);
                testing_support::noise(frame, 5, 3);
                std::vector<int> found = testing_support::idsTrackedIn(frame);
                EXPECT_EQ(found, std::vector<int>{page}) << "page " << page << ", blurred " << blur << " px, " << width << " px wide";
            }
    pvNaturalImageRelease();
}

TEST_F(BookThree, NearMissesAreRefusedAndClearFindingsKept) {
    // The fifth page stays out on purpose: the first case shows it and expects nothing to be
    // found.
    load({0, 1, 2, 3});
    float aspect = 0.75f;
    // Hides the placed of the file's top within this test, with the aspect filled in.
    auto placed = [&](float width, float cx, float cy, float roll = 0, float tilt = 0) {
        return vision::FrameFit::placed(aspect, width, cx, cy, roll, tilt);
    };
    cv::Mat mirrored;
    // Flip code 1 swaps left and right, a picture that no turn or tilt of the real page seen from
    // its front can give.
    cv::flip(pages_[2], mirrored, 1);
    struct Case {
        const char* what;
        cv::Mat page;
        std::vector<cv::Point2f> corners;
        std::vector<int> found;
        std::function<void(cv::Mat&, const std::vector<cv::Point2f>&)> spoil = nullptr;
    };
    // An empty list means the frame must give no finding. The page called half out of view is 420
    // wide about x = 560, so before its roll it reaches x = 770, 130 pixels past the frame.
    const Case cases[] = {
        {"another page of the book, not loaded", pages_[4], placed(400, 320, 240, 5, 15), {}},
        {"a page of another book", demoPage("qel_037_02_2D"), placed(400, 320, 240, -5), {}},
        {"a page half out of view", pages_[2], placed(420, 560, 240, 3), {}},
        {"a page seen in a mirror", mirrored, placed(400, 320, 240, 4, 10), {}},
        {"the page square on", pages_[2], placed(400, 320, 240), {2}},
        {"the page tilted back 45 degrees", pages_[2], placed(420, 320, 250, 8, 45), {2}},
        {"the page over a quarter of the picture", pages_[0], placed(320, 220, 180, -12), {0}},
        {"the page a little out of view", pages_[3], placed(420, 370, 250, 6), {3}},
        {"the page under a hand", pages_[1], placed(420, 330, 240, -4), {1}, testing_support::hand},
    };
    for (const auto& c : cases) {
        cv::Mat frame = testing_support::stadium(7);
        testing_support::paste(frame, c.page, c.corners);
        if (c.spoil) c.spoil(frame, c.corners);
        EXPECT_EQ(ids(track(frame)), c.found) << c.what;
    }
}
