// What a found page opens: the page names, the video table and the listener's decision,
// on the real app at its shelf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "app/ar/AR_Listener.h"
#include "app/ar/qel_AR_ObjectManager.h"
#include "app/ar/Tracker_Matching.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/NativeDialog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/world/MeshRenderer.h"
#include "tests/support/AppRig.h"
#include "vision/VideoCaptureAPI.h"

namespace {

// Targets count from 0 but pages from 1, and book numbers in names start at 31: book 1, target 0
// is qel_031_01 and book 10, target 4 is qel_040_05. Only these ten characters are compared, since
// the ending that tells the page's kind differs.
TEST(PageNames, FiftyPagesFivePerBookAndBookOnesSixthTargetIsItsFourth) {
    Tracker_Matching table;
    std::set<std::string> distinct;
    for (int book = 1; book <= 10; ++book)
        for (int target = 0; target < 5; ++target) {
            std::string name = table.GetTrackerName(book, target);
            ASSERT_EQ(name.substr(0, 10), "qel_0" + std::to_string(30 + book) + "_0" + std::to_string(target + 1)) << name;
            distinct.insert(name);
        }
    EXPECT_EQ(distinct.size(), 50u);
    // Book 1 has a sixth entry, index 5, that repeats the name at index 3. Book 2 has none there
    // and gives an empty name, as does a book outside the table.
    EXPECT_EQ(table.GetTrackerName(1, 5), "qel_031_04_3D");
    EXPECT_EQ(table.GetTrackerName(1, 3), "qel_031_04_3D");
    EXPECT_EQ(table.GetTrackerName(2, 2), "qel_032_03_3D");
    EXPECT_EQ(table.GetTrackerName(10, 3), "qel_040_04_3D");
    EXPECT_EQ(table.GetTrackerName(0, 0), "") << "book 0's row is empty";
    EXPECT_EQ(table.GetTrackerName(2, 5), "");
    EXPECT_EQ(table.GetTrackerName(11, 0), "");

    auto videos = DataManager::VideoNames();
    // One more than the fifty pages. The size is checked before the lookups because [] on a
    // standard map adds a key it does not find.
    EXPECT_EQ(videos.size(), 51u);
    EXPECT_EQ(videos["qel_000_03_3D"], "qel_031_04_3D_2M");
    EXPECT_EQ(videos["qel_031_01_2D"], "qel_031_01_2D_2M");
    EXPECT_EQ(videos["qel_032_03_3D"], "qel_032_03_3D_2M");
}

// The listener on the shelf of an app that has some books.
class Listener : public ::testing::Test {
protected:
    // The platform decides whether messages appear as dialogs; the editor fixture below passes its
    // own.
    explicit Listener(engine::PlatformKind platform = engine::PlatformKind::Android) : shelf_(platform) {}
    // Puts a listener and its page table on an object at the shelf, so reports can be given by
    // hand without a camera. The next scene's name is cleared so that a value left from reaching
    // the shelf is not taken for the listener's work.
    void SetUp() override {
        auto& object = app().engine().createObject("AR_Listener");
        listener_ = &object.addComponent<AR_Listener>();
        listener_->trackerMatching = &object.addComponent<Tracker_Matching>();
        app().manager().nextSceneName.clear();
    }
    testing_support::AppRig& app() { return shelf_.app; }
    // Books count from 1 and the list from 0, so book 5 is entry 4; a 1 there marks it as
    // downloaded.
    void own(std::initializer_list<int> books) {
        for (int book : books) app().manager().bookDownLoadList[static_cast<std::size_t>(book - 1)] = 1;
    }
    // Gives an empty string when no dialog is open, so a comparison fails plainly instead of
    // reading through null.
    std::string dialogMessage() {
        auto* top = app().engine().dialogs().top();
        return top ? top->message() : std::string();
    }
    std::vector<nlohmann::json> contents() { return app().traced("content"); }
    // Frames on the fixed clock until the found moment of a report has passed.
    void foundMomentPasses() {
        // A report is not acted on at once but after kFoundMoment. Time must go past the end, not
        // just reach it, and one more frame leaves room for the handling.
        double end = app().engine().time().time() + AR_Listener::kFoundMoment;
        app().runUntil([&] { return app().engine().time().time() > end; }, 600, "the found moment");
        app().frames(1);
    }

