// What a found page opens: the page names, the video table and the listener's decision,
// on the real app at its shelf.
#include <gtest/gtest.h>

#include <set>

#include "app/ar/AR_Listener.h"
#include "app/ar/Tracker_Matching.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/NativeDialog.h"
#include "tests/support/AppRig.h"

namespace {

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
    EXPECT_EQ(table.GetTrackerName(1, 5), "qel_031_04_3D");
    EXPECT_EQ(table.GetTrackerName(1, 3), "qel_031_04_3D");
    EXPECT_EQ(table.GetTrackerName(2, 2), "qel_032_03_3D");
    EXPECT_EQ(table.GetTrackerName(10, 3), "qel_040_04_3D");
    EXPECT_EQ(table.GetTrackerName(0, 0), "") << "book 0's row is empty";
    EXPECT_EQ(table.GetTrackerName(2, 5), "");
    EXPECT_EQ(table.GetTrackerName(11, 0), "");

    auto videos = DataManager::VideoNames();
    EXPECT_EQ(videos.size(), 51u);
    EXPECT_EQ(videos["qel_000_03_3D"], "qel_031_04_3D_2M");
    EXPECT_EQ(videos["qel_031_01_2D"], "qel_031_01_2D_2M");
    EXPECT_EQ(videos["qel_032_03_3D"], "qel_032_03_3D_2M");
}

// The listener on the shelf of an app that has some books.
class Listener : public ::testing::Test {
protected:
    explicit Listener(engine::PlatformKind platform = engine::PlatformKind::Android) : shelf_(platform) {}
    void SetUp() override {
        auto& object = app().engine().createObject("AR_Listener");
        listener_ = &object.addComponent<AR_Listener>();
        listener_->trackerMatching = &object.addComponent<Tracker_Matching>();
        app().manager().nextSceneName.clear();
    }
    testing_support::AppRig& app() { return shelf_.app; }
    void own(std::initializer_list<int> books) {
        for (int book : books) app().manager().bookDownLoadList[static_cast<std::size_t>(book - 1)] = 1;
    }
    std::string dialogMessage() {
        auto* top = app().engine().dialogs().top();
        return top ? top->message() : std::string();
    }
    std::vector<nlohmann::json> contents() { return app().traced("content"); }

    testing_support::ShelfApp shelf_;
    engine::Ref<AR_Listener> listener_;
};

TEST_F(Listener, APageOfADownloadedBookOpensItsVideoThroughTheLoadingScene) {
    own({5});
    DataManager::currentTracker = "AR_Object_05";
    listener_->OnSymbolFound(4);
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
    EXPECT_EQ(DataManager::partNum, 1);
    EXPECT_EQ(app().manager().currentVideoName, "qel_031_04_3D_2M");
}

TEST_F(Listener, APageOfABookNotDownloadedSaysSoAndStays) {
    own({3});
    DataManager::currentTracker = "AR_Object_05";
    listener_->OnSymbolFound(4);
    EXPECT_EQ(dialogMessage(), "다운 받지 않은 책 : 5권 \n 책을 먼저 담아 주세요.");
    EXPECT_TRUE(contents().empty());
    EXPECT_EQ(app().manager().nextSceneName, "");
}

TEST_F(Listener, TheDownloadCheckFollowsThePagesOwnBook) {
    own({3});
    DataManager::currentTracker = "AR_Object_03";
    listener_->HandleTrackerName("qel_035_05_3D");
    EXPECT_EQ(dialogMessage(), "다운 받지 않은 책 : 5권 \n 책을 먼저 담아 주세요.");
    EXPECT_TRUE(contents().empty());
}

TEST_F(Listener, APackKindOpensTheContainerSceneDirectlyWithTheNameInLowerCase) {
    own({3});
    listener_->HandleTrackerName("qel_033_02_AR");
    EXPECT_EQ(app().manager().nextSceneName, "qel_033_02_ar");
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_EQ(contents()[0]["scene"], "qel_Contaner");
    EXPECT_TRUE(app().runUntilScene("qel_Contaner", 60));
}

TEST_F(Listener, TheSamplePageNeedsItsBooksPack) {
    listener_->HandleTrackerName("qel_000_03_3D");
    EXPECT_EQ(dialogMessage(), "다운 받지 않은 책 : 31권 \n 책을 먼저 담아 주세요.");
    EXPECT_TRUE(contents().empty());
    EXPECT_TRUE(app().engine().dialogs().press("확인"));
    own({1});
    app().frames(1);
    listener_->HandleTrackerName("qel_000_03_3D");
    EXPECT_EQ(DataManager::partNum, 1);
    EXPECT_EQ(app().manager().currentVideoName, "qel_031_04_3D_2M");
    EXPECT_EQ(contents().size(), 1u);
}

