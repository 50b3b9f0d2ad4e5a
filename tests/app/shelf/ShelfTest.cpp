/*
 * Drives the book shelf from the outside and checks what it leaves behind: page order, popups,
 * stored preferences, files on disk and traced events. The fixture starts the app against a
 * content service in the same process, waits until the shelf scene rests, and then acts by
 * scripted taps or by direct calls. A test must call open() before it uses any other helper,
 * because that creates the app and finds the shelf; reopen() finds a new shelf over the same store
 * and folders. Helper classes supply a folder that refuses writes and downloads that do not end. A
 * few cases run without the app, on a bare engine or on a plain function.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <source_location>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/content/BookFolder.h"
#include "app/scenes/AppScenes.h"
#include "app/shelf/BookState_Controller.h"
#include "app/shelf/FingerSwipe_Controll.h"
#include "app/shelf/Swipe_Controll.h"
#include "app/shelf/qel_Main_ObjectManager.h"
#include "engine/net/WebClient.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/FolderGallery.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/platform/Input.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Picture.h"
#include "engine/storage/PrefsStore.h"
#include "engine/storage/Resources.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "tests/support/AppRig.h"
#include "tests/support/DemoRoot.h"
#include "tests/support/PackFiles.h"
#include "tests/support/ShelfDoubles.h"
#include "tests/support/TestHttpServer.h"
#include "tools/ContentService.h"

namespace fs = std::filesystem;
using testing_support::AppRig;
using testing_support::ShelfScreen;

namespace {

// The content service on the demo catalogue with its packs, in this process.
struct DemoService {
    // The order of the members matters: the service is built from the root's path and the log, so
    // both must exist before it and outlive it.
    testing_support::DemoRoot root;
    std::ostringstream log;
    ContentService service{root.path(), log};
    // Port 0 asks for a free port, so tests running side by side do not collide; open() reads the
    // resulting address from baseUrl().
    DemoService() { service.start("127.0.0.1", 0); }
};

// The defaults describe a returning user on an offline Android device. The four helpers below
// change one field each, so a test names just what differs.
struct ShelfOptions {
    engine::PlatformKind platform = engine::PlatformKind::Android;
    bool online = false;
    // The first-run help and the AR popup were seen before: the shelf opens bare.
    bool popupsSeen = true;
    std::string dataDir;  // the rig's own when empty
};

ShelfOptions on(engine::PlatformKind platform) {
    ShelfOptions o;
    o.platform = platform;
    return o;
}
ShelfOptions online() {
    ShelfOptions o;
    o.online = true;
    return o;
}
ShelfOptions firstStart() {
    ShelfOptions o;
    o.popupsSeen = false;
    return o;
}
ShelfOptions inFolder(const std::string& dataDir) {
    ShelfOptions o;
    o.dataDir = dataDir;
    return o;
}

// The real app come to its real shelf, offline or against the demo service.
class ShelfTest : public ::testing::Test {
protected:
    // Builds the app, prepares the store, then starts it, in that order. A failed ASSERT in here
    // or in findShelf() returns from the helper alone, not from the test that called it.
    void open(const ShelfOptions& options = {}) {
        app = std::make_unique<AppRig>(
            demo.service.baseUrl(),
            [options](engine::EngineSetup& setup) {
                // The options are captured by value, so the callback does not depend on a
                // temporary such as the result of online().
                if (!options.online) testing_support::offline(setup);
                setup.platform = options.platform;
                if (!options.dataDir.empty()) setup.dataDir = options.dataDir;
            },
            ShelfScreen::Real);
        // These have to be stored before start(), since the shelf decides about its popups while
        // it opens. With firstStart() the three keys are left unset.
        if (options.popupsSeen) {
            // Not a first start, whose permission screen would clear the store.
            app->engine().prefs().setString("IsPermissionSave", "F");
            app->engine().prefs().setString("IsFirstHelpPopup", "True");
            app->engine().prefs().setString("IsArPopup", "True");
        }
        app->start();
        ASSERT_TRUE(app->runUntilScene("qel_Main"));
        // The scene being active is not enough: the shelf may still be moving its pages, and a
        // swipe sent then would be lost.
        findShelf();
    }
    void findShelf() {
        // The component belongs to the scene, so the pointer is looked up again after each scene
        // load.
        shelf = app->engine().findComponent<qel_Main_ObjectManager>();
        ASSERT_NE(shelf, nullptr);
        // At rest means three things together: swipes are allowed, no page move is marked as
        // running, and no tween is still working on the parent of the pages.
        ASSERT_TRUE(app->runUntil([&] { return shelf->IsSwipe() && !shelf->IsMove() && !engine().tweens().isTweening(*shelf->itemParent); },
                                  200, "the shelf to settle"));
    }
    // Leaves the shelf for the loading screen and comes back to a new shelf.
    void reopen() {
        // The loading screen goes on to the scene named here, so the name must be set before
        // GoToLoad().
        app->manager().nextSceneName = "qel_Main";
        app->manager().GoToLoad("qel_Loading");
        ASSERT_TRUE(app->runUntilScene("qel_Loading"));
        ASSERT_TRUE(app->runUntilScene("qel_Main"));
        findShelf();
    }
    engine::Engine& engine() { return app->engine(); }
    // Page names in child order, which is the ring as it stands: the current page is the second of
    // the three.
    std::vector<std::string> pageOrder() {
        std::vector<std::string> names;
        for (auto* page : shelf->itemParent->children()) names.push_back(page->name());
        return names;
    }
    // The default argument is evaluated where play() is called, so the script is reported at the
    // line of the test and not at this helper.
    bool play(const std::string& lines, std::source_location caller = std::source_location::current()) { return app->play(lines, caller); }
    // Counts over the whole trace so far. A test that cares about its own presses takes the count
    // first and compares with it later.
    int sounds(const std::string& clip) {
        int n = 0;
        for (auto& e : app->traced("sound"))
            if (e["clip"] == clip) ++n;
        return n;
    }
    // The result of the wait is left unused; the checks that follow the call judge where the shelf
    // ended up.
    void settle() {
        app->runUntil([&] { return !shelf->IsMove(); }, 200, "the page move to end");
    }
    // Slots count from 0 while Delete_Book() takes book numbers from 1: slot 0 is book 1.
    std::string bookFolder(int slot) { return BookFolder::fullPath(engine(), slot); }
    // An empty string means that no dialog is open, so a comparison with a message fails instead
    // of reading a null pointer.
    std::string dialogMessage() {
        auto* top = engine().dialogs().top();
        return top ? top->message() : std::string();
    }

    // Declared before the app and therefore destroyed after it, so the service is still there
    // while the app shuts down.
    DemoService demo;
    std::unique_ptr<AppRig> app;
    // Not owned. Null until findShelf() has run, and replaced by each reopen().
    qel_Main_ObjectManager* shelf = nullptr;
};

// Makes the missing parent folders first, because a file stream creates none, and replaces a file
// that is already there. Binary mode keeps the text byte for byte.
void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// Walks the ring once backwards and four times forwards from page 0: 0 to 2 across the end, then
// 0, 1, 2 and 0 again. Both wraps are covered, 0 to 2 and 2 to 0.
TEST_F(ShelfTest, PagesFormARingWithTheCurrentPageInTheMiddle) {
    open();
    EXPECT_EQ(pageOrder(), (std::vector<std::string>{"Page_2", "Page_0", "Page_1"}));
    EXPECT_EQ(shelf->maxPageNum, 3);
    EXPECT_FLOAT_EQ(shelf->pageWidth, 666);
    ASSERT_EQ(shelf->itemBookState_ControllerList.size(), 10u);
    EXPECT_EQ(shelf->itemBookState_ControllerList[6]->currentIndex, 6);

    // Each step starts where the one before it ended, so the rows cannot be reordered on their
    // own.
    struct Step {
        const char* swipe;
        int page;
        std::vector<std::string> order;
    };
    // A rightward swipe shows the previous page, a leftward one the next.
    const Step steps[] = {
        {"right", 2, {"Page_1", "Page_2", "Page_0"}}, {"left", 0, {"Page_2", "Page_0", "Page_1"}},
        {"left", 1, {"Page_0", "Page_1", "Page_2"}},  {"left", 2, {"Page_1", "Page_2", "Page_0"}},
        {"left", 0, {"Page_2", "Page_0", "Page_1"}},
    };
    for (const auto& step : steps) {
        // Waiting for the page event with the expected number keeps the checks below from looking
        // at a shelf in the middle of its move. A swipe to a wrong page runs into the timeout.
        ASSERT_TRUE(play(std::string("swipe ") + step.swipe + "\nuntil event page num=" + std::to_string(step.page) + " timeout 3\n"))
            << step.swipe << " to " << step.page;
        EXPECT_EQ(shelf->currentPageNum, step.page);
        EXPECT_EQ(pageOrder(), step.order);
        // The parent is back at the same place after each move: the ring turns by reordering its
        // children, and the offset does not add up from swipe to swipe.
        EXPECT_TRUE(engine::nearlyEqual(shelf->itemParent->transform().localPosition(), {0, 20, 0}));
        // The cover that blocks taps during a move must be gone again once the page has arrived.
        EXPECT_FALSE(shelf->dupge()->activeSelf());
        // Exactly one of the three navigation toggles is on, the one of the current page.
        for (int t = 0; t < 3; ++t) EXPECT_EQ(shelf->naviToggleList[static_cast<std::size_t>(t)]->isOn(), t == step.page);
        auto middle = engine::UiLayout::screenRect(*shelf->pageList[static_cast<std::size_t>(step.page)], engine().screen());
        EXPECT_FLOAT_EQ(middle->center().x, 360) << "the current page is centred";
    }
    // One sound for each of the five steps.
    EXPECT_EQ(sounds("Swipe3"), 5);
}

// Three separate obstacles are tried in turn: the wrong direction, swipes switched off, and an
// open popup. The count of page events proves that no move even began, which an unchanged page
// number alone would not.
TEST_F(ShelfTest, UpAndDownSwipesAndSwipesWhileBusyOrBehindAPopupMoveNothing) {
    open();
    std::size_t pages = app->traced("page").size();
    ASSERT_TRUE(play("swipe up\nwait 30\nswipe down\nwait 30\n"));
    EXPECT_EQ(app->traced("page").size(), pages);
    EXPECT_EQ(shelf->currentPageNum, 0);
    EXPECT_FALSE(shelf->IsMove());

    shelf->SetIsSwipe(false);  // as during a download
    shelf->dupge()->setActive(true);
    ASSERT_TRUE(play("swipe left\nwait 30\n"));
    // The scripted swipe goes through the gesture detection, this call goes straight to the shelf,
    // so the shelf's own guard is tested as well.
    shelf->SwipeControll(SwipeState::Left);
    app->frames(30);
    EXPECT_EQ(shelf->currentPageNum, 0);
    EXPECT_TRUE(shelf->dupge()->activeSelf()) << "the cover stays for the request";

    // Swipes are allowed and the cover is off again, so the help popup is the one thing left that
    // can hold the next swipe back.
    shelf->SetIsSwipe(true);
    shelf->dupge()->setActive(false);
    shelf->HelpPopupOpen();
    ASSERT_TRUE(play("swipe left\nwait 30\n"));
    EXPECT_EQ(shelf->currentPageNum, 0) << "behind the help popup";
    EXPECT_EQ(app->traced("page").size(), pages);
}

TEST_F(ShelfTest, PageButtonsMoveOnePageAtATimeAndOnlyWhenSwipesAreAllowed) {
    open();
    // The trace may already hold button sounds, so later counts are compared with this one.
    int touches = sounds("BtnSnd");
    shelf->SetIsSwipe(false);
    ASSERT_TRUE(play("tap RightBtn\nwait 30\n"));
    EXPECT_EQ(sounds("BtnSnd"), touches + 1) << "the press is heard";
    EXPECT_EQ(shelf->currentPageNum, 0);
    EXPECT_FALSE(shelf->IsMove());

    // The moves below are called directly and back to back, so the second one is sure to meet the
    // first still running.
    shelf->SetIsSwipe(true);
    shelf->RightPage();
    shelf->RightPage();  // during the move: heard, nothing more
    settle();
    EXPECT_EQ(shelf->currentPageNum, 1);
    // From page 1 back to 0, then across the end of the ring to 2. Each tap waits for the move
    // before it to report its page.
    ASSERT_TRUE(play("tap LeftBtn\nuntil event page num=0 timeout 3\ntap LeftBtn\nuntil event page num=2 timeout 3\n"));
    EXPECT_EQ(pageOrder(), (std::vector<std::string>{"Page_1", "Page_2", "Page_0"}));
    // Five presses since the count was taken: the refused tap on RightBtn, two calls of
    // RightPage() and two taps on LeftBtn.
    EXPECT_EQ(sounds("BtnSnd"), touches + 5) << "every press is heard, also the one during a move";
}

TEST(SwipeControll, TheLargerComponentMustGoBeyondTheDragDistanceAndATieIsVertical) {
    // An empty optional stands for a drag that is no swipe.
    struct Case {
        engine::Vec3 held;
        std::optional<SwipeState> swipe;
    };
    // With the start at the origin, the held point is the drag itself. For -0.7 and 0.3 the
    // horizontal part is larger and beyond 0.64, so it is Left; for 0.3 and -0.3 the tie counts as
    // vertical, but 0.3 is too short for a swipe.
    const engine::Vec3 start{0, 0, 0};
    const Case cases[] = {
        {{0.64f, 0, 0}, std::nullopt},         // exactly the distance
        {{0.6401f, 0, 0}, SwipeState::Right},  // the pointer moved right
        {{-0.7f, 0.3f, 0}, SwipeState::Left},  {{0.2f, 0.9f, 0}, SwipeState::Up},
        {{0.2f, -0.9f, 0}, SwipeState::Down},  {{0.8f, 0.8f, 0}, SwipeState::Up},  // dx equal to dy counts as vertical
        {{-0.8f, -0.8f, 0}, SwipeState::Down}, {{0.3f, -0.3f, 0}, std::nullopt},
    };
    // The comparison is strict: the same literal 0.64 in the first row is not enough, 0.6401 is.
    for (const auto& c : cases) EXPECT_EQ(Swipe_Controll::swipeOf(c.held, start, 0.64f), c.swipe) << c.held.x << "," << c.held.y;
}

TEST_F(ShelfTest, ADragCountsOnlyWhenItIsLongEnoughAndEndsOverTheDropArea) {
    open();
    // At 100 pixels to the world unit the distance is 64 pixels: the first drag of 40 stays below
    // it, the second one of 100 passes it.
    EXPECT_FLOAT_EQ(shelf->swipe_Controll->dragDistance, 0.64f);
    auto& input = engine().input();
    // Press, halfway point, end point and release go into frames of their own, so the shelf sees a
    // finger that travels and not one jump. settle() then lets a page move finish before the next
    // drag.
    auto drag = [&](engine::Vec2 from, engine::Vec2 to) {
        input.queuePointer(engine::PointerAction::Down, from);
        app->frames(1);
        input.queuePointer(engine::PointerAction::Move, (from + to) * 0.5f);
        app->frames(1);
        input.queuePointer(engine::PointerAction::Move, to);
        app->frames(1);
        input.queuePointer(engine::PointerAction::Up, to);
        app->frames(3);
        settle();
    };
    drag({400, 600}, {360, 600});  // 40 pixels: 0.4 world units
    EXPECT_EQ(shelf->currentPageNum, 0);
    drag({400, 600}, {300, 600});
    EXPECT_EQ(shelf->currentPageNum, 1) << "100 pixels to the left";
    drag({400, 600}, {200, -40});  // let go below the screen, off the drop area
    EXPECT_EQ(shelf->currentPageNum, 1);

    // A collider of another tag in front of the drop area takes the release.
    auto& blocker = engine().createObject("Blocker");
    blocker.transform().setLocalPosition({0, -4, 0.5f});
    blocker.addComponent<engine::BoxCollider2D>().size = {7.2f, 2};
    app->frames(1);
    drag({500, 640}, {300, 150});
    EXPECT_EQ(shelf->currentPageNum, 1);
    drag({500, 640}, {300, 640});
    EXPECT_EQ(shelf->currentPageNum, 2);
}

// The flag is already stored while the help is still open, before the close button is tapped, so
// an app that ends with the help on screen does not show it again.
TEST_F(ShelfTest, TheFirstRunHelpShowsOnceAndIsStored) {
    open(firstStart());
    EXPECT_TRUE(shelf->firstHelpPopup->activeSelf());
    EXPECT_TRUE(shelf->helpImg_01->activeSelf());
    EXPECT_FALSE(shelf->helpImg_02->activeSelf());
    EXPECT_EQ(engine().prefs().getString("IsFirstHelpPopup"), "True");
    EXPECT_FALSE(engine().prefs().hasUnsavedChanges()) << "committed at once";
    ASSERT_TRUE(play("tap FirstHelpCloseBtn\nwait 3\n"));
    EXPECT_FALSE(shelf->firstHelpPopup->activeSelf());

    // The new shelf reads the same store, so the flag alone keeps the help closed here.
    reopen();
    EXPECT_FALSE(shelf->firstHelpPopup->activeSelf());
}

// One picture is shown at a time, and the button to the next one disappears on the second. The
// short waits let the taps reach the popup before its state is read.
TEST_F(ShelfTest, TheHelpPopupPagesThroughItsTwoPictures) {
    open();
    ASSERT_TRUE(play("tap HelpBtn\nwait 2\ntap NextHelpBtn\nwait 2\n"));
    EXPECT_TRUE(shelf->helpPopup->activeSelf());
    EXPECT_TRUE(shelf->helpImg_02->activeSelf());
    EXPECT_FALSE(shelf->helpImg_01->activeSelf());
    EXPECT_FALSE(shelf->nextHelpBtn->gameObject().activeSelf());
    ASSERT_TRUE(play("tap PrevHelpBtn\nwait 2\n"));
    EXPECT_TRUE(shelf->helpImg_01->activeSelf());
    // Closed from the second picture: the first one is active again right after closing, before
    // the popup has been opened anew.
    ASSERT_TRUE(play("tap NextHelpBtn\nwait 2\ntap HelpCloseBtn\nwait 2\n"));
    EXPECT_FALSE(shelf->helpPopup->activeSelf());
    EXPECT_TRUE(shelf->helpImg_01->activeSelf()) << "the next opening starts at the first picture";
}

// Three shelves over one store: the first popup is closed with the right button, the second with
// the left one, and the third shelf stays without it.
TEST_F(ShelfTest, TheArPopupStaysAwayOnlyWhenClosedWithItsLeftButton) {
    open(firstStart());
    ASSERT_TRUE(shelf->ar_Popup->activeSelf());
    // On a first start the help and the AR popup are both open, so the script closes the help
    // before it turns to the AR popup.
    ASSERT_TRUE(play("tap FirstHelpCloseBtn\nwait 2\ntap AR_Popup/Card/Right_Btn\nwait 2\n"));
    EXPECT_FALSE(shelf->ar_Popup->activeSelf());
    // Checks just that the popup is not marked as seen; what else the key may hold is left open.
    EXPECT_NE(engine().prefs().getString("IsArPopup"), "True");
    EXPECT_EQ(engine().prefs().getString("IsNoticePopup"), "True") << "seen with the first closing";
    EXPECT_FALSE(shelf->notice_Popup->activeSelf()) << "the shelf never shows the notice itself";

    reopen();
    ASSERT_TRUE(shelf->ar_Popup->activeSelf()) << "closed with another button, it comes back";
    ASSERT_TRUE(play("tap AR_Popup/Card/Left_Btn\nwait 2\n"));
    EXPECT_EQ(engine().prefs().getString("IsArPopup"), "True");
    reopen();
    EXPECT_FALSE(shelf->ar_Popup->activeSelf());

    // Opened by hand, since the shelf does not show the notice itself; this leaves its close
    // button to be tested.
    shelf->notice_Popup->setActive(true);
    ASSERT_TRUE(play("tap Notice_Popup/Card/Right_Btn\nwait 2\n"));
    EXPECT_FALSE(shelf->notice_Popup->activeSelf());
}

// Offline and with no book downloaded, the button leads to a message instead of a scene change.
TEST_F(ShelfTest, TheCameraButtonWithoutABookAsksForOneOnDevicesAndStaysUsable) {
    open();
    ASSERT_TRUE(play("tap CameraBtn\nwait 2\n"));
    EXPECT_EQ(sounds("CameraBtn"), 1);
    EXPECT_EQ(dialogMessage(), "책을 먼저 담아 주세요.");
    ASSERT_TRUE(play("dialog press \"확인\"\nwait 2\n"));
    // The button, the download flag and the scene are checked after the dialog is confirmed: a
    // button left disabled here could not be pressed again once a book has been downloaded.
    auto* camera = engine().find("CameraBtn")->getComponent<engine::Button>();
    EXPECT_TRUE(camera->interactable);
    EXPECT_FALSE(shelf->IsDownLoading());
    EXPECT_EQ(engine().scenes().activeSceneName(), "qel_Main");
}

// The same press as in the test above, with the Editor as platform: no dialog opens, and the
// button must still work afterwards.
TEST_F(ShelfTest, TheCameraButtonOffTheDevicesSaysNothing) {
    open(on(engine::PlatformKind::Editor));
    ASSERT_TRUE(play("tap CameraBtn\nwait 2\n"));
    EXPECT_FALSE(engine().dialogs().anyShowing());
    EXPECT_TRUE(engine().find("CameraBtn")->getComponent<engine::Button>()->interactable);
}

TEST_F(ShelfTest, DownloadThenTheCameraButtonChecksForUpdatesAndOpensTheCamera) {
    open(online());
    // A condition for the rest: the demo catalogue has to offer book 1, or there is nothing to
    // download in slot 0.
    ASSERT_EQ(app->manager().bookUseList[0], 1);
    // The download asks first, so the script answers the dialog and then waits for the item to
    // report that its pack is there.
    ASSERT_TRUE(
        play("tap Item_0/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\n"
             "until event item_state slot=0 state=DownLoad timeout 20\n"));
    EXPECT_TRUE(fs::exists(bookFolder(0) + "/AssetBundleInfo.txt"));
    // The store keeps the list as text, one number for each slot, so the first three characters
    // hold the flag of slot 0.
    EXPECT_EQ(engine().prefs().getString("bookDownLoad").substr(0, 3), "[1,");
    // The item reports its new state before the request has wound up. Swipes being allowed again
    // marks the end, and the camera button is tapped only then.
    app->runUntil([&] { return shelf->IsSwipe(); }, 200, "the request to end");

    std::size_t infoFetches = 0;
    ASSERT_TRUE(play("tap CameraBtn\nuntil scene qel_AR timeout 20\n"));
    // Runs over the whole trace, so the fetch made by the download above is counted together with
    // the one of the camera's check.
    for (auto& e : app->traced("request"))
        if (e.dump().find("AssetBundleInfo") != std::string::npos) ++infoFetches;
    EXPECT_EQ(infoFetches, 2u) << "one for the download, one for the camera's check";
    EXPECT_EQ(app->manager().nextSceneName, "qel_AR");
    EXPECT_EQ(sounds("CameraZoomIn"), 1);
}

// A book's progress bar shows only while its files come, on a first download and on an
// update: never on a book at rest.
TEST_F(ShelfTest, ABooksProgressBarShowsOnlyWhileItsFilesCome) {
    open(online());
    auto& items = shelf->itemBookState_ControllerList;
    auto barShown = [](BookState_Controller* item) { return item->DownLoadBar()->gameObject().activeSelf(); };
    // Looks at all ten items, so a bar that appears on a wrong book is caught too.
    auto anyBarShown = [&] { return std::any_of(items.begin(), items.end(), barShown); };
    EXPECT_FALSE(anyBarShown()) << "the shelf opens with no bar";
    auto* book = items[0];
    // Counts the events in which slot 0 reports DownLoad; the comparison adds 1 or 0. The count is
    // needed because the book reaches the same state twice, once by the download and once by the
    // update.
    auto downloaded = [&](std::size_t times) {
        std::size_t n = 0;
        for (auto& e : app->traced("item_state")) n += e["slot"] == 0 && e["state"] == "DownLoad";
        return n >= times;
    };
    // Events from before the download are taken off, so before + 1 means the download's end and
    // before + 2 the update's.
    std::size_t before = 0;
    for (auto& e : app->traced("item_state")) before += e["slot"] == 0 && e["state"] == "DownLoad";

    ASSERT_TRUE(play("tap Item_0/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\n"));
    // The bar has to be seen first. Without this wait a bar that never appeared would pass the
    // checks for a hidden one.
    ASSERT_TRUE(app->runUntil([&] { return barShown(book); }, 3000, "the bar of the download"));
    ASSERT_TRUE(app->runUntil([&] { return downloaded(before + 1); }, 6000, "the download's end"));
    EXPECT_FALSE(anyBarShown()) << "the download is done";
    ASSERT_TRUE(app->runUntil([&] { return shelf->IsSwipe(); }, 200, "the request to end"));
    EXPECT_FALSE(anyBarShown());

    // An older version saved: the camera button's pass offers the newer pack first.
    app->manager().bookVersionList[0] = 99;
    ASSERT_TRUE(play("tap CameraBtn\nuntil dialog timeout 5\ndialog press \"확인\"\n"));
    ASSERT_TRUE(app->runUntil([&] { return barShown(book); }, 3000, "the bar of the update"));
    ASSERT_TRUE(app->runUntil([&] { return downloaded(before + 2); }, 6000, "the update's end"));
    EXPECT_FALSE(anyBarShown()) << "the update is done";
}

// With no book offered there is nothing to compare with the server. Slot 2 is downloaded all the
// same, and that is enough for the camera.
TEST_F(ShelfTest, DownloadedBooksNoLongerOfferedGoStraightToTheCamera) {
    open();
    auto& m = app->manager();
    m.bookUseList.assign(10, 0);
    m.bookDownLoadList = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // Starting the app may have made requests, so the count is taken here and must stay the same
    // up to the camera scene.
    std::size_t requests = app->traced("request").size();
    shelf->CameraBtnClick(*engine().find("CameraBtn")->getComponent<engine::Button>());
    ASSERT_TRUE(app->runUntilScene("qel_AR", 600));
    EXPECT_EQ(app->traced("request").size(), requests) << "no update pass";
}

// The lists give four kinds of slot: 0 and 1 are offered but not downloaded, 2 is both, 3 is
// downloaded but no longer offered, and the rest are neither. Just slot 2 can be deleted.
TEST_F(ShelfTest, DeleteModeOffersOnlyDownloadedBooksAndDeletesOneWhole) {
    open();
    auto& m = app->manager();
    m.bookUseList = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    m.bookDownLoadList = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    m.bookVersionList = {0, 0, 3, 2, 0, 0, 0, 0, 0, 0};
    std::string book = bookFolder(2);
    writeFile(book + "/AssetBundleInfo.txt", "[VerSion]\nVer = 3\n");
    writeFile(book + "/a.bundle", "bundle");
    // Removing an entry needs write permission on the folder that holds it, so the deeper folder
    // without it is the harder case for a user other than root; the file's own permission does not
    // matter for that.
    fs::permissions(book + "/a.bundle", fs::perms::owner_read);
    writeFile(book + "/sub/deeper/b.bundle", "b");
    fs::permissions(book + "/sub/deeper", fs::perms::owner_read | fs::perms::owner_exec);
    // One link to a folder and one to a file lead out of the book. The links must go with the book
    // while their targets stay.
    std::string outside = app->rig().dataDir() + "/outside";
    writeFile(outside + "/keep.txt", "mine");
    fs::create_directory_symlink(outside, book + "/link");
    fs::create_symlink(outside + "/keep.txt", book + "/filelink");
    // Half a download left in the staging folder belongs to the same book and has to go too.
    writeFile(BookFolder::stagingPath(engine(), 2) + "/part.bundle", "half");

    ASSERT_TRUE(play("tap TrashBtn\nwait 3\n"));
    // Delete mode swaps the two buttons: the one that starts it can no longer be found, the one
    // that ends it can.
    EXPECT_FALSE(engine().find("TrashBtn"));
    EXPECT_TRUE(engine().find("TrashBtnOff"));
    EXPECT_EQ(shelf->infoText->text, "삭제를 눌러 해당 권을 삭제하세요.");
    std::vector<BookItemState> states;
    for (auto* item : shelf->itemBookState_ControllerList) states.push_back(item->GetBookState());
    EXPECT_EQ(states[0], BookItemState::DeleteGuard) << "offered, not downloaded";
    EXPECT_EQ(states[2], BookItemState::Delete);
    EXPECT_EQ(states[3], BookItemState::DeleteGuard) << "downloaded, not offered";

    // The event reports that the files are gone; the extra frames give the cover and the swipe
    // lock time to be lifted before they are checked.
    ASSERT_TRUE(play("tap Item_2/Book_Front/X_Button\nuntil event item_state slot=2 state=DeleteComplete timeout 5\nwait 30\n"));
    EXPECT_FALSE(fs::exists(book));
    EXPECT_FALSE(fs::exists(BookFolder::stagingPath(engine(), 2)));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt")) << "a link is not followed out of the book";
    // Slot 2 loses its flag and its version, slot 3 keeps 1 and 2: the lists are changed for one
    // book, not cleared.
    EXPECT_EQ(engine().prefs().getString("bookDownLoad"), "[0,0,0,1,0,0,0,0,0,0]");
    EXPECT_EQ(engine().prefs().getString("bookVersion"), "[0,0,0,2,0,0,0,0,0,0]");
    EXPECT_EQ(shelf->itemBookState_ControllerList[2]->GetBookState(), BookItemState::DeleteComplete);
    EXPECT_FALSE(shelf->dupge()->activeSelf());
    EXPECT_TRUE(shelf->IsSwipe());

    ASSERT_TRUE(play("tap TrashBtnOff\nwait 3\n"));
    // DeleteComplete lasts as long as delete mode does; leaving it shows the book as one to
    // download.
    EXPECT_EQ(shelf->itemBookState_ControllerList[2]->GetBookState(), BookItemState::NoDownLoad);
    EXPECT_EQ(shelf->infoText->text, "담기를 눌러 해당 권을 먼저 담아 주세요.");
    m.bookDownLoadList[3] = 0;  // the last downloaded book gone too
    ASSERT_TRUE(play("tap CameraBtn\nwait 2\n"));
    EXPECT_EQ(dialogMessage(), "책을 먼저 담아 주세요.");
}

// The rows differ in a single point where it counts. A stored version with no book folder brings
// the old pack back, whatever the downloaded flag says; with version 0 the pack was being deleted,
// so it goes; with a book folder in place the trash goes and the new pack stays. A link in the
// trash's place is removed and not restored.
TEST_F(ShelfTest, AtItsStartTheShelfPutsBackThePackAKilledReplacementLeftAsideAndRemovesTheRest) {
    struct Case {
        const char* what;
        int downloaded, version;  // as the store says of book 1
        bool bookFolder;          // the book folder is there (the new pack)
        bool trashIsALink;        // a link stands where the trash would be
        const char* bundleAfter;  // the book's a.bundle afterwards; null: no book folder
        int downloadedAfter;
    };
    const Case cases[] = {
        {"killed between the two renames", 0, 1, false, false, "old", 1},
        {"both renames failed, then killed", 1, 1, false, false, "old", 1},
        {"killed after the second rename", 0, 1, true, false, "new", 0},
        {"killed while deleting", 0, 0, false, false, nullptr, 0},
        {"a link in the trash's place", 1, 1, false, true, nullptr, 1},
    };
    open();
    std::string outside = app->rig().dataDir() + "/outside";
    // Has the same file name as the pack's bundle, so following the link would show up as this
    // text in the book, or as a change out here.
    writeFile(outside + "/a.bundle", "not the book's");
    for (const auto& c : cases) {
        auto& m = app->manager();
        m.bookUseList = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        m.bookDownLoadList = {c.downloaded, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        m.bookVersionList = {c.version, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Memory and store are set alike, so the check of the stored text further down does not
        // meet a value left by the row before.
        m.SaveList_PP("bookDownLoad", m.bookDownLoadList);
        m.SaveList_PP("bookVersion", m.bookVersionList);
        std::string trash = BookFolder::trashPath(engine(), 0);
        // Takes away what the row before left. remove_all() removes a link itself and does not go
        // into its target.
        fs::remove_all(bookFolder(0));
        fs::remove_all(trash);
        if (c.trashIsALink) {
            fs::create_directory_symlink(outside, trash);
        } else {
            writeFile(trash + "/a.bundle", "old");
            // The old pack is whole: the info file gives its version and names the one bundle that
            // lies beside it.
            writeFile(trash + "/AssetBundleInfo.txt", "[VerSion]\nVer = 1\n[AssetBundleInfo]\nBundle0 = a.bundle\n");
        }
        if (c.bookFolder) writeFile(bookFolder(0) + "/a.bundle", "new");
        // The leftovers are dealt with when a shelf starts, so a new one is opened for each row.
        reopen();
        // symlink_status() looks at the entry itself. A plain exists() would follow a link and
        // report on its target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(trash))) << c.what;
        if (c.bundleAfter) {
            // The book must be a real folder here, not a link that happens to lead to one.
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(bookFolder(0)))) << c.what;
            EXPECT_EQ(testing_support::fileText(bookFolder(0) + "/a.bundle"), c.bundleAfter) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(bookFolder(0)))) << c.what;
        }
        EXPECT_EQ(testing_support::fileText(outside + "/a.bundle"), "not the book's") << c.what;
        EXPECT_EQ(m.bookDownLoadList[0], c.downloadedAfter) << c.what;
        EXPECT_EQ(engine().prefs().getString("bookDownLoad").substr(0, 3), "[" + std::to_string(c.downloadedAfter) + ",") << c.what;
        // The item has to agree with the flag: in the row killed after the second rename the new
        // files are there, yet the book is offered for download.
        EXPECT_EQ(shelf->itemBookState_ControllerList[0]->GetBookState(),
                  c.downloadedAfter ? BookItemState::DownLoad : BookItemState::NoDownLoad)
            << c.what;
    }
}

TEST_F(ShelfTest, ABookWhoseFilesCannotAllBeRemovedIsStillMarkedNotDownloadedAndTheShelfComesBack) {
    if (geteuid() != 0) GTEST_SKIP() << "a folder that cannot be removed needs a mount, and that needs root";
    open();
    auto& m = app->manager();
    m.bookUseList = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m.bookDownLoadList = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m.bookVersionList = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string busy = bookFolder(0) + "/busy";
    fs::create_directories(busy);
    // The system refuses to remove a folder that something is mounted on, even for root, whom
    // permissions would not stop.
    ASSERT_EQ(::mount("tmpfs", busy.c_str(), "tmpfs", 0, "size=64k"), 0);
    writeFile(busy + "/inside.bundle", "x");
    writeFile(bookFolder(0) + "/a.bundle", "a");
    // Takes the book number, so 1 deletes slot 0.
    shelf->Delete_Book(1);
    app->frames(30);
    // The folder leaves whole, with the mount in it, and what cannot go stays in the trash.
    std::string moved = BookFolder::trashPath(engine(), 0) + "/busy";
    EXPECT_TRUE(fs::exists(moved)) << "a mount point stays";
    EXPECT_FALSE(fs::exists(bookFolder(0)));
    EXPECT_FALSE(fs::exists(BookFolder::trashPath(engine(), 0) + "/a.bundle"));
    // Both places are tried, since the mount is under the first path if the folder was moved and
    // under the second if not. It has to be released before the data folder can be cleaned up.
    umount2(moved.c_str(), MNT_DETACH);
    umount2(busy.c_str(), MNT_DETACH);
    // The files that stayed behind do not count: flag and version are cleared as after a full
    // delete.
    EXPECT_EQ(engine().prefs().getString("bookDownLoad"), "[0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(engine().prefs().getString("bookVersion"), "[0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(shelf->itemBookState_ControllerList[0]->GetBookState(), BookItemState::DeleteComplete);
    EXPECT_FALSE(shelf->dupge()->activeSelf());
    EXPECT_TRUE(shelf->IsSwipe());
    // The leftover is reported in the log, not in a dialog, so the trace is searched for the text.
    bool said = false;
    for (auto& e : app->traced("log")) said = said || e.dump().find("some files stay") != std::string::npos;
    EXPECT_TRUE(said);
}

namespace {
// A folder that cannot be written while this lives: a read-only mount of its own where the
// test runs as root (permissions do not hold root back), its permissions elsewhere. What it
// held is what `fill` writes.
class ReadOnlyFolder {
public:
    // As root the mount comes first, then the filling, then the switch to read-only: files written
    // before the mount would be hidden beneath it, and after the switch nothing can be written.
    ReadOnlyFolder(const std::string& path, const std::function<void()>& fill) : path_(path) {
        fs::create_directories(path);
        if (geteuid() == 0) {
            mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") == 0;
            fill();
            if (mounted_) mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k") == 0;
        } else {
            fill();
            // Read and execute still allow listing and entering. Without write, no entry directly
            // inside can be made, renamed or removed; folders further down keep their own
            // permissions.
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
        }
    }
    // Gives the folder back, so that the test's data can be removed afterwards. The detaching
    // unmount works even while a file in there is still open.
    ~ReadOnlyFolder() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        else fs::permissions(path_, fs::perms::owner_all);
    }
    // For root only a successful mount counts, since the permissions would not hold.
    bool readOnly() const { return mounted_ || geteuid() != 0; }

private:
    std::string path_;
    bool mounted_ = false;
};
}  // namespace

// The counterpart to the test with the mount point: there the folder could be moved away, here not
// even that works, so files, lists and states must be as before.
TEST_F(ShelfTest, ADeleteThatCannotRemoveTheBookSaysSoAndLeavesItDownloaded) {
    open();
    auto& m = app->manager();
    m.bookUseList = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m.bookDownLoadList = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m.bookVersionList = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m.SaveList_PP("bookDownLoad", m.bookDownLoadList);
    m.SaveList_PP("bookVersion", m.bookVersionList);
    const std::map<std::string, std::string> pack{{"AssetBundleInfo.txt", "[VerSion]\nVer = 4\n[AssetBundleInfo]\nBundle0 = a.bundle\n"},
                                                  {"a.bundle", "a"}};
    // The parent of the book folder is locked, because moving or removing the book changes an
    // entry of its parent. The object is local to the test and so is released before the fixture
    // and its data folder go.
    ReadOnlyFolder data(fs::path(bookFolder(0)).parent_path().string(), [&] {
        for (const auto& [name, text] : pack) writeFile(bookFolder(0) + "/" + name, text);
    });
    ASSERT_TRUE(data.readOnly()) << "no read-only folder could be made here";
    ASSERT_TRUE(play("tap TrashBtn\nwait 3\ntap Item_0/Book_Front/X_Button\nuntil dialog timeout 5\n"));
    EXPECT_EQ(dialogMessage(), "콘텐츠를 삭제하지 못하였습니다.\n저장 공간을 확인하여 주십시요.");
    ASSERT_TRUE(play("dialog press \"확인\"\nwait 30\n"));
    // Names and contents are compared as a whole, so a file that is missing, changed or added
    // fails the test.
    EXPECT_EQ(testing_support::folderFiles(bookFolder(0)), pack) << "nothing of the book went";
    EXPECT_EQ(m.bookDownLoadList[0], 1);
    EXPECT_EQ(engine().prefs().getString("bookDownLoad"), "[1,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(engine().prefs().getString("bookVersion"), "[4,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(shelf->itemBookState_ControllerList[0]->GetBookState(), BookItemState::Delete) << "still to be deleted";
    // The delete button has to work again, so that the user can free some space and try once more.
    EXPECT_TRUE(engine().find("Item_0/Book_Front/X_Button")->getComponent<engine::Button>()->interactable);
    EXPECT_FALSE(shelf->dupge()->activeSelf());
    EXPECT_TRUE(shelf->IsSwipe());
    ASSERT_TRUE(play("tap TrashBtnOff\nwait 3\n"));
    // Out of delete mode the book appears as downloaded, as it did before.
    EXPECT_EQ(shelf->itemBookState_ControllerList[0]->GetBookState(), BookItemState::DownLoad);
}

namespace {
// Packs under /slow/ whose files never end: a byte a tenth of a second until the server
// goes, and the info file as well while `trickleInfo` holds (else a pack of one file).
// Whatever the outcome, the answers end before the server does.
class EndlessPacks {
public:
    EndlessPacks() {
        // The pattern takes the file name without a query. The name is noted before the answer
        // begins, so asked.size() counts requests that have started, not ones that have ended.
        packs.server.Get(R"(/slow/([^?]*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name = req.matches[1];
            asked.add(name);
            // Read anew for each request, so a test can switch between the two stages while the
            // server is running.
            if (name == "AssetBundleInfo.txt" && !trickleInfo)
                return res.set_content("[VerSion]\nVer = 2\n[AssetBundleInfo]\nBundle0 = slow.bundle\n", "text/plain");
            // The server calls this again and again for the next piece; returning false ends the
            // answer.
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return !released && sink.write("x", 1);
            });
        });
        packs.start();
    }
    ~EndlessPacks() { released = true; }
    std::string url() { return packs.url("/slow/"); }

    // Atomic because the test thread writes it while a server thread reads it.
    std::atomic<bool> trickleInfo{false};
    testing_support::RequestLog asked;

private:
    std::atomic<bool> released{false};
    // Declared last and therefore destroyed first, while the flags and the log that its handlers
    // use still exist.
    testing_support::TestHttpServer packs;
};
}  // namespace

TEST_F(ShelfTest, ATapOnTheCoverDuringADownloadOffersToEndItAndGivesTheBookBack) {
    EndlessPacks slow;
    auto& trickleInfo = slow.trickleInfo;
    auto& asked = slow.asked;
    open(online());
    auto& m = app->manager();
    // Sends the requests for book 1 to the slow server. With an empty sub path the file names
    // follow directly after /slow/.
    m.m_WebFileAddressArray[0] = slow.url();
    m.subPath[0] = "";
    const std::string oldInfo = "[VerSion]\nVer = 1\n[AssetBundleInfo]\nBundle0 = a.bundle\n";
    // The request is ended at two points, while the info file is still coming and while the first
    // bundle is.
    for (bool duringTheInfoFile : {true, false}) {
        const char* what = duringTheInfoFile ? "while the info file comes" : "while a file comes";
        trickleInfo = duringTheInfoFile;
        asked.clear();
        // Version 1 is in place and the server's info file says 2, so the camera button has an
        // update to fetch.
        m.bookDownLoadList[0] = m.bookVersionList[0] = 1;
        writeFile(bookFolder(0) + "/AssetBundleInfo.txt", oldInfo);
        writeFile(bookFolder(0) + "/a.bundle", "old");
        // The lists and files were changed behind the item's back, so its state is set to match
        // them.
        shelf->itemBookState_ControllerList[0]->SetBookState(BookItemState::DownLoad);
        // The book's camera button: its pack brought up to date, then the camera.
        ASSERT_TRUE(play("tap Item_0/Book_Front/Camera_Btn\n")) << what;
        // One request means the info file is on its way; two mean that it has arrived and
        // slow.bundle has begun.
        ASSERT_TRUE(app->runUntil([&] { return asked.size() == (duringTheInfoFile ? 1u : 2u); }, 3000, what));
        ASSERT_TRUE(play("tap Canvas/Dupge\nuntil dialog timeout 5\n")) << what;
        EXPECT_EQ(dialogMessage(), "다운로드 완료 시 까지\n기다려 주기 바랍니다.") << what;
        ASSERT_TRUE(play("dialog press \"취소\"\nwait 3\n")) << what;
        EXPECT_EQ(shelf->itemBookState_ControllerList[0]->GetBookState(), BookItemState::DownLoad) << what;
        EXPECT_FALSE(shelf->dupge()->activeSelf()) << what;
        EXPECT_TRUE(shelf->IsSwipe()) << what;
        EXPECT_FALSE(shelf->IsDownLoading()) << what;
        EXPECT_EQ(engine().web().pendingCount(), 0u) << what << ": the transfer ended with the request";
        // An update that is called off must not cost the book it was meant to replace: the old
        // bundle, its version and its flag are all still there.
        EXPECT_EQ(testing_support::fileText(bookFolder(0) + "/a.bundle"), "old") << what;
        EXPECT_EQ(m.bookVersionList[0], 1) << what;
        EXPECT_EQ(m.bookDownLoadList[0], 1) << what;
        EXPECT_EQ(engine().scenes().activeSceneName(), "qel_Main") << what << ": the camera does not open";
    }
    // With the cover's "확인" the download goes on.
    trickleInfo = true;
    asked.clear();
    ASSERT_TRUE(play("tap Item_0/Book_Front/Camera_Btn\n"));
    ASSERT_TRUE(app->runUntil([&] { return !asked.empty(); }));
    ASSERT_TRUE(play("tap Canvas/Dupge\nuntil dialog timeout 5\ndialog press \"확인\"\nwait 3\n"));
    // The download is still running when the test ends; the helper's destructor then brings the
    // answer to its end.
    EXPECT_TRUE(shelf->IsDownLoading());
    EXPECT_TRUE(shelf->dupge()->activeSelf());
}

// A first download ended from the cover's question leaves nothing of the book in the data
// folder, whether it ends while the info file comes or while a file does; the book is offered
// for download again.
TEST_F(ShelfTest, AFirstDownloadCancelledLeavesNoBookFolderBehind) {
    EndlessPacks slow;
    auto& trickleInfo = slow.trickleInfo;
    auto& asked = slow.asked;
    open(online());
    auto& m = app->manager();
    m.m_WebFileAddressArray[0] = slow.url();
    m.subPath[0] = "";
    auto* book = shelf->itemBookState_ControllerList[0];
    for (bool duringTheInfoFile : {true, false}) {
        const char* what = duringTheInfoFile ? "while the info file comes" : "while a file comes";
        trickleInfo = duringTheInfoFile;
        asked.clear();
        // On the second pass this also confirms that the first cancelled download left nothing.
        ASSERT_FALSE(fs::exists(bookFolder(0))) << what << ": never downloaded";
        ASSERT_TRUE(play("tap Item_0/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\n")) << what;
        ASSERT_TRUE(app->runUntil([&] { return asked.size() == (duringTheInfoFile ? 1u : 2u); }, 3000, what));
        // The folder exists while the request runs. Seeing it here gives the later check for its
        // absence a meaning.
        EXPECT_TRUE(fs::is_directory(bookFolder(0))) << what << ": the request made the book's folder";
        ASSERT_TRUE(play("tap Canvas/Dupge\nuntil dialog timeout 5\ndialog press \"취소\"\nwait 3\n")) << what;
        EXPECT_FALSE(shelf->IsDownLoading()) << what;
        EXPECT_FALSE(fs::exists(bookFolder(0))) << what << ": no folder is left";
        EXPECT_FALSE(fs::exists(BookFolder::stagingPath(engine(), 0))) << what << ": nothing arrived that a next request could use";
        EXPECT_EQ(book->GetBookState(), BookItemState::NoDownLoad) << what;
        EXPECT_FALSE(book->DownLoadBar()->gameObject().activeSelf()) << what;
        EXPECT_EQ(m.bookDownLoadList[0], 0) << what;
    }
}

TEST_F(ShelfTest, TheSampleOnAndroidReplacesAReadOnlyPictureInTheAlbumAndIsAnnounced) {
    open();
    std::string album = app->rig().dataDir() + "/sdcard/DCIM/Camera/Nura과학 생명과학/";
    EXPECT_TRUE(fs::is_directory(album)) << "made when the shelf starts";
    // The empty album is replaced by one that already holds a picture of the same name, so that
    // saving has something to overwrite.
    fs::remove_all(album);
    writeFile(album + "SampleImage.png", "old");
    fs::permissions(album + "SampleImage.png", fs::perms::owner_read);
    ASSERT_TRUE(play("tap SaveBtn\nuntil dialog timeout 5\n"));
    EXPECT_EQ(dialogMessage(), "이미지가 저장되었습니다.");
    // The old file held plain text, so a picture that loads with the size of 800 by 600 proves the
    // replacement.
    auto saved = engine::Picture::load(album + "SampleImage.png");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 800);
    EXPECT_EQ(saved->height, 600);
    EXPECT_FALSE(fs::exists(engine().dataFolder().persistentDataPath() + "/SampleImage.png")) << "moved, not copied";
    auto scans = app->traced("media_scan");
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0]["path"], album + "SampleImage.png");

    // A missing album is made again; a second press while saving is refused.
    ASSERT_TRUE(play("dialog press \"확인\"\n"));
    fs::remove_all(app->rig().dataDir() + "/sdcard/DCIM");
    shelf->BtnSaveSampleImageToGallery();
    // Called without a frame in between, so the first save cannot have finished.
    shelf->BtnSaveSampleImageToGallery();
    app->runUntil([&] { return engine().dialogs().anyShowing(); }, 100, "the saved message");
    // Gives a second message time to appear, should the second press have been accepted after all.
    app->frames(10);
    EXPECT_EQ(engine().dialogs().showingCount(), 1u);
    EXPECT_TRUE(fs::exists(album + "SampleImage.png"));
    // One scan for the save above and one for this pair of presses.
    EXPECT_EQ(app->traced("media_scan").size(), 2u);
}

// The folder's name merely begins with Android, so it does not mark a device's storage. The save
// must report a failure, and no album may appear next to the data folder.
TEST_F(ShelfTest, OnADataFolderWithoutItsOwnSharedStorageNothingIsWrittenOutside) {
    testing_support::TempDir root;
    std::string dataDir = root.path() + "/Android-games/nura";
    fs::create_directories(dataDir);
    open(inFolder(dataDir));
    ASSERT_TRUE(play("tap SaveBtn\nuntil dialog timeout 5\n"));
    EXPECT_EQ(dialogMessage(), "이미지가 정상적으로 저장되지 않았습니다.");
    EXPECT_FALSE(fs::exists(root.path() + "/DCIM"));
}

TEST_F(ShelfTest, TheSampleInTheEditorIsAFileInTheDataFolder) {
    open(on(engine::PlatformKind::Editor));
    std::string target = engine().dataFolder().persistentDataPath() + "/SampleImage.png";
    // Text that does not load as a picture, so a successful load at the end shows that the file
    // was replaced.
    writeFile(target, "old");
    ASSERT_TRUE(play("tap SaveBtn\nuntil dialog timeout 5\n"));
    EXPECT_EQ(dialogMessage(), "이미지가 저장되었습니다.");
    EXPECT_TRUE(engine::Picture::load(target));
}

TEST_F(ShelfTest, TheSampleOnIosGoesToTheGalleryAndItsAnswerJudgesIt) {
    open(on(engine::PlatformKind::IPhone));
    // The cast relies on the rig using the folder gallery as its service; it gives access to the
    // folder and to the permission, which the test changes further down.
    auto& gallery = static_cast<engine::FolderGallery&>(engine().get<engine::Gallery>());
    ASSERT_TRUE(play("tap SaveBtn\nuntil dialog timeout 5\n"));
    EXPECT_EQ(dialogMessage(), "이미지가 저장되었습니다.");
    EXPECT_TRUE(engine::Picture::load(gallery.folder() + "/Nura과학 생명과학/SampleImage.png"));
    // One request for permission came when the shelf started, one with the save.
    EXPECT_GE(app->traced("gallery_permission").size(), 2u) << "asked when the shelf started";

    ASSERT_TRUE(play("dialog press \"확인\"\n"));
    // Taken away after a successful save: the next one has to go by the gallery's present answer,
    // not by the earlier one.
    gallery.setPermission(engine::GalleryPermission::Denied);
    ASSERT_TRUE(play("tap SaveBtn\nuntil dialog timeout 5\n"));
    EXPECT_EQ(dialogMessage(), "이미지가 정상적으로 저장되지 않았습니다.");
}

// The finger is down before swipes are switched off and travels 300 pixels afterwards, far more
// than a swipe needs. Neither the move nor the release may lift the lock or turn the page.
TEST_F(ShelfTest, AHoldNeverSwitchesSwipesBackOnThatTheShelfSwitchedOff) {
    open();
    auto& input = engine().input();
    input.queuePointer(engine::PointerAction::Down, {500, 600});
    app->frames(2);
    shelf->SetIsSwipe(false);  // a request begins while the finger is down
    input.queuePointer(engine::PointerAction::Move, {200, 600});
    app->frames(3);
    EXPECT_FALSE(shelf->IsSwipe());
    input.queuePointer(engine::PointerAction::Up, {200, 600});
    app->frames(30);
    EXPECT_FALSE(shelf->IsSwipe());
    EXPECT_EQ(shelf->currentPageNum, 0);
}

// The shelf scene on a bare engine. Without the app manager there are no lists of books, so the
// items have no state to take on, while paging and popups still have to work.
TEST(ShelfWithoutTheAppManager, OpensWithItsItemsUntouchedAndTakesSwipes) {
    testing_support::EngineRig rig;
    // The bare rig has the clips loaded by hand before the scene is built.
    rig.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
    rig.loadScene("qel_Main", buildShelfScene);
    rig.frames(30);
    auto* shelf = rig.engine().findComponent<qel_Main_ObjectManager>();
    ASSERT_NE(shelf, nullptr);
    EXPECT_TRUE(shelf->itemStateList.empty());
    ASSERT_EQ(shelf->itemBookState_ControllerList.size(), 10u);
    for (auto* item : shelf->itemBookState_ControllerList) EXPECT_FALSE(item->currentBookState) << "no state from an empty list";
    EXPECT_FALSE(shelf->dupge()->activeSelf());
    EXPECT_TRUE(shelf->IsSwipe());
    EXPECT_FALSE(shelf->ar_Popup->activeSelf()) << "hidden without the app manager";
    EXPECT_TRUE(shelf->firstHelpPopup->activeSelf());
    // Swipes are allowed, so the open help is what stops this one; the same call after closing it
    // turns the page.
    shelf->SwipeControll(SwipeState::Left);
    rig.frames(30);
    EXPECT_EQ(shelf->currentPageNum, 0) << "not behind the first-run help";
    shelf->FirstHelpPopupClose();
    shelf->SwipeControll(SwipeState::Left);
    rig.frames(30);
    EXPECT_EQ(shelf->currentPageNum, 1);
    shelf->Delete_Book(1);  // nothing to delete without the catalogue
    EXPECT_EQ(shelf->itemBookState_ControllerList[0]->currentBookState, std::nullopt);
}

TEST(FingerSwipeControll, ReportsTheLargerDirectionOnlyWhenAllowed) {
    testing_support::EngineRig rig;
    rig.loadScene("Fingers", [](engine::Scene&) {});
    auto& holder = rig.engine().createObject("Shelf");
    // The detector is handed the label but no shelf; the test shelf, which records the swipes,
    // carries the tag instead.
    holder.setTag("ObjectManager");
    auto& testShelf = holder.addComponent<testing_support::TestShelf>();
    auto& detector = rig.engine().createObject("Detector").addComponent<FingerSwipe_Controll>();
    auto& label = rig.engine().createObject("Label").addComponent<engine::Text>();
    detector.InfoText = &label;
    // One frame lets the components start before they are used.
    rig.frames(1);
    struct Case {
        engine::Vec2 delta;
        std::vector<SwipeState> swipes;
        const char* text;
    };
    // The order of the rows matters: the last two report nothing, so the label still shows the
    // text of the row before them.
    const Case cases[] = {
        {{-120, 30}, {SwipeState::Left}, "You swiped left!"},
        {{120, -30}, {SwipeState::Right}, "You swiped right!"},
        {{20, -200}, {SwipeState::Down}, "You swiped down!"},
        {{-20, 200}, {SwipeState::Up}, "You swiped up!"},
        {{0, 0}, {}, "You swiped up!"},      // passes no test: the last text stays
        {{100, 100}, {}, "You swiped up!"},  // |x| = |y|
    };
    engine::Finger finger;
    finger.startScreenPosition = {300, 300};
    detector.SetIsSwipe(false);
    // 120 pixels to the left would count as a swipe if it were allowed, as the first row shows, so
    // the silence comes from the switch.
    finger.screenPosition = finger.startScreenPosition + engine::Vec2{-120, 0};
    detector.OnFingerSwipe(finger);
    EXPECT_TRUE(testShelf.swipes.empty()) << "not allowed";
    detector.SetIsSwipe(true);
    for (const auto& c : cases) {
        // Emptied for each row, so the list holds just what the one call below reports.
        testShelf.swipes.clear();
        finger.screenPosition = finger.startScreenPosition + c.delta;
        detector.OnFingerSwipe(finger);
        EXPECT_EQ(testShelf.swipes, c.swipes) << c.delta.x << "," << c.delta.y;
        EXPECT_EQ(label.text, c.text);
    }

    // Through the gesture layer: a quick drag is heard, and not after the detector is off.
    testShelf.swipes.clear();
    auto& input = rig.engine().input();
    // 200 pixels to the left within three frames, sent as pointer input, so the gesture layer has
    // to recognise the swipe and call the detector itself.
    auto flick = [&] {
        input.queuePointer(engine::PointerAction::Down, {500, 600});
        rig.frames(1);
        input.queuePointer(engine::PointerAction::Move, {300, 600});
        rig.frames(1);
        input.queuePointer(engine::PointerAction::Up, {300, 600});
        rig.frames(1);
    };
    flick();
    EXPECT_EQ(testShelf.swipes, (std::vector<SwipeState>{SwipeState::Left}));
    // The list is not emptied before the second flick: it still holds the one swipe from the
    // first, so a disabled detector has added nothing.
    detector.setEnabled(false);
    flick();
    EXPECT_EQ(testShelf.swipes.size(), 1u);
}
