// The tracking driver on the real engine, the real tracker and the camera service showing
// generated views of the project's page pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "app/ar/AR_Listener.h"
#include "app/ar/pvAugmentedImage.h"
#include "app/core/DataManager.h"
#include "engine/core/Trace.h"
#include "engine/platform/Input.h"
#include "engine/render/MeshShapes.h"
#include "engine/storage/Picture.h"
#include "engine/world/Camera.h"
#include "engine/world/MeshRenderer.h"
#include "tests/support/EngineRig.h"
#include "tests/support/VideoFiles.h"
#include "vision/VideoCaptureAPI.h"
#include "vision/pvAugmentedVision.h"

using testing_support::EngineRig;
using testing_support::TempDir;

namespace {

std::string sprite(const std::string& name) { return std::string(NURA_ASSETS_DIR) + "/sprites/" + name + ".png"; }

// Classifiers made by the pack builder, once for the whole suite.
class Classifiers {
public:
    // The map slot starts empty, so the builder runs for a name only on its first request; later
    // requests, from other tests too, get the same shared asset. A builder that exits with an
    // error marks the running test failed without stopping it.
    std::shared_ptr<const engine::TextAsset> of(const std::string& name) {
        auto& made = made_[name];
        if (!made) {
            std::string out = dir_.path() + "/" + name + ".bytes";
            std::string command = std::string(NURA_PACK_BIN) + " --classifier " + sprite(name) + " " + out + " > /dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(out, std::ios::binary);
            made = std::make_shared<engine::TextAsset>(engine::TextAsset{name, {std::istreambuf_iterator<char>(in), {}}});
        }
        return made;
    }

private:
    TempDir dir_;
    std::map<std::string, std::shared_ptr<const engine::TextAsset>> made_;
};

// A local static is built on first use and lives until the process ends, so the temporary folder
// and the built classifiers outlast each single test.
Classifiers& classifiers() {
    static Classifiers shared;
    return shared;
}

// Two pictures side by side on a grey ground, as one picture file.
std::string sideBySide(const TempDir& dir, const std::string& left, const std::string& right) {
    auto a = engine::Picture::load(sprite(left)), b = engine::Picture::load(sprite(right));
    EXPECT_TRUE(a && b);
    engine::Picture both;
    // The 120 extra columns are three gaps of 40: left of the first picture, between the two, and
    // right of the second. The 200 extra rows leave 100 above and below the taller one.
    both.width = a->width + b->width + 120;
    both.height = std::max(a->height, b->height) + 200;
    // The fill value goes into all four channels, so the ground is grey with a half-opaque alpha
    // as well.
    both.rgba.assign(static_cast<std::size_t>(both.width * both.height * 4), 128);
    // Copies row by row because the two pictures have different row lengths; each pixel takes 4
    // bytes. The shorter picture is centred vertically through y0.
    auto put = [&](const engine::Picture& p, int x0) {
        int y0 = (both.height - p.height) / 2;
        for (int y = 0; y < p.height; ++y)
            std::copy_n(&p.rgba[static_cast<std::size_t>(y * p.width * 4)], p.width * 4,
                        &both.rgba[static_cast<std::size_t>(((y0 + y) * both.width + x0) * 4)]);
    };
    put(*a, 40);
    put(*b, a->width + 80);
    std::string path = dir.path() + "/both.png";
    auto png = both.encodePng();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone is handed the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return path;
}

// Closes the screen in the frame the driver stops tracking, before that frame ends.
class CloseOnFinding : public engine::Component {
public:
    engine::Ref<pvAugmentedImage> driver;

protected:
    // Sits on the driver's own object. It acts in lateUpdate, after isDetect has dropped but
    // before the reports go out at the end of the frame, which is the gap the closing test needs.
    // The reference is checked first because it is filled in only after the component was added.
    void lateUpdate() override {
        if (driver && !driver->isDetect) driver->gameObject().setActive(false);
    }
};

class Driver : public ::testing::Test {
protected:
    // Short form of one page link. Tests fill it by position, as in {"title_art", true, 0.2f,
    // true}, so the order of the fields matters; fields left out take their defaults.
    struct Link {
        std::string page;  // empty: no classifier
        bool pivot = true;
        float realWidth = 0.2f;
        bool damaged = false;
    };

