// The real shelf screen of a used device, tapped as a child taps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shelf/BookState_Controller.h"
#include "engine/core/Log.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/UsedDevice.h"

namespace {

using testing_support::UsedShelf;

// The clips that started playing from the trace's `from`th event on.
std::vector<std::string> soundsSince(testing_support::AppRig& app, std::size_t from) {
    std::vector<std::string> clips;
    auto events = app.trace();
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i]["event"] == "sound") clips.push_back(events[i]["clip"]);
    return clips;
}

}  // namespace

// Every tap on a book's face answers with a sound, whatever the book shows: the touch of a
// button that acts, or the refusal of one that does not; during a download a tap on the
// covered shelf clicks and asks the child to wait.
TEST(ShelfScreen, EveryTapOnABookAnswersWithASoundInEveryState) {
    // Book 1 offered, book 2 offered and downloaded, book 4 not offered.
    UsedShelf used({1, 2, 3}, {2});
    auto& app = used.app;
    auto* shelf = used.shelf();
    ASSERT_NE(shelf, nullptr);
    auto& dialogs = app.engine().dialogs();
    struct Step {
        const char* state;
        std::string before;  // script lines that bring the state
        std::string tap;     // the element whose middle is tapped
        const char* clip;    // the first sound it plays
        const char* answer;  // the button of the dialog the tap brings, if any
    };
    const Step steps[] = {
        {"NoDownLoad", "", "Page_0/Item_0/Book_Front/Book", "BtnSnd", "취소"},
        {"DownLoad, on its marker", "", "Page_0/Item_1/Book_Front/Condition/Look", "BtnSnd", "취소"},
        {"Disable (준비 중)", "", "Page_0/Item_3/Book_Front/Book", "FailEffect", nullptr},
        {"Disable, on its marker", "", "Page_0/Item_3/Book_Front/Condition/Put", "FailEffect", nullptr},
        {"Delete", "tap TrashBtn\nwait 0.5s\n", "Page_0/Item_1/Book_Front/Book", "FailEffect", nullptr},
        {"DeleteGuard of an offered book", "", "Page_0/Item_0/Book_Front/Book", "FailEffect", nullptr},
        {"DeleteGuard of a locked book", "", "Page_0/Item_3/Book_Front/Book", "FailEffect", nullptr},
        {"DeleteComplete", "tap Page_0/Item_1/Book_Front/X_Button\nwait 1s\n", "Page_0/Item_1/Book_Front/Book", "FailEffect", nullptr},
    };
    for (const auto& step : steps) {
        if (!step.before.empty()) {
            ASSERT_TRUE(app.play(step.before)) << step.state;
        }
        std::size_t from = app.trace().size();
        ASSERT_TRUE(app.play("tap " + step.tap + "\nwait 2\n")) << step.state;
        auto clips = soundsSince(app, from);
        ASSERT_FALSE(clips.empty()) << step.state << ": the tap played nothing";
        EXPECT_EQ(clips.front(), step.clip) << step.state;
        if (step.answer) {
            ASSERT_TRUE(app.runUntil([&] { return dialogs.anyShowing(); }, 120, "the question")) << step.state;
            ASSERT_TRUE(dialogs.press(step.answer)) << step.state;
        }
        app.frames(5);
        EXPECT_FALSE(dialogs.anyShowing()) << step.state;
    }

    // Back in normal mode, the shelf held as a running download holds it.
    ASSERT_TRUE(app.play("tap TrashBtnOff\nwait 0.5s\n"));
    shelf->dupge()->setActive(true);
    shelf->SetIsSwipe(false);
    shelf->SetIsDownLoading(true);
    std::size_t from = app.trace().size();
    ASSERT_TRUE(app.play("tap Page_0/Item_0/Book_Front/Book\nwait 2\n"));
    auto clips = soundsSince(app, from);
    ASSERT_FALSE(clips.empty()) << "a tap on the covered shelf played nothing";
    EXPECT_EQ(clips.front(), "BtnSnd");
    ASSERT_TRUE(dialogs.anyShowing()) << "the waiting message";
    EXPECT_EQ(dialogs.top()->title(), "Nura 과학");
    EXPECT_EQ(dialogs.top()->message(), "다운로드 완료 시 까지\n기다려 주기 바랍니다.");
    EXPECT_EQ(dialogs.top()->captions(), std::vector<std::string>{"확인"});
    ASSERT_TRUE(dialogs.press("확인"));
    EXPECT_TRUE(shelf->IsDownLoading()) << "the message changes nothing";
}

// The camera button's pulse after a download fades it out and in three times and leaves it
// as the layout made it: its picture untinted, whole.
TEST(ShelfScreen, TheCameraButtonKeepsItsColourThroughItsPulse) {
    UsedShelf used({1}, {1});
    auto& app = used.app;
    auto* item = used.shelf()->itemBookState_ControllerList[0];
    ASSERT_EQ(item->GetBookState(), BookItemState::DownLoad);
    auto& image = *item->camera_Btn->gameObject().getComponent<engine::Image>();
    const engine::Color orange = image.color;
    ASSERT_EQ(image.sprite, "btn_camera") << "the layout's orange camera picture";
    item->ActiveBlink();
    bool faded = false;
    for (int frame = 0; frame < 150; ++frame) {
        app.frames(1);
        faded = faded || image.color.a < 0.5f;
        EXPECT_FLOAT_EQ(image.color.r, orange.r);
        EXPECT_FLOAT_EQ(image.color.g, orange.g);
        EXPECT_FLOAT_EQ(image.color.b, orange.b);
    }
    EXPECT_TRUE(faded) << "it pulsed";
    EXPECT_FLOAT_EQ(image.color.a, 1);
    auto* word = item->camera_Btn->gameObject().findChild("Content_Btn/Label")->getComponent<engine::Text>();
    EXPECT_FLOAT_EQ(word->color.a, 1) << "the 3D button's word, on it, is whole again";
    EXPECT_EQ(image.sprite, "btn_camera");
}

// Taps on the cover while the shelf opens, before its sounds are in place, are quiet: no
// press fails.
TEST(ShelfScreen, TapsOnTheCoverWhileTheShelfOpensFailNothing) {
    testing_support::FakeService service;
    testing_support::AppRig app(service.address(), testing_support::offline, testing_support::ShelfScreen::Real);
    ASSERT_TRUE(testing_support::prepareUsedDevice(app.engine(), {1}, {}));
    app.start();
    // The title art stays a moment first.
    ASSERT_TRUE(app.runUntilScene("qel_Main", 120));
    auto* cover = app.engine().find("Canvas/Dupge");
    ASSERT_NE(cover, nullptr);
    int taps = 0;
    for (int i = 0; i < 60 && cover->activeInHierarchy(); ++i, ++taps) {
        app.engine().input().queuePointer(engine::PointerAction::Down, {360, 640});
        app.frames(1);
        app.engine().input().queuePointer(engine::PointerAction::Up, {360, 640});
        app.frames(1);
    }
    EXPECT_GT(taps, 0) << "the cover was there to tap";
    EXPECT_FALSE(app.engine().log().contains("a press failed"));
}
