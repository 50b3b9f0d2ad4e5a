// A downloaded book's interactive content opened from the real shelf, in the real container
// scene with the demo content and its characters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/DataManager.h"
#include "app/viewers/BookTemplate_Manager.h"
#include "engine/core/GameObject.h"
#include "engine/world/Animator.h"
#include "engine/core/Log.h"
#include "engine/headless/SimulatedScreen.h"
#include "engine/sdl/SdlDisplay.h"
#include "vision/VideoCaptureAPI.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/UsedDevice.h"

namespace {

using testing_support::ScreenPicture;
using testing_support::UsedShelf;

// Pictures of what the app draws, off-screen, each of the frame after it is asked for.
class Pictures {
public:
    explicit Pictures(testing_support::AppRig& app) : app_(app) {
        auto& e = app.engine();
        display_ =
            engine::SdlDisplay::openOffscreen(e.screen().width(), e.screen().height(), e.log(), std::string(NURA_ASSETS_DIR) + "/sprites");
        EXPECT_NE(display_, nullptr);
        if (display_) e.addFrameHook(engine::FramePhase::Drawing, [this, &e] { display_->draw(e); });
    }
    std::string take(const std::string& name) {
        std::string path = dir_.path() + "/" + name + ".png";
        display_->requestScreenshot(path);
        app_.frames(1);
        EXPECT_EQ(display_->screenshotResult(), std::optional<bool>(true)) << name;
        return path;
    }

private:
    testing_support::AppRig& app_;
    testing_support::TempDir dir_;
    std::unique_ptr<engine::SdlDisplay> display_;
};

bool contentLoaded(testing_support::AppRig& app, const std::string& name) {
    for (const auto& e : app.traced("content_load"))
        if (e["name"] == name && e["state"] == "loaded") return true;
    return false;
}

engine::GameObject* findUnder(engine::GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (auto* child : root.children())
        if (auto* found = findUnder(*child, name)) return found;
    return nullptr;
}

// A character of the content as the child sees it: which hat it wears and which way it faces.
struct Character {
    engine::Animator* animator = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* hatA = nullptr;
    engine::GameObject* hatB = nullptr;

    explicit Character(engine::GameObject& object)
        : animator(object.getComponentInChildren<engine::Animator>()),
          root(findUnder(object, "Root")),
          hatA(findUnder(object, "HatA")),
          hatB(findUnder(object, "HatB")) {}
    bool whole() const { return animator && root && hatA && hatB; }
    const std::string& state() const { return animator->currentState(); }
    // Neither telling its story nor changing.
    bool settled() const { return state().rfind("change", 0) != 0 && state().rfind("scenario", 0) != 0; }
    // "first", "second" or "none" (both hats shrunk, as in the middle of a change).
    std::string hat() const {
        bool a = hatA->transform().localScale().x > 0.99f, b = hatB->transform().localScale().x > 0.99f;
        return a && !b ? "first" : b && !a ? "second" : "none";
    }
    bool facesFront() const { return std::abs(root->transform().localRotation().w) > 0.999f; }
};

// A landscape window's screen: it keeps its shape whatever orientation the app asks for.
void landscapeWindow(engine::EngineSetup& setup) {
    auto screen = std::make_unique<engine::SimulatedScreen>(1280, 720);
    screen->keepShape();
    setup.screen = std::move(screen);
}

}  // namespace

TEST(ContentScreen, TheBandsBesideALandscapeViewTakeTheContentsSkyNotWhatTheShelfLeftThere) {
    UsedShelf used({1}, {1}, landscapeWindow);
    auto& app = used.app;
    Pictures pictures(app);
    pictures.take("shelf");
    ASSERT_TRUE(app.play("tap Page_0/Item_0/Book_Front/Camera_Btn/Content_Btn\n"));
    ASSERT_TRUE(app.runUntil([&] { return contentLoaded(app, "qel_sub1_book01"); }, 3000, "the content"));
    app.frames(30);
    ScreenPicture content(pictures.take("content"));

    ASSERT_TRUE(content.loaded());
    ASSERT_EQ(content.width(), 1280);
    ASSERT_EQ(content.height(), 720);
    // The upright 9:16 view is 405 pixels wide in the middle; the bands are the rest, under
    // the buttons in the screen's corners and the caption at its right (rows counted from
    // the bottom).
    const SDL_Color sky{237, 242, 255, 255};
    EXPECT_EQ(content.differing(0, 0, 430, 520, sky), 0) << "the left band";
    EXPECT_EQ(content.differing(850, 0, 260, 220, sky), 0) << "the right band";
    EXPECT_GT(content.differing(440, 0, 400, 720, sky), 400 * 720 / 10) << "the view itself shows the content";
}