    // Reports are read from the engine's trace rather than from the driver. Each page_found line
    // is kept with the frame it arrived in, so tests can check both the order and the timing.
    // Lines without an event fall back to an empty name and are passed over.
    void SetUp() override {
        rig_.engine().trace().listen([this](const nlohmann::ordered_json& line) {
            if (line.value("event", "") == "page_found")
                reports_.push_back({line["id"].get<int>(), static_cast<long long>(rig_.engine().time().frameCount())});
        });
    }
    // The DataManager statics and the capture instance belong to the process, not to the fixture,
    // so they are put back here; otherwise one test's camera and picture choice would reach the
    // next. The rig is still alive at this point, as members are destroyed after TearDown.
    void TearDown() override {
        DataManager::ResetStatics();
        vision::VideoCaptureAPI::instance()->pvCamera_delete();
        std::string ignored;
        vision::VideoCaptureAPI::instance()->choose("", ignored);
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    void show(const std::string& page, vision::SyntheticView view = {}) {
        std::string why;
        ASSERT_TRUE(vision::VideoCaptureAPI::instance()->showSynthetic(sprite(page), view, why)) << why;
    }

    // The camera screen: a main camera, the listener, a pivot with a quad for each link that
    // has one, and the driver.
    void open(const std::vector<Link>& links, const std::function<void(pvAugmentedImage&)>& tweak = nullptr) {
        // The scene has been built by the time this returns: one test uses driver_ straight after
        // open, before running a frame.
        rig_.loadScene("qel_AR", [&, links, tweak](engine::Scene& scene) {
            auto& cameraObject = scene.createObject("Main Camera");
            cameraObject.setTag("MainCamera");
            cameraObject.addComponent<engine::Camera>();
            // The listener names what it hears by book 1's row; no app manager, so it opens nothing.
            DataManager::currentTracker = "AR_Object_01";
            auto& listener = scene.createObject("AR_Listener").addComponent<AR_Listener>();
            listener.trackerMatching = &scene.createObject("Tracker_Matching").addComponent<Tracker_Matching>();
            auto& setUp = scene.createObject("AR_Object");
            auto& driver = setUp.addComponent<pvAugmentedImage>();
            driver.ar_Listener = &listener;
            driver.m_videoParameters.CameraVerticalFOV = 60;
            // The orientation test opens several scenes with one fixture. Pivots left from the
            // scene before would shift the indices that shown() and the tests use.
            pivots_.clear();
            for (std::size_t i = 0; i < links.size(); ++i) {
                engine::pvObjectPivotLink link;
                if (!links[i].page.empty()) {
                    auto asset = classifiers().of(links[i].page);
                    if (links[i].damaged) {
                        // The cached asset is shared by all tests, so the damage is done to a
                        // copy. Cutting the copy to half its bytes leaves a classifier that is
                        // present but cannot be accepted, unlike a link with none.
                        auto broken = std::make_shared<engine::TextAsset>(*asset);
                        broken->name = "broken";
                        broken->text.resize(broken->text.size() / 2);
                        asset = broken;
                    }
                    link.Classifier = asset;
                }
                // Passed on unchanged, even when zero or negative, so that the driver's own
                // correction can be tested.
                link.ObjectRealWidth = links[i].realWidth;
                if (links[i].pivot) {
                    auto& pivot = scene.createObject("Pivot" + std::to_string(i));
                    auto& content = scene.createObject("Content", &pivot);
                    // This quad's renderer is what shown() looks at to tell whether a page's
                    // content is visible.
                    content.addComponent<engine::MeshRenderer>().mesh = std::make_shared<engine::MeshData>(engine::MeshShapes::quad(1, 1));
                    link.ScenePivot = &pivot;
                    pivots_.push_back(&pivot);
                } else {
                    // The null keeps the slot, so pivots_[i] stays the pivot of link i. Calling
                    // shown() for such a link would dereference it.
                    pivots_.push_back(nullptr);
                }
                // The position in this list is the number a report carries for the page.
                driver.m_visionParameters.ObjectPivotLinks.push_back(link);
            }
            // Runs once the links are in place and before the first frame, so changed parameters
            // are already set when the driver starts working.
            if (tweak) tweak(driver);
            driver_ = &driver;
        });
    }

    // Valid only for a link that was opened with a pivot.
    bool shown(std::size_t link) {
        auto* renderer = pivots_[link]->findChild("Content")->getComponent<engine::MeshRenderer>();
        return renderer->enabled();
    }
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& r : reports_) out.push_back(r.id);
        return out;
    }

    struct Report {
        int id;
        long long frame;
    };
    EngineRig rig_;
    engine::Ref<pvAugmentedImage> driver_;
    std::vector<engine::GameObject*> pivots_;
    std::vector<Report> reports_;
};