    testing_support::ShelfApp shelf_;
    engine::Ref<AR_Listener> listener_;
};

// Target 4 of book 5 is its fifth page, qel_035_05_3D, and the table adds _2M for the video. The
// next scene is already named qel_Ani while the app first passes through qel_Loading.
TEST_F(Listener, APageOfADownloadedBookOpensItsVideoThroughTheLoadingScene) {
    own({5});
    DataManager::currentTracker = "AR_Object_05";
    listener_->OnSymbolFound(4);
    foundMomentPasses();
    EXPECT_EQ(DataManager::partNum, 5);
    EXPECT_EQ(app().manager().currentVideoName, "qel_035_05_3D_2M");
    EXPECT_EQ(app().manager().nextSceneName, "qel_Ani");
    auto found = app().traced("page_found");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["tracker"], "qel_035_05_3D");
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_EQ(contents()[0]["scene"], "qel_Ani");
    EXPECT_EQ(contents()[0]["video"], "qel_035_05_3D_2M");
    EXPECT_TRUE(app().runUntilScene("qel_Loading", 60));
}

TEST_F(Listener, BookOnesSixthTargetOpensTheSameVideoAsItsFourth) {
    own({1});
    DataManager::currentTracker = "AR_Object_01";
    listener_->OnSymbolFound(5);
    foundMomentPasses();
    EXPECT_EQ(DataManager::partNum, 1);
    EXPECT_EQ(app().manager().currentVideoName, "qel_031_04_3D_2M");
}

// Book 3 is owned but the report is for book 5, so a check that merely asked whether some book is
// there would fail here.
TEST_F(Listener, APageOfABookNotDownloadedSaysSoAndStays) {
    own({3});
    DataManager::currentTracker = "AR_Object_05";
    listener_->OnSymbolFound(4);
    foundMomentPasses();
    EXPECT_EQ(dialogMessage(), "다운 받지 않은 책 : 5권 \n 책을 먼저 담아 주세요.");
    EXPECT_TRUE(contents().empty());
    EXPECT_EQ(app().manager().nextSceneName, "");
}

// The tracker says book 3, which is owned, while the name says 35 - 30 = book 5, which is not. The
// dialog shows that the name decides. HandleTrackerName acts at once, so there is no found moment
// to wait for.
TEST_F(Listener, TheDownloadCheckFollowsThePagesOwnBook) {
    own({3});
    DataManager::currentTracker = "AR_Object_03";
    listener_->HandleTrackerName("qel_035_05_3D");
    EXPECT_EQ(dialogMessage(), "다운 받지 않은 책 : 5권 \n 책을 먼저 담아 주세요.");
    EXPECT_TRUE(contents().empty());
}

// For this kind nextSceneName carries the page's name in lower case, while the scene that opens is
// qel_Contaner. No tracker is set, since the name alone is enough.
TEST_F(Listener, APackKindOpensTheContainerSceneDirectlyWithTheNameInLowerCase) {
    own({3});
    listener_->HandleTrackerName("qel_033_02_AR");
    EXPECT_EQ(app().manager().nextSceneName, "qel_033_02_ar");
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_EQ(contents()[0]["scene"], "qel_Contaner");
    EXPECT_TRUE(app().runUntilScene("qel_Contaner", 60));
}

// The sample's own number is 000, but it depends on book 1: the message names 31, and owning book
// 1 lets it open with that book's fourth video.
TEST_F(Listener, TheSamplePageNeedsItsBooksPack) {
    listener_->HandleTrackerName("qel_000_03_3D");
    EXPECT_EQ(dialogMessage(), "다운 받지 않은 책 : 31권 \n 책을 먼저 담아 주세요.");
    EXPECT_TRUE(contents().empty());
    // The refusal leaves nothing behind that blocks a second try: once the dialog is closed and
    // the book is there, the same name opens.
    EXPECT_TRUE(app().engine().dialogs().press("확인"));
    own({1});
    app().frames(1);
    listener_->HandleTrackerName("qel_000_03_3D");
    EXPECT_EQ(DataManager::partNum, 1);
    EXPECT_EQ(app().manager().currentVideoName, "qel_031_04_3D_2M");
    EXPECT_EQ(contents().size(), 1u);
}