// The camera that the content's back button opens knows the pages of the content's book,
// whether or not an earlier camera entry had left a book's set-up behind.
TEST(ContentScreen, BackFromABooksContentTheCameraRecognisesThatBooksPages) {
    struct Case {
        const char* what;
        const char* leftBehind;  // the tracking set-up before the content was opened
    };
    for (const Case& c : {Case{"without a set-up", ""}, Case{"after book 3's camera", "AR_Object_03"}}) {
        std::string why;
        ASSERT_TRUE(
            vision::VideoCaptureAPI::instance()->choose("file:" + std::string(NURA_BUILD_DIR) + "/demo/pages/qel_031_02_2D.png", why))
            << why;
        {
            UsedShelf used({1, 3}, {1, 3});
            auto& app = used.app;
            DataManager::currentTracker = c.leftBehind;
            ASSERT_TRUE(app.play("tap Page_0/Item_0/Book_Front/Camera_Btn/Content_Btn\n")) << c.what;
            ASSERT_TRUE(app.runUntil([&] { return contentLoaded(app, "qel_sub1_book01"); }, 3000, "the content")) << c.what;
            ASSERT_TRUE(app.play("wait 0.5s\ntap BackBtn\nuntil scene qel_AR timeout 20\n")) << c.what;
            EXPECT_EQ(DataManager::currentTracker, "AR_Object_01") << c.what;
            ASSERT_TRUE(app.runUntil([&] { return !app.traced("page_found").empty(); }, 600, "a page")) << c.what;
            EXPECT_EQ(app.traced("page_found").front()["tracker"], "qel_031_02_2D") << c.what;
            EXPECT_FALSE(app.engine().log().contains("no tracking set-up")) << c.what;
        }
        vision::VideoCaptureAPI::instance()->pvCamera_delete();
        vision::VideoCaptureAPI::instance()->choose("", why);
    }
}