TEST_F(Driver, WithoutAPageNothingIsReportedAndThePictureKeepsChanging) {
    rig_.permissions().grantAll();
    show("Cover_03");
    open({{"qel_000_03_3D"}, {"title_art"}});
    rig_.frames(1);
    // The capture plane is there after the first frame, so the count of uploads is taken from
    // here. Eight more frames must then add exactly eight.
    ASSERT_TRUE(driver_->capturePlane());
    std::uint64_t before = driver_->capturePlane()->appliedCount();
    rig_.frames(8);
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(driver_->isDetect);
    EXPECT_EQ(driver_->capturePlane()->appliedCount(), before + 8) << "the picture is uploaded every frame";
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
}

TEST_F(Driver, AFoundPageIsShownPlacedAndReportedOnceThenThePictureStays) {
    rig_.permissions().grantAll();
    show("qel_000_03_3D", {.width = 0.5f, .centreX = 0.6f, .centreY = 0.4f});
    // The page on show is the second link, so the expected report is 1; a driver that always
    // answered with the first link would fail.
    open({{"title_art"}, {"qel_000_03_3D"}});
    rig_.frames(3);
    ASSERT_EQ(ids(), std::vector<int>{1});
    EXPECT_FALSE(driver_->isDetect);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
    engine::Transform& placed = pivots_[1]->transform();
    EXPECT_LT(placed.localPosition().z, 0) << "ahead of the camera";
    // The pivot keeps its scale of 1: the page's size is expressed through its distance, not by
    // scaling the content.
    EXPECT_NEAR(placed.localScale().x, 1, 1e-6);
    std::uint64_t frozen = driver_->capturePlane()->appliedCount();
    rig_.frames(10);
    EXPECT_EQ(ids(), std::vector<int>{1}) << "one report for the driver's life";
    EXPECT_EQ(driver_->capturePlane()->appliedCount(), frozen) << "the picture stays on the frame of the finding";
}

TEST_F(Driver, TrackingWhileDrawingTheScreenDrawsEveryFrameUntilTheFindingComesThenThePictureStays) {
    rig_.permissions().grantAll();
    show("qel_000_03_3D", {.width = 0.5f, .centreX = 0.6f, .centreY = 0.4f});
    // Matching runs on a tracking thread here, so the finding can come any number of frames later
    // and the test cannot expect it after a fixed count.
    open({{"title_art"}, {"qel_000_03_3D"}}, [](pvAugmentedImage& d) { d.m_visionParameters.TrackWhileDrawing = true; });
    rig_.frames(1);
    ASSERT_TRUE(driver_->capturePlane());
    std::uint64_t before = driver_->capturePlane()->appliedCount();
    // However long a frame's matching takes, the frames go on: a watchdog of many frames,
    // each with a moment for the tracking thread.
    std::uint64_t frames = 0;
    // The limit of 3000 makes a missed finding fail the test instead of hanging it. The counter
    // goes up after each pass, so it includes the frame that brought the report: a finding in the
    // 12th pass leaves frames at 12 and expects before + 12 uploads.
    for (; reports_.empty() && frames < 3000; ++frames) testing_support::framesWithPauses(rig_, 1, std::chrono::milliseconds(1));
    ASSERT_EQ(ids(), std::vector<int>{1});
    EXPECT_EQ(driver_->capturePlane()->appliedCount(), before + frames) << "the picture was drawn in every frame up to the finding";
    EXPECT_FALSE(driver_->isDetect);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
    EXPECT_LT(pivots_[1]->transform().localPosition().z, 0) << "placed ahead of the camera";
    std::uint64_t frozen = driver_->capturePlane()->appliedCount();
    testing_support::framesWithPauses(rig_, 10, std::chrono::milliseconds(1));
    EXPECT_EQ(ids(), std::vector<int>{1}) << "one report";
    EXPECT_EQ(driver_->capturePlane()->appliedCount(), frozen) << "the picture stays on the frame of the finding";
}

TEST_F(Driver, TwoPagesInOneFrameAreBothReportedInOrderAtTheEndOfThatFrame) {
    rig_.permissions().grantAll();
    TempDir dir;
    std::string why;
    // The picture has qel_000_03_3D on the left and title_art on the right, the reverse of the
    // link order. The expected 0, 1 therefore shows that reports follow the link numbers and not
    // the place in the picture.
    ASSERT_TRUE(vision::VideoCaptureAPI::instance()->choose("file:" + sideBySide(dir, "qel_000_03_3D", "title_art"), why)) << why;
    open({{"title_art"}, {"qel_000_03_3D"}});
    rig_.frames(3);
    ASSERT_EQ(ids(), (std::vector<int>{0, 1}));
    EXPECT_EQ(reports_[0].frame, reports_[1].frame);
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(1));
}

