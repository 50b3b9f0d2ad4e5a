/*
 * Checks how a book item turns its state into visible parts, how its presses reach the shelf, the
 * question dialog or the pack manager, and how it reads slots and colours from text. The fixture
 * builds the item's object tree by hand beside a shelf double that records deletions. Tests set a
 * state or call a press method directly and then run frames, because touch sounds, animations and
 * questions take time. Presses act only if the item's and the page's names give a slot, so these
 * names matter as much as the parts.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/shelf/BookState_Controller.h"
#include "app/ui/EffectYoYo_Camera.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DialogService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"
#include "tests/support/AppRig.h"
#include "tests/support/ShelfDoubles.h"

namespace {

// The shelf screen with a shelf double and one book item built as the shelf layout does.
class BookItemTest : public ::testing::Test {
protected:
    // Android is the default because a download press asks its question there; the derived fixture
    // below passes Editor to go without it.
    explicit BookItemTest(engine::PlatformKind platform = engine::PlatformKind::Android) : shelfApp(platform) {}
    void SetUp() override { build("Item_2", "Page_1"); }
    // May be called again within a test: the shelf double is made once, while item moves on to the
    // newest item and the earlier ones stay in the scene.
    void build(const std::string& itemName, const std::string& pageName) {
        auto& e = engine();
        auto* holder = e.findWithTag("ObjectManager");
        ASSERT_NE(holder, nullptr);
        if (!shelf) {
            shelf = &holder->addComponent<testing_support::TestShelf>();
            shelf->cover = &e.createObject("ShelfCover");
            shelf->cover->setActive(false);
        }
        auto& page = e.createObject(pageName);
        auto& itemObject = e.createObject(itemName, &page);
        auto& front = e.createObject("Book_Front", &itemObject);
        // The parts are found by these names under Book_Front, so a renamed part here would no
        // longer be found.
        auto part = [&](const char* name) -> engine::GameObject& { return e.createObject(name, &front); };
        part("DownLoadText").addComponent<engine::Text>();
        part("Book").addComponent<engine::Image>();
        part("Dim").addComponent<engine::Button>();
        part("Lock");
        part("Title").addComponent<engine::Text>();
        part("DownLoadBar").addComponent<engine::ProgressBar>();
        auto& markers = part("Condition");
        // The order gives the marker numbers used in the tests: Put is 0, Look is 1 and Remove is
        // 2.
        for (const char* marker : {"Put", "Look", "Remove"}) e.createObject(marker, &markers);
        part("X_Button").addComponent<engine::Button>();
        part("DownLoad_Button").addComponent<engine::Button>();
        auto& camera = part("Camera_Btn");
        camera.addComponent<engine::Button>();
        camera.addComponent<engine::Image>();
        camera.addComponent<EffectYoYo_Camera>();
        part("Item_Dupge");
        // Added last, so that the parts already exist when the controller looks for them.
        item = &itemObject.addComponent<BookState_Controller>();
        frames(1);
    }
    engine::Engine& engine() { return shelfApp.app.engine(); }
    void frames(int n) { shelfApp.app.frames(n); }
    // The name must be one of the parts built above, since the result is dereferenced without a
    // check.
    engine::GameObject& partOf(const char* name) { return *item->book_Front->findChild(name); }
    bool shown(const char* name) { return partOf(name).activeSelf(); }
    // Tells whether the button takes presses, not whether it is visible; shown answers that.
    bool active(const char* name) { return partOf(name).getComponent<engine::Button>()->interactable; }
    int markerShown() {
        // Gives the index of the single marker shown, -1 for none and 99 for more than one. With
        // markers 0 and 2 on, the value goes from -1 to 0 and then to 99, so two markers can't
        // pass for one.
        int shownMarker = -1;
        for (std::size_t i = 0; i < item->condition.size(); ++i)
            if (item->condition[i]->activeSelf()) shownMarker = shownMarker < 0 ? static_cast<int>(i) : 99;
        return shownMarker;
    }

    testing_support::ShelfApp shelfApp;
    testing_support::TestShelf* shelf = nullptr;
    BookState_Controller* item = nullptr;
};

class BookItemOffTheDevicesTest : public BookItemTest {
protected:
    BookItemOffTheDevicesTest() : BookItemTest(engine::PlatformKind::Editor) {}
};

}  // namespace

TEST_F(BookItemTest, EveryStateLooksAsItsRowSays) {
    struct Row {
        BookItemState state;
        bool lock, dim;
        float bar;
        bool xButton;
        int marker;
        bool download, downloadActive, camera, cameraActive;
    };
    // The rows run in order on one item, so each state must also undo the one before: Disable has
    // to empty the bar that DownLoad filled and hide its camera button. DeleteGuard and
    // DeleteComplete have tests of their own, because the result depends on the state before or
    // changes over time.
    const Row rows[] = {
        {BookItemState::NoDownLoad, false, true, 0, false, 0, true, true, false, false},
        {BookItemState::DownLoad, false, false, 1, false, 1, true, true, true, true},
        {BookItemState::Disable, true, true, 0, false, 0, false, false, false, false},
        {BookItemState::Delete, false, false, 1, true, 2, false, false, false, false},
    };
    for (const auto& r : rows) {
        item->SetBookState(r.state);
        const char* name = bookItemStateName(r.state);
        EXPECT_EQ(item->GetBookState(), r.state);
        EXPECT_EQ(shown("Lock"), r.lock) << name;
        EXPECT_EQ(shown("Dim"), r.dim) << name;
        EXPECT_FLOAT_EQ(item->DownLoadBar()->value(), r.bar) << name;
        EXPECT_EQ(shown("X_Button"), r.xButton) << name;
        EXPECT_EQ(markerShown(), r.marker) << name;
        EXPECT_EQ(shown("DownLoad_Button"), r.download) << name;
        EXPECT_EQ(active("DownLoad_Button"), r.downloadActive) << name;
        EXPECT_EQ(shown("Camera_Btn"), r.camera) << name;
        EXPECT_EQ(active("Camera_Btn"), r.cameraActive) << name;
        EXPECT_FALSE(shown("DownLoadText")) << name;
        EXPECT_FALSE(shown("Item_Dupge")) << name;
        // 160 is hex A0, the green of the colour #00A0E9FF.
        EXPECT_FLOAT_EQ(item->DownLoadBar()->fillColor.g, 160.0f / 255) << name;
    }
    auto traced = shelfApp.app.traced("item_state");
    // At least four, as building the item may add events of its own; the last one must belong to
    // the last row.
    ASSERT_GE(traced.size(), 4u);
    EXPECT_EQ(traced.back()["slot"], 6);
    EXPECT_EQ(traced.back()["state"], "Delete");
}

TEST_F(BookItemTest, DeleteGuardLeavesEverythingButTheMarkerAndTheDownloadButton) {
    item->SetBookState(BookItemState::DownLoad);
    // No row of the table sets 0.4, so finding it again proves that DeleteGuard left the bar
    // alone.
    item->DownLoadBar()->setValue(0.4f);
    item->SetBookState(BookItemState::DeleteGuard);
    EXPECT_FALSE(shown("Lock"));
    EXPECT_FALSE(shown("Dim"));
    EXPECT_FLOAT_EQ(item->DownLoadBar()->value(), 0.4f);
    EXPECT_TRUE(shown("Camera_Btn")) << "left as it was";
    EXPECT_EQ(markerShown(), 2);
    EXPECT_FALSE(shown("DownLoad_Button"));
    EXPECT_FALSE(active("DownLoad_Button"));
}

TEST_F(BookItemTest, DeleteCompleteEmptiesTheBarThenHidesTheButtonsUnlessStopped) {
    // Delete first fills the bar and shows the X button, which gives the animation something to
    // empty and to hide.
    item->SetBookState(BookItemState::Delete);
    item->SetBookState(BookItemState::DeleteComplete);
    EXPECT_TRUE(shown("Dim"));
    // Three frames land inside the animation, and the 20 after them carry it past its end.
    frames(3);
    EXPECT_LT(item->DownLoadBar()->value(), 1.0f);
    EXPECT_TRUE(shown("X_Button")) << "not before its end";
    frames(20);
    EXPECT_FLOAT_EQ(item->DownLoadBar()->value(), 0);
    EXPECT_FALSE(shown("X_Button"));
    EXPECT_FALSE(shown("DownLoad_Button"));
    EXPECT_EQ(markerShown(), 2);

    item->SetBookState(BookItemState::Delete);
    item->SetBookState(BookItemState::DeleteComplete);
    frames(3);
    // A new state in mid-animation must stop it. If the end step still ran, it would hide the
    // download button that DownLoad has just shown, and 30 frames leave it time to do so.
    item->SetBookState(BookItemState::DownLoad);
    frames(30);
    EXPECT_TRUE(shown("DownLoad_Button")) << "the stopped animation's end step never ran";
    EXPECT_TRUE(active("Camera_Btn"));
    EXPECT_FLOAT_EQ(item->DownLoadBar()->value(), 1);
}

TEST_F(BookItemTest, Item2OnPage1IsSlot6AndDeletesBook7AfterTheWholeTouch) {
    // Each page holds four items, so page 1 and item 2 give 1 * 4 + 2 = 6. Books count from 1,
    // which makes slot 6 book 7.
    EXPECT_EQ(item->currentIndex, 6);
    item->SetBookState(BookItemState::Delete);
    item->DeleteBtnClidk();
    // The cover goes up and swiping stops at once, before the deletion itself, so the shelf is
    // held while the touch clip plays.
    EXPECT_TRUE(shelf->cover->activeSelf());
    EXPECT_FALSE(shelf->IsSwipe());
    frames(2);
    EXPECT_TRUE(shelf->deleted.empty()) << "the touch clip has not played yet";
    frames(90);
    EXPECT_EQ(shelf->deleted, (std::vector<int>{7}));
}

TEST_F(BookItemTest, NamesThatGiveNoSlotRefuseEveryAction) {
    // Item_x and Item carry no number, while Item_3 on Page_2 reads well but gives 2 * 4 + 3 = 11,
    // past the last slot 9.
    for (auto [itemName, pageName] : {std::pair{"Item_x", "Page_1"}, {"Item_3", "Page_2"}, {"Item", "Page_0"}}) {
        build(itemName, pageName);
        EXPECT_EQ(item->currentIndex, -1) << itemName << " on " << pageName;
        item->DeleteBtnClidk();
        item->DownLoadBtnClick();
        frames(90);
        EXPECT_TRUE(shelf->deleted.empty());
        // An accepted press turns this button off at once, so finding it active shows that the
        // press was refused.
        EXPECT_TRUE(active("DownLoad_Button")) << "the press did nothing";
        EXPECT_FALSE(engine().dialogs().anyShowing());
    }
    EXPECT_TRUE(engine().log().contains("names no book slot 0 to 9"));
    // The highest slot there is: 2 * 4 + 1 = 9.
    EXPECT_EQ(BookState_Controller::slotFromNames("Item_1", "Page_2"), 9);
}

TEST_F(BookItemTest, CancellingOrDismissingTheQuestionRestoresTheShelf) {
    // Closing the question without a choice must undo as much as 취소 does, so both go through the
    // same checks.
    for (bool dismiss : {false, true}) {
        item->SetBookState(BookItemState::NoDownLoad);
        item->DownLoadBtnClick();
        // The button is off and the shelf counts as downloading before the question appears, which
        // keeps a second press from starting another.
        EXPECT_FALSE(active("DownLoad_Button"));
        EXPECT_TRUE(shelf->IsDownLoading());
        // The question waits for the touch clip, as the deletion does.
        frames(90);
        ASSERT_TRUE(engine().dialogs().anyShowing());
        EXPECT_EQ(engine().dialogs().top()->message(), "5개의 컨텐츠를 다운 받으시겠습니까?");
        if (dismiss) engine().dialogs().dismiss();
        else engine().dialogs().press("취소");
        EXPECT_FALSE(shelf->cover->activeSelf()) << dismiss;
        EXPECT_TRUE(active("DownLoad_Button"));
        // Reads only whether the button takes presses, so it can hold while NoDownLoad keeps the
        // camera button hidden.
        EXPECT_TRUE(active("Camera_Btn"));
        EXPECT_TRUE(shelf->IsSwipe());
        EXPECT_FALSE(shelf->IsDownLoading());
        EXPECT_FALSE(engine().log().contains("no pack manager to ask")) << "nothing was requested";
    }
}

TEST_F(BookItemOffTheDevicesTest, ADownloadPressAsksThePackManagerWithoutAQuestion) {
    item->SetBookState(BookItemState::NoDownLoad);
    // The same press on Android would stop at the question and send nothing until it is answered.
    item->DownLoadBtnClick();
    frames(90);
    EXPECT_FALSE(engine().dialogs().anyShowing());
    EXPECT_TRUE(engine().log().contains("no pack manager to ask")) << "the request went out (no manager in this scene)";
}

TEST_F(BookItemTest, TheDimLayerPlaysItsSoundOnlyWhenNoPageMoves) {
    auto sounds = [&] { return shelfApp.app.traced("sound").size(); };
    // Counted first, because the shelf may have played sounds while it was set up.
    std::size_t before = sounds();
    shelf->moving = true;
    item->DimBtnClick();
    frames(1);
    EXPECT_EQ(sounds(), before);
    shelf->moving = false;
    item->DimBtnClick();
    frames(1);
    EXPECT_EQ(sounds(), before + 1);
}

TEST_F(BookItemTest, InitDelayCallsBackOnceThePartsAreBound) {
    int called = 0;
    // Put back by hand to make a built item look unfinished, so the wait can be watched.
    item->isInit = false;
    item->InitDelay([&] { ++called; });
    frames(3);
    EXPECT_EQ(called, 0) << "waits for the set-up";
    item->isInit = true;
    frames(2);
    // Exactly one: the waiting must end with the call and not repeat it in the next frame.
    EXPECT_EQ(called, 1);
}

TEST_F(BookItemTest, TheCameraButtonBlinksOnlyWhenItShows) {
    item->SetBookState(BookItemState::NoDownLoad);
    item->ActiveBlink();
    auto* blink = partOf("Camera_Btn").getComponent<EffectYoYo_Camera>();
    // 0 means that no blink is running; a started one leaves another number here.
    EXPECT_EQ(blink->boxID, 0u);
    item->SetBookState(BookItemState::DownLoad);
    item->ActiveBlink();
    EXPECT_NE(blink->boxID, 0u);
}

TEST(BookItemColours, HexStringsBecomeColoursAndOthersWhite) {
    struct Case {
        const char* text;
        engine::Color colour;
    };
    // The digits are read in pairs as red, green, blue and alpha: 00, A0, E9, FF become 0, 160,
    // 233 and 255, each divided by 255. A leading #, 0x or both are dropped and small letters are
    // accepted. A wrong length or a letter such as G gives white.
    const Case cases[] = {
        {"#00A0E9FF", {0, 160 / 255.0f, 233 / 255.0f, 1}},
        {"0x11223344", {17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f}},
        {"#0x11223344", {17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f}},
        {"ff000080", {1, 0, 0, 128 / 255.0f}},
        {"#123", engine::Color::white()},
        {"#GG0000FF", engine::Color::white()},
        {"", engine::Color::white()},
    };
    testing_support::QuietLog quiet;
    for (const auto& c : cases) {
        engine::Color got = BookState_Controller::ParseHexColor(c.text, &quiet.log);
        EXPECT_NEAR(got.r, c.colour.r, 1e-6) << c.text;
        EXPECT_NEAR(got.g, c.colour.g, 1e-6) << c.text;
        EXPECT_NEAR(got.b, c.colour.b, 1e-6) << c.text;
        EXPECT_NEAR(got.a, c.colour.a, 1e-6) << c.text;
    }
    // The message quotes the text as it was passed in, with its #, so the bad value can be found.
    EXPECT_TRUE(quiet.log.contains("colour '#123' is not 8 hex digits"));
}