TEST_F(Listener, PagesWithoutVideoSaySoAndUnknownKindsDoNothing) {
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
    listener_->HandleTrackerName("qel_032_01_9D");
    EXPECT_FALSE(app().engine().dialogs().anyShowing());
    EXPECT_TRUE(contents().empty());
}

TEST_F(Listener, ReportsWithoutAPageOrBookAreLoggedAndTheScreenStays) {
    own({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    struct Case {
        const char* tracker;
        int id;
    };
    for (Case c : {Case{"AR_Object_02", 5}, Case{"AR_Object_02", -1}, Case{"AR_Object_99", 0}, Case{"", 0}, Case{"AR_Object_00", 0}}) {
        DataManager::currentTracker = c.tracker;
        listener_->OnSymbolFound(c.id);
    }
    for (const char* name : {"qel_055_01_2D", "qel_029_01_2D", "qel", "qel_031"}) listener_->HandleTrackerName(name);
    EXPECT_TRUE(contents().empty());
    EXPECT_TRUE(app().traced("page_found").empty());
    EXPECT_FALSE(app().engine().dialogs().anyShowing());
    EXPECT_EQ(app().manager().nextSceneName, "");
}

TEST_F(Listener, AfterOneReportOfAFrameMovesOnTheOthersOfThatFrameAreIgnored) {
    own({2});
    DataManager::currentTracker = "AR_Object_02";
    listener_->OnSymbolFound(0);
    listener_->OnSymbolFound(1);
    ASSERT_EQ(contents().size(), 1u);
    EXPECT_EQ(app().manager().currentVideoName, "qel_032_01_2D_2M");
    EXPECT_EQ(app().traced("page_found").size(), 1u);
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
        testing_support::ShelfApp shelf;
        auto& app = shelf.app;
        auto& object = app.engine().createObject("AR_Listener");
        auto& listener = object.addComponent<AR_Listener>();
        listener.trackerMatching = &object.addComponent<Tracker_Matching>();
        listener.combinedNames = {"qel_031_01_2D", "qel_032_02_2D", "qel_037_03_3D", "qel_032_01_2D"};
        listener.noVideo = {"qel_032_02_2D"};
        app.manager().bookDownLoadList[1] = app.manager().bookDownLoadList[6] = 1;
        listener.OnSymbolFound(c.first);
        listener.OnSymbolFound(2);
        // Once a move has started, the frame's later reports are dropped.
        listener.OnSymbolFound(3);
        ASSERT_TRUE(app.engine().dialogs().anyShowing()) << c.what;
        EXPECT_EQ(app.engine().dialogs().top()->message(), c.message) << c.what;
        auto contents = app.traced("content");
        ASSERT_EQ(contents.size(), 1u) << c.what;
        EXPECT_EQ(contents[0]["video"], "qel_037_03_3D_2M") << c.what;
        EXPECT_EQ(DataManager::partNum, 7) << c.what;
        EXPECT_EQ(app.manager().nextSceneName, "qel_Ani") << c.what;
        EXPECT_EQ(app.traced("page_found").size(), 2u) << c.what;
    }
}

TEST_F(Listener, TheEveryBookSetUpMapsATargetBackToItsBookAndPage) {
    own({2, 7});
    listener_->combinedNames = {"qel_032_01_2D", "qel_032_02_2D", "qel_037_03_3D"};
    DataManager::currentTracker = "AR_Object_01";
    listener_->OnSymbolFound(2);
    EXPECT_EQ(DataManager::partNum, 7);
    EXPECT_EQ(app().manager().currentVideoName, "qel_037_03_3D_2M");
    listener_->OnSymbolFound(9);
    EXPECT_EQ(contents().size(), 1u);
}

class ListenerInTheEditor : public Listener {
protected:
    ListenerInTheEditor() : Listener(engine::PlatformKind::Editor) {}
};

TEST_F(ListenerInTheEditor, ShowsNoDialogsOnlyLogs) {
    DataManager::currentTracker = "AR_Object_05";
    listener_->OnSymbolFound(4);
    EXPECT_FALSE(app().engine().dialogs().anyShowing());
    EXPECT_TRUE(contents().empty());
}

}  // namespace