TEST_F(Driver, SkippedAndRefusedLinksDoNotShiftTheNumbersOfTheOthers) {
    rig_.permissions().grantAll();
    show("qel_000_03_3D");
    // No classifier, a damaged one, then two good ones: the page is the fourth link.
    open({{""}, {"title_art", true, 0.2f, true}, {"title_art"}, {"qel_000_03_3D"}});
    rig_.frames(3);
    // The tracker numbers only the targets it accepted, so its targets 0 and 1 stand for links 2
    // and 3. The page is found as target 1 and must be reported as 3.
    ASSERT_EQ(driver_->linkOfTarget(), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(), std::vector<int>{3});
    EXPECT_TRUE(shown(3));
}

TEST_F(Driver, AFindingWhoseLinkHasNoPivotIsReportedWithNothingPlaced) {
    rig_.permissions().grantAll();
    show("qel_000_03_3D");
    // With no pivot there is nothing for shown() to look at; the report alone proves that the
    // missing pivot did not stop the driver.
    open({{"qel_000_03_3D", false}});
    rig_.frames(3);
    EXPECT_EQ(ids(), std::vector<int>{0});
}

TEST_F(Driver, AFindingOfATargetItWasNeverGivenIsStillReportedWithNothingShown) {
    rig_.permissions().grantAll();
    show("qel_000_03_3D");
    open({{"title_art"}});
    rig_.frames(1);
    ASSERT_TRUE(driver_->isDetect);
    // The tracker holds one target more than the driver gave it: the page on show.
    auto page = classifiers().of("qel_000_03_3D");
    // The driver has already added its one target as number 0, so this one gets number 1, for
    // which the driver has no link.
    ASSERT_EQ(pvNaturalImageAddTarget(reinterpret_cast<const unsigned char*>(page->text.data()),
                                      static_cast<std::int32_t>(page->text.size()), 0.2f),
              1);
    rig_.frames(3);
    EXPECT_FALSE(driver_->isDetect) << "reported, and tracking stops as after any report";
    EXPECT_TRUE(rig_.engine().log().contains("DetectAR : 1")) << "a number past the one link";
    EXPECT_TRUE(rig_.engine().log().contains("which it was never given"));
    EXPECT_FALSE(shown(0)) << "nothing is shown or placed";
}

TEST_F(Driver, ARealWidthOfZeroOrLessIsTakenAsOne) {
    rig_.permissions().grantAll();
    show("qel_000_03_3D", {.width = 0.5f});
    open({{"qel_000_03_3D", true, 0}, {"title_art", true, -3}});
    rig_.frames(1);
    // The driver writes the corrected width back into its own parameters, so 0 and -3 can both be
    // read as 1 after the first frame.
    for (const auto& link : driver_->m_visionParameters.ObjectPivotLinks) EXPECT_EQ(link.ObjectRealWidth, 1);
    rig_.frames(2);
    // Distance grows with the real width: at the usual 0.2 the same view would put the page only
    // about 0.2 away and miss this bound.
    ASSERT_EQ(ids(), std::vector<int>{0});
    // A page one unit wide filling half the picture stands about one unit away.
    EXPECT_LT(pivots_[0]->transform().localPosition().z, -0.5f);
}

TEST_F(Driver, TheScreenClosedBeforeTheFrameEndsSendsNoReport) {
    rig_.permissions().grantAll();
    show("qel_000_03_3D");
    open({{"qel_000_03_3D"}});
    // Added after open, since the driver has to exist first. Both components share one object, so
    // switching it off closes the driver as well.
    driver_->gameObject().addComponent<CloseOnFinding>().driver = driver_.get();
    rig_.frames(5);
    EXPECT_TRUE(reports_.empty());
    EXPECT_FALSE(vision::VideoCaptureAPI::instance()->created()) << "closing lets go of the camera";
}