TEST_F(Listener, PagesWithoutVideoSaySoAndUnknownKindsDoNothing) {
    // Both books are owned, so the download check passes and cannot be the reason for what
    // follows.
    own({1, 2});
    listener_->noVideo = {"qel_031_02_2D"};
    listener_->HandleTrackerName("qel_031_02_2D");
    EXPECT_EQ(dialogMessage(), "Video 가 없습니다.");
    EXPECT_TRUE(app().engine().dialogs().press("확인"));
    app().frames(1);
    // A name the video table does not hold is a page without video too.
    listener_->HandleTrackerName("qel_032_09_2D");
    EXPECT_EQ(dialogMessage(), "Video 가 없습니다.");
    EXPECT_TRUE(app().engine().dialogs().press("확인"));
    app().frames(1);
    // An unknown kind is dropped silently, before the table could report a missing video.
    listener_->HandleTrackerName("qel_032_01_9D");
    EXPECT_FALSE(app().engine().dialogs().anyShowing());
    EXPECT_TRUE(contents().empty());
}

TEST_F(Listener, ReportsWithoutAPageOrBookAreLoggedAndTheScreenStays) {
    // With all ten books owned, a missing download cannot explain why nothing opens.
    own({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    struct Case {
        const char* tracker;
        int id;
    };
    // In turn: a target past book 2's last, a negative one, a book beyond the table, no tracker at
    // all, and book 0 with its empty row.
    for (Case c : {Case{"AR_Object_02", 5}, Case{"AR_Object_02", -1}, Case{"AR_Object_99", 0}, Case{"", 0}, Case{"AR_Object_00", 0}}) {
        DataManager::currentTracker = c.tracker;
        listener_->OnSymbolFound(c.id);
    }
    // Book numbers 55 and 29 lie outside 31 to 40, and the last two names have too few parts to
    // name a page.
    for (const char* name : {"qel_055_01_2D", "qel_029_01_2D", "qel", "qel_031"}) listener_->HandleTrackerName(name);
    EXPECT_TRUE(contents().empty());
    // A report is traced when it is heard, before its moment has passed, so an empty list also
    // means that none is still waiting.
    EXPECT_TRUE(app().traced("page_found").empty());
    EXPECT_FALSE(app().engine().dialogs().anyShowing());
    EXPECT_EQ(app().manager().nextSceneName, "");
}

// Both reports wait for the same moment. Handling target 0 starts the move, and target 1 is then
// dropped although its book is owned too.
TEST_F(Listener, AfterOneReportOfAFrameMovesOnTheOthersOfThatFrameAreIgnored) {
    own({2});
    DataManager::currentTracker = "AR_Object_02";
    listener_->OnSymbolFound(0);
    listener_->OnSymbolFound(1);
    foundMomentPasses();
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_EQ(app().manager().currentVideoName, "qel_032_01_2D_2M");
    EXPECT_EQ(app().traced("page_found").size(), 2u) << "both heard, one moment, the first handled";
}

TEST(ListenerReports, AFirstReportThatOnlyShowedADialogLeavesTheNextOfItsFrameToBeHandled) {
    struct Case {
        const char* what;
        int first;  // the target reported first, in the same frame as the book 7 page's
        const char* message;
    };
    const Case cases[] = {{"a book not downloaded", 0, "다운 받지 않은 책 : 1권 \n 책을 먼저 담아 주세요."},
                          {"a page without video", 1, "Video 가 없습니다."}};
    for (const auto& c : cases) {
        // Each case gets a new app, so no dialog, trace or started move carries over from the one
        // before.
        testing_support::ShelfApp shelf;
        auto& app = shelf.app;
        auto& object = app.engine().createObject("AR_Listener");
        auto& listener = object.addComponent<AR_Listener>();
        listener.trackerMatching = &object.addComponent<Tracker_Matching>();
        // With this list set, a target is an index into it: 0 is a page of book 1, 1 the page
        // without video, 2 the page of book 7 and 3 a page of book 2 that could open.
        listener.combinedNames = {"qel_031_01_2D", "qel_032_02_2D", "qel_037_03_3D", "qel_032_01_2D"};
        listener.noVideo = {"qel_032_02_2D"};
        // Entries 1 and 6 are books 2 and 7. Book 1 is left out for the first case; book 2 is
        // owned so that the second case gets as far as the video check.
        app.manager().bookDownLoadList[1] = app.manager().bookDownLoadList[6] = 1;
        listener.OnSymbolFound(c.first);
        listener.OnSymbolFound(2);
        // Once a move has started, the frame's later reports are dropped.
        listener.OnSymbolFound(3);
        // They share one found moment, and are handled in turn after it.
        double end = app.engine().time().time() + AR_Listener::kFoundMoment;
        app.runUntil([&] { return app.engine().time().time() > end; }, 600, "the found moment");
        app.frames(1);
        // An assertion and not an expectation, because top() is read through on the next line.
        ASSERT_TRUE(app.engine().dialogs().anyShowing()) << c.what;
        EXPECT_EQ(app.engine().dialogs().top()->message(), c.message) << c.what;
        auto contents = app.traced("content");
        // Targets 2 and 3 could both open, so a single content of book 7 shows that the dialog did
        // not stop the frame's reports but the move did.
        ASSERT_EQ(contents.size(), 1u) << c.what;
        EXPECT_EQ(contents[0]["video"], "qel_037_03_3D_2M") << c.what;
        EXPECT_EQ(DataManager::partNum, 7) << c.what;
        EXPECT_EQ(app.manager().nextSceneName, "qel_Ani") << c.what;
        EXPECT_EQ(app.traced("page_found").size(), 3u) << c.what << ": all heard, one moment";
    }
}

TEST_F(Listener, TheEveryBookSetUpMapsATargetBackToItsBookAndPage) {
    own({2, 7});
    listener_->combinedNames = {"qel_032_01_2D", "qel_032_02_2D", "qel_037_03_3D"};
    // The tracker names book 1 on purpose: the list decides instead, and target 2 leads to
    // qel_037_03_3D and so to book 7.
    DataManager::currentTracker = "AR_Object_01";
    listener_->OnSymbolFound(2);
    foundMomentPasses();
    EXPECT_EQ(DataManager::partNum, 7);
    EXPECT_EQ(app().manager().currentVideoName, "qel_037_03_3D_2M");
    // Index 9 is past the three names, so the count of contents stays at one.
    listener_->OnSymbolFound(9);
    foundMomentPasses();
    EXPECT_EQ(contents().size(), 1u);
}

class ListenerInTheEditor : public Listener {
protected:
    ListenerInTheEditor() : Listener(engine::PlatformKind::Editor) {}
};

// No book is owned, so on the default platform this same report would open the download dialog.
TEST_F(ListenerInTheEditor, ShowsNoDialogsOnlyLogs) {
    DataManager::currentTracker = "AR_Object_05";
    listener_->OnSymbolFound(4);
    foundMomentPasses();
    EXPECT_FALSE(app().engine().dialogs().anyShowing());
    EXPECT_TRUE(contents().empty());
}

}  // namespace

namespace {

// The real camera screen of book 3, headless, with a picture before the camera that stays
// there until the test changes it.
class CameraScreen : public ::testing::Test {
protected:
    // Entry 2 is book 3, the book whose pages the tests below hold up. Both values are set before
    // a test opens the camera scene.
    void SetUp() override {
        app().manager().bookDownLoadList[2] = 1;
        DataManager::currentTracker = "AR_Object_03";
    }
    // The capture object is shared by the whole process, so the choice is reset here; otherwise
    // the next test would start with this one's picture or missing camera.
    void TearDown() override {
        std::string ignored;
        vision::VideoCaptureAPI::instance()->choose("", ignored);
    }
    testing_support::AppRig& app() { return shelf_.app; }
    void show(const std::string& path) {
        std::string why;
        ASSERT_TRUE(vision::VideoCaptureAPI::instance()->showPicture(path, why)) << why;
    }
    static std::string page(const std::string& name) { return std::string(NURA_BUILD_DIR) + "/demo/pages/" + name + ".png"; }
    // A book's cover stands for a view without a page: the camera still delivers a picture, but
    // none of the pages is in it.
    static std::string noPage() { return std::string(NURA_ASSETS_DIR) + "/sprites/Cover_03.png"; }
    std::vector<std::string> found() {
        std::vector<std::string> names;
        for (const auto& e : app().traced("page_found")) names.push_back(e["tracker"]);
        return names;
    }
    // The screen's notice for a missing camera.
    engine::GameObject* notice() {
        // Null until the camera scene and its manager exist, so callers check it before use.
        engine::GameObject* manager = app().engine().find("qel_AR_ObjectManager");
        auto* screen = manager ? manager->getComponent<qel_AR_ObjectManager>() : nullptr;
        return screen ? screen->noCameraNotice.get() : nullptr;
    }
    // Frames for that many seconds of the fixed clock.
    void runFor(double seconds) {
        double end = app().engine().time().time() + seconds;
        app().runUntil([&] { return app().engine().time().time() >= end; }, 2000, "the time to pass");
    }
    // Back from the content to the camera, as the video screen goes back.
    void backToTheCamera() {
        // Waits for the content scene to be really there, so that the way back starts from it and
        // not from the loading scene.
        ASSERT_TRUE(app().runUntilScene("qel_Ani", 600));
        app().goTo("qel_AR");
    }

    testing_support::ShelfApp shelf_;
};

TEST_F(CameraScreen, AFoundPageShowsItsFrameWithASoundForAMomentThenMoves) {
    show(page("qel_033_02_2D"));
    app().goTo("qel_AR");
    ASSERT_TRUE(app().runUntil([&] { return !found().empty(); }, 300, "a page found"));
    auto reported = app().traced("page_found").front();
    // The object over a page bears the page's own name, and its PageFrame child is the part drawn.
    engine::GameObject* frame = app().engine().find("qel_033_02_2D");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->findChild("PageFrame"), nullptr);
    EXPECT_TRUE(frame->findChild("PageFrame")->getComponent<engine::MeshRenderer>()->enabled()) << "the soft frame over the page";
    ASSERT_NE(notice(), nullptr);
    EXPECT_FALSE(notice()->activeSelf()) << "a camera is there";
    // Three quarters of the moment still lies inside it, so neither content nor a change of scene
    // may have come yet.
    runFor(AR_Listener::kFoundMoment * 0.75);
    EXPECT_TRUE(app().traced("content").empty()) << "no move during the moment";
    EXPECT_EQ(app().engine().scenes().activeSceneName(), "qel_AR");
    ASSERT_TRUE(app().runUntilScene("qel_Loading", 300));
    auto content = app().traced("content");
    ASSERT_EQ(content.size(), 1u);
    // The small allowance is for rounding when two times are subtracted as doubles.
    EXPECT_GE(content[0]["time"].get<double>() - reported["time"].get<double>(), AR_Listener::kFoundMoment - 1e-6);
    int foundSounds = 0;
    // Other sounds may be traced too, so only the found clip is counted: once, in the very frame
    // of the report.
    for (const auto& e : app().traced("sound"))
        if (e["clip"] == AR_Listener::kFoundClip) {
            ++foundSounds;
            EXPECT_EQ(e["frame"], reported["frame"]) << "the sound starts with the finding";
        }
    EXPECT_EQ(foundSounds, 1);
}

TEST_F(CameraScreen, WithoutACameraItSaysSoInKoreanWithAPictureAndTheWayBack) {
    std::string why;
    // Choosing a camera that is not there succeeds; its absence shows only when the camera screen
    // tries to use it.
    ASSERT_TRUE(vision::VideoCaptureAPI::instance()->choose("webcam:99", why));
    app().goTo("qel_AR");
    ASSERT_TRUE(app().runUntil([&] { return !app().traced("no_camera").empty(); }, 60, "the notice"));
    engine::GameObject* notice = this->notice();
    ASSERT_TRUE(notice && notice->activeInHierarchy());
    EXPECT_EQ(notice->findChild("Card/Picture")->getComponent<engine::Image>()->sprite, "icon_camera");
    std::vector<std::string> words;
    // Takes an object's own text before its children's, so the words come in the order of the
    // tree, which the expected list follows. A std::function is used because the lambda calls
    // itself.
    std::function<void(engine::GameObject&)> collect = [&](engine::GameObject& o) {
        if (auto* text = o.getComponent<engine::Text>()) words.push_back(text->text);
        for (auto* child : o.children()) collect(*child);
    };
    collect(*notice);
    EXPECT_EQ(words, (std::vector<std::string>{"카메라를 찾을 수 없어요", "카메라를 연결한 뒤\n다시 들어와 주세요", "돌아가기"}));
    // No Latin letter may appear. Korean characters are several bytes above 127 in UTF-8, and the
    // cast keeps isalpha from getting a negative value, which is undefined.
    for (const auto& w : words)
        EXPECT_TRUE(std::none_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) << w;
    notice->findChild("Card/BackBtn")->getComponent<engine::Button>()->click();
    EXPECT_TRUE(app().runUntilScene("qel_Main", 600)) << "the way back, as the screen's back button goes";
}

TEST_F(CameraScreen, APageStillInViewAfterItsContentDoesNotOpenAgainUntilItLeftTheViewOrAnotherWasShown) {
    show(page("qel_033_02_2D"));
    app().goTo("qel_AR");
    ASSERT_TRUE(app().runUntil([&] { return app().traced("content").size() == 1; }, 300, "the page's content"));
    backToTheCamera();
    // Longer than the time a page must be away, yet the page never left the view, so time alone
    // must not release it. It is not even reported again.
    runFor(AR_Listener::kAwayToOpenAgain * 1.2);
    EXPECT_EQ(found(), std::vector<std::string>{"qel_033_02_2D"}) << "held back while it stays in view";
    EXPECT_EQ(app().traced("content").size(), 1u);

    // Another page pointed at opens; back from it, that page is the one held back.
    show(page("qel_033_04_2D"));
    ASSERT_TRUE(app().runUntil([&] { return app().traced("content").size() == 2; }, 300, "the other page's content"));
    EXPECT_EQ(found().back(), "qel_033_04_2D");
    backToTheCamera();
    runFor(AR_Listener::kAwayToOpenAgain * 0.3);
    EXPECT_EQ(app().traced("content").size(), 2u);

    // Away for less than a second and back: still held. Away for more: it opens again.
    show(noPage());
    // Half the time away and then half in view adds up to the full time, but only the absence
    // counts, so the page stays held.
    runFor(AR_Listener::kAwayToOpenAgain * 0.5);
    show(page("qel_033_04_2D"));
    runFor(AR_Listener::kAwayToOpenAgain * 0.5);
    EXPECT_EQ(app().traced("content").size(), 2u);
    show(noPage());
    // Now the absence itself is longer than the limit, and the same page is reported and opened a
    // third time.
    runFor(AR_Listener::kAwayToOpenAgain * 1.1);
    show(page("qel_033_04_2D"));
    ASSERT_TRUE(app().runUntil([&] { return app().traced("content").size() == 3; }, 300, "the page opened again"));
    EXPECT_EQ(found().back(), "qel_033_04_2D");
}

}  // namespace