// A tap on Nuri changes her hat whatever she is doing: telling her story, idling in any of
// her idles, or in the middle of a change; and an idle that the loop asks for during a
// change waits for it. Each time she ends facing the child, with one hat on, the state of
// her animator being of that hat's set.
TEST(ContentScreen, ATapOnACharacterChangesItsHatDuringEveryOtherClip) {
    UsedShelf used({1}, {1});
    auto& app = used.app;
    ASSERT_TRUE(app.play("tap Page_0/Item_0/Book_Front/Camera_Btn/Content_Btn\n"));
    ASSERT_TRUE(app.runUntil([&] { return contentLoaded(app, "qel_sub1_book01"); }, 3000, "the content"));
    auto* manager = BookTemplate_Manager::find(app.engine());
    ASSERT_NE(manager, nullptr);
    auto* nuriObject = app.engine().find("qel_sub1_book01/Nuri");
    ASSERT_NE(nuriObject, nullptr);
    Character nuri(*nuriObject);
    ASSERT_TRUE(nuri.whole());
    ASSERT_TRUE(app.runUntil([&] { return manager->isReadyToClick; }, 600, "taps to be taken"));
    ASSERT_EQ(nuri.state(), "scenario") << "her story goes on while taps are taken";
    // Nuri stands in the upper left, mirrored by Byeori in the upper right.
    const std::string tapNuri = "drag 120,266 120,266 1\n";

    struct Case {
        const char* during;
        const char* bring;      // the idle that Nuri is brought into before the tap
        const char* meanwhile;  // while the change the tap starts runs: an idle asked for, or a tap
        const char* hat;
        const char* suffix;  // of the state's set
    };
    const Case cases[] = {
        {"the story", "", "", "second", "_b"},
        {"the idle", "", "", "first", ""},
        {"the wave", "idle_01", "", "second", "_b"},
        {"the hop", "idle_02", "", "first", ""},
        {"the look round", "idle_03", "", "second", "_b"},
        {"a change, with an idle asked for", "", "idle_02", "first", ""},
        {"a change, tapped again (two changes)", "", "tap", "first", ""},
    };
    bool sparkled = false;
    auto* sparkles = manager->effectAnimator.get();
    ASSERT_NE(sparkles, nullptr);
    for (const auto& c : cases) {
        std::string bring = c.bring, meanwhile = c.meanwhile;
        if (!bring.empty()) {
            std::string suffix = nuri.state().ends_with("_b") ? "_b" : "";
            nuri.animator->SetTrigger(bring);
            app.frames(2);
            ASSERT_EQ(nuri.state(), bring + suffix) << c.during;
        }
        ASSERT_TRUE(app.play(tapNuri)) << c.during;
        if (!meanwhile.empty()) {
            ASSERT_TRUE(app.runUntil([&] { return nuri.state().rfind("change", 0) == 0; }, 10, "the change")) << c.during;
            app.frames(30);
            if (meanwhile == "tap") {
                ASSERT_TRUE(app.play(tapNuri)) << c.during;
            } else {
                nuri.animator->SetTrigger(meanwhile);
            }
        }
        ASSERT_TRUE(app.runUntil(
            [&] {
                sparkled = sparkled || sparkles->currentState() == "eff";
                return nuri.settled();
            },
            1200, "the change to end"))
            << c.during;
        EXPECT_EQ(nuri.hat(), c.hat) << c.during;
        EXPECT_TRUE(nuri.facesFront()) << c.during;
        EXPECT_TRUE(nuri.state().ends_with("_b") == (std::string(c.suffix) == "_b")) << c.during << ": " << nuri.state();
        if (std::string(c.during) == "the story") {
            EXPECT_TRUE(sparkled) << "the story ran to its end, sparkles and all";
        }
    }
}

// The sparkles at the end of Nuri's story in book 2, whose story outlasts the first turn of
// her idle loop: a picture at the burst's moment shows them around the model.
TEST(ContentScreen, TheSparklesShowAtTheEndOfTheStory) {
    UsedShelf used({2}, {2});
    auto& app = used.app;
    Pictures pictures(app);
    ASSERT_TRUE(app.play("tap Page_0/Item_1/Book_Front/Camera_Btn/Content_Btn\n"));
    ASSERT_TRUE(app.runUntil([&] { return contentLoaded(app, "qel_sub1_book02"); }, 3000, "the content"));
    auto* nuri = app.engine().find("qel_sub1_book02/Nuri")->getComponentInChildren<engine::Animator>();
    ASSERT_TRUE(app.runUntil([&] { return nuri->currentState() == "scenario"; }, 10, "the story"));
    const auto* story = nuri->controller->state("scenario");
    ASSERT_NE(story, nullptr);
    ASSERT_EQ(story->events.size(), 1u);
    const float burst = story->events[0].time;
    ASSERT_GT(burst, 5.0f) << "after the idle loop's first turn (two seconds, then three)";
    // At 60 frames a second: a picture a second before the burst and one 0.3 s into it.
    app.frames(static_cast<int>((burst - 1) * 60));
    ScreenPicture before(pictures.take("before"));
    app.frames(78);
    ScreenPicture during(pictures.take("during"));
    ASSERT_TRUE(before.loaded() && during.loaded());
    // Around the model in the middle of the screen, below the characters.
    int changed = 0;
    for (int y = 450; y < 900; y += 3)
        for (int x = 150; x < 570; x += 3) changed += !ScreenPicture::near(before.at(x, y), during.at(x, y), 60);
    EXPECT_GT(changed, 200) << "sample points changed by the sparkles";
}