TEST_F(Driver, PlacesThePageWhereThePictureShowsItInEveryOrientation) {
    // The picture on the plane and the poses both follow the screen's turn; a front camera
    // mirrors both along the camera's own horizontal, which a portrait screen shows upright.
    struct Case {
        engine::ScreenOrientation orientation;
        bool front;
        // The sign each coordinate should have for a page seen right of the middle and high up. A
        // back camera gives plus for both; a front camera turns y negative in portrait and x
        // negative in landscape.
        float signX, signY;
    };
    for (Case c : {Case{engine::ScreenOrientation::Portrait, false, 1, 1}, Case{engine::ScreenOrientation::LandscapeLeft, false, 1, 1},
                   Case{engine::ScreenOrientation::Portrait, true, 1, -1}, Case{engine::ScreenOrientation::LandscapeLeft, true, -1, 1}}) {
        // One fixture serves all four cases, so the finding of the case before must go, or ids()
        // would hold two entries.
        reports_.clear();
        rig_.permissions().grantAll();
        rig_.screen().setOrientation(c.orientation);
        // Right of the middle and high up, as the user sees it.
        show("qel_000_03_3D", {.width = 0.45f, .centreX = 0.68f, .centreY = 0.33f});
        open({{"qel_000_03_3D"}}, [&](pvAugmentedImage& d) { d.m_videoParameters.UseFrontal = c.front; });
        rig_.frames(3);
        ASSERT_EQ(ids(), std::vector<int>{0});
        engine::Vec3 p = pivots_[0]->transform().localPosition();
        std::string which = std::to_string(static_cast<int>(c.orientation)) + (c.front ? " front" : " back");
        // Multiplying by the expected sign lets one check serve every case: in portrait with the
        // front camera a y of -0.1 becomes 0.1 and passes. The margin of 0.01 rejects a pivot left
        // on the axis.
        EXPECT_GT(p.x * c.signX, 0.01f) << which;
        EXPECT_GT(p.y * c.signY, 0.01f) << which;
        EXPECT_EQ(driver_->m_videoParameters.MirrorVideo, c.front);
        engine::GameObject* plane = engine::Camera::main(rig_.engine())->gameObject().findChild("pvVideoPlane");
        ASSERT_TRUE(plane);
        // A negative x scale is how the plane flips its picture, so it must appear for the front
        // camera and for no other.
        EXPECT_EQ(plane->transform().localScale().x < 0, c.front) << which;
    }
}

TEST_F(Driver, TheCameraIsCreatedWhenItsPermissionComesAfterTheScreenOpened) {
    // Every request is refused at first, so the screen opens without a camera and has nothing to
    // track.
    rig_.permissions().setDefaultAnswer(engine::PermissionAnswer::Denied);
    show("qel_000_03_3D");
    open({{"qel_000_03_3D"}});
    rig_.frames(3);
    EXPECT_FALSE(vision::VideoCaptureAPI::instance()->created());
    EXPECT_TRUE(reports_.empty());
    // Granted while the screen is still open. The driver has to notice this by itself, as nothing
    // reopens the scene before the next frames.
    rig_.permissions().grant(engine::pvAugmentedVisionBase::kCameraPermission);
    rig_.frames(3);
    EXPECT_TRUE(vision::VideoCaptureAPI::instance()->created());
    EXPECT_EQ(ids(), std::vector<int>{0});
}

TEST_F(Driver, ATapAsksTheCameraToFocus) {
    rig_.permissions().grantAll();
    show("Cover_03");
    open({{"qel_000_03_3D"}});
    // Press and release fall in separate frames at the same point; together they must count as one
    // request to focus, not two.
    rig_.engine().input().queuePointer(engine::PointerAction::Down, {300, 300});
    rig_.frames(1);
    rig_.engine().input().queuePointer(engine::PointerAction::Up, {300, 300});
    rig_.frames(1);
    EXPECT_EQ(vision::VideoCaptureAPI::instance()->focusCount(), 1);
}

}  // namespace

TEST(CaptureParameters, TheCheckKeepsTheCameraAtItsTwoSizesAndMirrorsTheFrontOne) {
    struct Case {
        int mode;
        bool front;
        int checkedMode;
    };
    // The mode is held between 1 and 2: -4 and 0 become 1, while 3 and 9 become 2. The mirror flag
    // follows the camera choice, and native capture is switched on even though it was set to
    // false.
    for (Case c : {Case{0, false, 1}, Case{1, true, 1}, Case{2, false, 2}, Case{3, true, 2}, Case{-4, false, 1}, Case{9, false, 2}}) {
        engine::pvVideoCaptureParameters p;
        p.videoCaptureMode = c.mode;
        p.UseFrontal = c.front;
        p.useNativeCapture = false;
        p.check();
        EXPECT_EQ(p.videoCaptureMode, c.checkedMode) << c.mode;
        EXPECT_EQ(p.MirrorVideo, c.front);
        EXPECT_TRUE(p.useNativeCapture);
    }
    EXPECT_EQ(engine::pvVideoCaptureParameters::captureWidth(2), 1280);
    EXPECT_EQ(engine::pvVideoCaptureParameters::captureHeight(1), 480);
}