TEST(CameraScreenAndShelf, AfterAVisitToTheShelfThePageHeldUpOpensAtOnce) {
    // The hold is for the way back from a page's content; a child who went to the shelf and
    // came back with the same page chose it again.
    testing_support::FakeService service;
    // Uses the real shelf screen, since this test leaves the camera for the shelf and comes back
    // from it.
    testing_support::AppRig app(service.address(), testing_support::offline, testing_support::ShelfScreen::Real);
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    app.manager().bookDownLoadList[2] = 1;
    DataManager::currentTracker = "AR_Object_03";
    std::string why;
    ASSERT_TRUE(vision::VideoCaptureAPI::instance()->showPicture(std::string(NURA_BUILD_DIR) + "/demo/pages/qel_033_02_2D.png", why))
        << why;
    auto contents = [&] { return app.traced("content").size(); };
    app.goTo("qel_AR");
    EXPECT_TRUE(app.runUntil([&] { return contents() == 1; }, 300, "the page's content"));
    EXPECT_TRUE(app.runUntilScene("qel_Ani", 600));
    // The page stays before the camera all the while, so it is the visit to the shelf, not an
    // absence, that ends the hold.
    app.goTo("qel_Main");
    app.goTo("qel_AR");
    EXPECT_TRUE(app.runUntil([&] { return contents() == 2; }, 300, "the page's content again"));
    // There is no fixture here to reset the shared capture object, so the test does it last.
    vision::VideoCaptureAPI::instance()->choose("", why);
}
