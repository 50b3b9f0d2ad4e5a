#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "app/core/DataManager.h"
#include "app/shelf/BookState_Controller.h"
#include "app/viewers/Ar_Manager.h"
#include "app/viewers/BookTemplate_Manager.h"
#include "app/viewers/VectorAnim_Controll.h"
#include "tests/support/AppProcess.h"
#include "tests/support/DemoRoot.h"
#include "tests/support/LayoutRules.h"
#include "tests/support/UsedDevice.h"
#include "tests/support/VideoScreenApp.h"
#include "engine/world/Camera.h"
#include "engine/platform/DialogService.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayback.h"

using testing_support::DemoService;
using testing_support::RunResult;
using testing_support::ScreenLayout;
using testing_support::TempDir;

namespace {

// The two shapes of screen the screens are made for, a window that keeps its shape.
struct Shape {
    const char* name;
    const char* size;
};
const Shape kShapes[] = {{"portrait", "720x1280"}, {"landscape", "1280x720"}};

std::string screensFolder(const Shape& shape) {
    std::string folder = std::string(NURA_BUILD_DIR) + "/screens/" + shape.name;
    std::filesystem::create_directories(folder);
    return folder;
}

std::string page(const std::string& name) { return std::string(NURA_BUILD_DIR) + "/demo/pages/" + name + ".png"; }

// A stop of a road: its layout traced and its picture written as build/screens/SHAPE/NAME.png.
std::string look(const Shape& shape, const std::string& name) {
    return "trace layout\nscreenshot \"" + screensFolder(shape) + "/" + name + ".png\"\n";
}

// Every layout the run traced, with what breaks the rules.
void expectChildFriendly(const RunResult& run, std::size_t stops, const std::string& road) {
    std::size_t seen = 0;
    for (const auto& e : run.trace) {
        if (e["event"] != "layout") continue;
        ++seen;
        ScreenLayout layout(e);
        auto faults = layout.faults();
        std::string all;
        for (const auto& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << road << ", stop " << seen << ":" << all;
    }
    EXPECT_EQ(seen, stops) << road;
}

// On the shelf, no book's camera and 3D buttons, nor its download count, cover its title.
void expectTitlesClear(const RunResult& run) {
    int items = 0;
    for (const auto& e : run.trace) {
        if (e["event"] != "layout") continue;
        ScreenLayout layout(e);
        for (const auto& title : layout.elements) {
            auto at = title.path.rfind("/Book_Front/Title");
            if (at == std::string::npos || at + 17 != title.path.size()) continue;
            ++items;
            std::string front = title.path.substr(0, at + 11);
            for (const auto& part : layout.elements) {
                bool button = part.path.find("/Camera_Btn") != std::string::npos;
                bool progress = part.path.find("/DownLoadText") != std::string::npos || part.path.find("/DownLoadBar") != std::string::npos;
                if (part.path.rfind(front + "/", 0) == 0 && (button || progress)) {
                    EXPECT_FALSE(ScreenLayout::overlaps(part, title)) << ScreenLayout::describe(part) << " covers " << title.path;
                }
            }
        }
    }
    EXPECT_GT(items, 0) << "the shelf was seen";
}

// The shape's own rules: the shelf shows one page at a time (on a wide screen between its
// arrows), the popups' cards are whole, and on a wide screen the video is as tall as it.
void expectShapeKept(const RunResult& run, const Shape& shape) {
    bool wide = std::string(shape.name) == "landscape";
    int shelves = 0, videos = 0;
    for (const auto& e : run.trace) {
        if (e["event"] != "layout") continue;
        ScreenLayout layout(e);
        std::set<std::string> pages;
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (const auto& element : layout.elements) {
            auto card = element.path.rfind("/Card");
            bool whole =
                element.x >= 0 && element.y >= 0 && element.x + element.w <= layout.width && element.y + element.h <= layout.height;
            if (card != std::string::npos && card + 5 == element.path.size()) {
                EXPECT_TRUE(whole) << "the popup's card is whole: " << ScreenLayout::describe(element);
            }
            auto page = element.path.find("/Page_");
            if (page != std::string::npos) {
                pages.insert(element.path.substr(page, 7));
                left = std::min(left, element.x);
                right = std::max(right, element.x + element.w);
                top = std::min(top, element.y);
                bottom = std::max(bottom, element.y + element.h);
            }
            if (wide && element.path.find("/VideoUI/RawImage") != std::string::npos) {
                ++videos;
                EXPECT_GE(element.h, layout.height - 1) << "the video fills the height";
            }
        }
        if (pages.empty()) continue;
        ++shelves;
        EXPECT_EQ(pages.size(), 1u) << "one page at a time";
        const auto* leftArrow = layout.find("/LeftBtn");
        const auto* rightArrow = layout.find("/RightBtn");
        if (!wide || !leftArrow || !rightArrow) continue;
        EXPECT_LE(leftArrow->x + leftArrow->w, left) << "the left arrow beside the page";
        EXPECT_GE(rightArrow->x, right) << "the right arrow beside the page";
        for (const auto* arrow : {leftArrow, rightArrow}) {
            double middle = arrow->y + arrow->h / 2;
            EXPECT_TRUE(middle > top && middle < bottom) << "at the page's side";
        }
    }
    EXPECT_GT(shelves, 5);
    if (wide) {
        EXPECT_EQ(videos, 1) << "the video was seen";
    }
}

RunResult runShaped(const TempDir& dir, const std::string& script, const Shape& shape, const std::string& extra) {
    // Many frames a second: the waits of the road are frame time, and pass quickly so.
    return testing_support::runApp(dir, script, std::string("--fps 1000 --keep-shape --size ") + shape.size + " " + extra);
}

class ChildScreens : public ::testing::TestWithParam<Shape> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothShapes, ChildScreens, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

// The whole road of a first start on the screen's shape: the title, the shelf with its
// first-run help and AR popup, a download under way and done, both help pictures, delete
// mode, the other pages, the quit popup, a book's 3D content while its first character
// speaks, the camera and a page's video. Every stop keeps a child's rules, and its picture
// is written to build/screens/SHAPE/.
TEST_P(ChildScreens, EveryScreenGivesAFingerRoomAndKeepsItsWordsClear) {
    const Shape& shape = GetParam();
    testing_support::DemoRoot root;
    ASSERT_TRUE(root.ok());
    DemoService demo(root.path());
    TempDir dir;
    std::string script =
        "until scene Start timeout 10\nwait 0.3s\n" + look(shape, "01-start") + "until scene qel_Main timeout 20\nwait 0.5s\n" +
        look(shape, "02-shelf-first-help") + "tap FirstHelpCloseBtn\nwait 0.3s\n" + look(shape, "03-shelf-ar-popup") +
        "tap AR_Popup/Card/Left_Btn\nwait 0.4s\n" + look(shape, "04-shelf") +
        "tap Item_2/Book_Front/DownLoad_Button\nuntil dialog timeout 5\ndialog press \"확인\"\nwait 0.1s\n" +
        look(shape, "05-shelf-downloading") + "until event item_state slot=2 state=DownLoad timeout 30\nwait 0.5s\n" +
        look(shape, "06-shelf-downloaded") + "tap HelpBtn\nwait 0.3s\n" + look(shape, "07-help-1") + "tap NextHelpBtn\nwait 0.3s\n" +
        look(shape, "08-help-2") + "tap HelpCloseBtn\nwait 0.3s\ntap TrashBtn\nwait 0.5s\n" + look(shape, "09-shelf-delete") +
        "tap TrashBtnOff\nwait 0.5s\n" + "tap RightBtn\nuntil event page num=1 timeout 5\nwait 0.2s\n" + look(shape, "10-shelf-page-2") +
        "tap RightBtn\nuntil event page num=2 timeout 5\nwait 0.2s\n" + look(shape, "11-shelf-page-3") +
        "tap RightBtn\nuntil event page num=0 timeout 5\nkey back\nwait 0.3s\n" + look(shape, "12-quit") +
        "tap BackCanvas/No\nwait 0.3s\ntap Page_0/Item_2/Book_Front/Camera_Btn/Content_Btn\n"
        "until event content_load name=qel_sub1_book03 state=loaded timeout 20\nwait 1s\n" +
        look(shape, "13-content") + "tap BackBtn\nuntil scene qel_AR timeout 20\nwait 0.6s\n" + look(shape, "14-camera") + "camera \"" +
        page("qel_033_02_2D") + "\"\nuntil scene qel_Ani timeout 20\n" + "until event video state=first_frame timeout 10\nwait 0.5s\n" +
        look(shape, "15-video") + "quit\n";
    // The camera sees a book's cover first, which is no page: the camera screen as it waits.
    RunResult run = runShaped(dir, script, shape, demo.flag() + " --camera file:" + std::string(NURA_ASSETS_DIR) + "/sprites/Cover_05.png");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    expectChildFriendly(run, 15, shape.name);
    expectTitlesClear(run);
    expectShapeKept(run, shape);
}

// A first start's shelf, past its popups, with book 3 downloaded.
constexpr const char* kBookThreeDownloaded =
    "until scene qel_Main timeout 20\nwait 0.3s\ntap FirstHelpCloseBtn\nwait 0.3s\n"
    "tap AR_Popup/Card/Left_Btn\nwait 0.3s\ntap Item_2/Book_Front/DownLoad_Button\nuntil dialog timeout 5\n"
    "dialog press \"확인\"\nuntil event item_state slot=2 state=DownLoad timeout 30\nwait 0.3s\n";

// The second video screen, on the engine's player, and the permission screen that a first
// start with questions shows.
TEST_P(ChildScreens, TheEnginesVideoScreenAndThePermissionScreenToo) {
    const Shape& shape = GetParam();
    testing_support::DemoRoot root;
    ASSERT_TRUE(root.ok());
    DemoService demo(root.path());
    TempDir dir;
    std::string video = std::string(kBookThreeDownloaded) + "tap Item_2/Book_Front/Camera_Btn\nuntil scene qel_AR timeout 30\ncamera \"" +
                        page("qel_033_02_2D") +
                        "\"\nuntil scene qel_Ani timeout 20\nuntil event video state=first_frame timeout 10\n"
                        "wait 0.5s\n" +
                        look(shape, "16-video-engine") + "quit\n";
    RunResult run = runShaped(dir, video, shape, demo.flag() + " --video-screen engine");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    expectChildFriendly(run, 1, std::string(shape.name) + " engine video");

    TempDir asked;
    RunResult permission = runShaped(asked, "until scene Permission timeout 10\nwait 1s\n" + look(shape, "00-permission") + "quit\n", shape,
                                     "--permissions ask --network none");
    ASSERT_EQ(permission.exitCode, 0) << permission.output;
    expectChildFriendly(permission, 1, std::string(shape.name) + " permission");
}

// The camera screen when the device has none: its notice with the way back keeps a child's
// rules and its card is whole on both shapes.
TEST_P(ChildScreens, TheCameraScreenWithoutACameraToo) {
    const Shape& shape = GetParam();
    testing_support::DemoRoot root;
    ASSERT_TRUE(root.ok());
    DemoService demo(root.path());
    TempDir dir;
    std::string script = std::string(kBookThreeDownloaded) +
                         "tap Item_2/Book_Front/Camera_Btn\nuntil event no_camera timeout 30\nwait 0.5s\n" + look(shape, "17-no-camera") +
                         "quit\n";
    RunResult run = runShaped(dir, script, shape, demo.flag() + " --camera webcam:99");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    expectChildFriendly(run, 1, std::string(shape.name) + " no camera");
    int cards = 0;
    for (const auto& e : run.trace) {
        if (e["event"] != "layout") continue;
        ScreenLayout layout(e);
        const auto* card = layout.find("NoCamera/Card");
        ASSERT_NE(card, nullptr) << "the notice is seen";
        ++cards;
        EXPECT_TRUE(card->x >= 0 && card->y >= 0 && card->x + card->w <= layout.width && card->y + card->h <= layout.height)
            << ScreenLayout::describe(*card);
        const auto* back = layout.find("NoCamera/Card/BackBtn");
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->tappable);
    }
    EXPECT_EQ(cards, 1);
}

namespace {

// Whether a picture is all one colour: every pixel within a small distance of the first.
bool oneColour(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) return true;
    const auto* first = static_cast<const Uint8*>(rgba->pixels);
    bool same = true;
    for (int y = 0; y < rgba->h && same; y += 2)
        for (int x = 0; x < rgba->w && same; x += 2) {
            const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            same = std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) < 24;
        }
    SDL_FreeSurface(rgba);
    return same;
}

}  // namespace

// A book's camera button pressed: every frame from the press until the camera is on shows a
// picture, never a screen of one colour (no black or grey frame, no flash of a bare screen).
TEST(ChildScreens, ACameraPressMovesOnWithNoFrameOfOneColour) {
    testing_support::DemoRoot root;
    ASSERT_TRUE(root.ok());
    DemoService demo(root.path());
    TempDir dir;
    std::string frames;
    constexpr int kFrames = 70;
    for (int i = 0; i < kFrames; ++i) frames += "screenshot \"" + dir.path() + "/frame-" + std::to_string(i) + ".png\"\n";
    std::string script =
        "until scene qel_Main timeout 20\nwait 0.3s\ntap FirstHelpCloseBtn\nwait 0.3s\n"
        "tap AR_Popup/Card/Left_Btn\nwait 0.3s\ntap Item_2/Book_Front/DownLoad_Button\nuntil dialog timeout 5\n"
        "dialog press \"확인\"\nuntil event item_state slot=2 state=DownLoad timeout 30\nwait 0.5s\n"
        "tap Item_2/Book_Front/Camera_Btn\n" +
        frames + "until scene qel_AR timeout 30\n";
    std::string after;
    for (int i = 0; i < 25; ++i) after += "screenshot \"" + dir.path() + "/after-" + std::to_string(i) + ".png\"\n";
    RunResult run = testing_support::runApp(dir, script + after + "quit\n", demo.flag() + " --fps 60");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    for (int i = 0; i < kFrames; ++i) EXPECT_FALSE(oneColour(dir.path() + "/frame-" + std::to_string(i) + ".png")) << "frame " << i;
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(oneColour(dir.path() + "/after-" + std::to_string(i) + ".png")) << "camera frame " << i;
    bool loadingSeen = false;
    for (const auto& e : run.trace) loadingSeen = loadingSeen || (e["event"] == "scene" && e["name"] == "qel_Loading");
    EXPECT_TRUE(loadingSeen) << "the move went through the loading scene, under the held picture";
}

namespace {

bool contentLoaded(testing_support::AppRig& app) {
    for (const auto& e : app.traced("content_load"))
        if (e["state"] == "loaded") return true;
    return false;
}

std::vector<std::string> soundsSince(testing_support::AppRig& app, std::size_t from) {
    std::vector<std::string> clips;
    auto events = app.trace();
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i]["event"] == "sound") clips.push_back(events[i]["clip"]);
    return clips;
}

// The layout as it is now, traced by the script action.
ScreenLayout layoutNow(testing_support::AppRig& app) {
    EXPECT_TRUE(app.play("trace layout\n"));
    auto layouts = app.traced("layout");
    return ScreenLayout(layouts.empty() ? nlohmann::json{{"screen", {0, 0}}, {"elements", nlohmann::json::array()}} : layouts.back());
}

// A tap on the middle of what the layout shows at the end of that path (a world collider too).
std::string tapOn(const ScreenLayout& layout, const std::string& path) {
    const auto* e = layout.find(path);
    if (!e) return "tap " + path + "\n";
    std::string at = std::to_string(static_cast<int>(e->x + e->w / 2)) + "," + std::to_string(static_cast<int>(e->y + e->h / 2));
    return "drag " + at + " " + at + " 1\n";
}

// Book 1's content opened from the shelf of a used device, its first character speaking.
struct OpenContent {
    OpenContent() {
        EXPECT_TRUE(used.app.play("tap Page_0/Item_0/Book_Front/Camera_Btn/Content_Btn\n"));
        EXPECT_TRUE(used.app.runUntil([&] { return contentLoaded(used.app); }, 3000, "the content"));
        manager = used.app.engine().findComponent<BookTemplate_Manager>();
    }
    testing_support::UsedShelf used{{1}, {1}};
    BookTemplate_Manager* manager = nullptr;
};

}  // namespace

// The characters' lines come with the content; each is shown as a caption from the moment
// it is heard until it ends.
TEST(ChildScreens, TheNarrationIsCaptionedWhileItIsHeard) {
    OpenContent content;
    auto& app = content.used.app;
    ASSERT_NE(content.manager, nullptr);
    ASSERT_TRUE(content.manager->captions.count("scenario_0")) << "the lines are in the bundle";
    const std::string line = content.manager->captions.at("scenario_0");
    auto clip = content.manager->audioList->GetAudioClip(content.manager->soundNames.at("scenario_0"));
    ASSERT_TRUE(clip);
    // The content is set up and starts in the frames after it is in place.
    ASSERT_TRUE(app.runUntil([&] { return !app.traced("caption").empty(); }, 60, "the first line"));
    double heardAt = -1;
    for (const auto& e : app.traced("sound"))
        if (e["clip"] == "scenario_0") heardAt = e["time"].get<double>();
    ASSERT_GE(heardAt, 0) << "Nuri tells its part as the content opens";

    ScreenLayout speaking = layoutNow(app);
    const auto* caption = speaking.find("ContentCanvas/Caption");
    ASSERT_NE(caption, nullptr) << "the caption is up while the line is heard";
    EXPECT_EQ(caption->text, line);
    auto faults = speaking.faults();
    EXPECT_TRUE(faults.empty()) << faults.front();

    engine::GameObject* captionObject = content.manager->captionText ? &content.manager->captionText->gameObject() : nullptr;
    ASSERT_NE(captionObject, nullptr);
    ASSERT_TRUE(app.runUntil([&] { return !captionObject->activeSelf(); }, 60 * 20, "the end of the line"));
    double goneAt = app.engine().time().time();
    EXPECT_GE(goneAt - heardAt, clip->length() - 0.05) << "not before the line ends";
    EXPECT_LE(goneAt - heardAt, clip->length() + 0.2) << "and soon after it";
    EXPECT_EQ(layoutNow(app).find("ContentCanvas/Caption"), nullptr);
}

// Every tap on the content answers with a sound: the friend jumps with a spring (and only
// knocks while it jumps), a character knocks while a story is told, tells its own story once
// taps are taken, then changes its hat with a whoosh; the reset button clicks.
TEST(ChildScreens, EveryTapOnTheContentIsHeard) {
    OpenContent content;
    auto& app = content.used.app;
    ASSERT_NE(content.manager, nullptr);
    ScreenLayout layout = layoutNow(app);
    for (const char* world : {"/Friend", "/Nuri", "/Byeori"}) {
        const auto* e = layout.find(world);
        ASSERT_NE(e, nullptr) << world;
        EXPECT_TRUE(e->tappable) << world;
    }
    struct Tap {
        const char* what;
        const char* on;
        const char* clip;
        bool waitForTaps;
    };
    const Tap taps[] = {
        {"the friend", "/Friend", VectorAnim_Controll::kJumpClip, false},
        {"the friend in its jump", "/Friend", VectorAnim_Controll::kBusyClip, false},
        {"a character during a story", "/Byeori", BookTemplate_Manager::kBusyClip, false},
        {"a character's story", "/Byeori", "scenario_1", true},
        {"a character's hat", "/Nuri", BookTemplate_Manager::kChangeClip, true},
        {"the reset button", "ContentCanvas/ResetBtn", "BtnSnd", false},
    };
    for (const auto& tap : taps) {
        if (tap.waitForTaps) {
            ASSERT_TRUE(app.runUntil([&] { return content.manager->isReadyToClick; }, 60 * 20, "taps taken")) << tap.what;
        }
        std::size_t from = app.trace().size();
        ASSERT_TRUE(app.play(tapOn(layoutNow(app), tap.on) + "wait 2\n")) << tap.what;
        auto clips = soundsSince(app, from);
        EXPECT_NE(std::find(clips.begin(), clips.end(), tap.clip), clips.end()) << tap.what << " is heard";
    }
}

namespace {
class VideoTaps : public ::testing::TestWithParam<VideoScreenKind> {};
}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPlayers, VideoTaps, ::testing::Values(VideoScreenKind::Texture, VideoScreenKind::Engine),
                         [](const ::testing::TestParamInfo<VideoScreenKind>& kind) {
                             return std::string(kind.param == VideoScreenKind::Texture ? "TexturePlayer" : "EnginePlayer");
                         });

// The video screens' controls click when tapped (the way back, and the sound switched on,
// as they always did; pause and play too).
TEST_P(VideoTaps, EveryControlOfTheVideoIsHeard) {
    testing_support::VideoScreenApp screen(GetParam());
    screen.putVideo(3, "qel_033_02_2D_2M", std::string(NURA_DEMO_VIDEOS_DIR) + "/qel_033_02_2D_2M.mp4");
    screen.open(3, "qel_033_02_2D_2M");
    auto& app = screen.app;
    ASSERT_TRUE(app.runUntil([&] { return !app.traced("video").empty(); }, 600, "the video"));
    std::vector<std::string> controls = {"Controls/PauseBtn", "Controls/PlayBtn", "Controls/StopBtn"};
    if (GetParam() == VideoScreenKind::Texture) {
        // Off, then on again: the switch is heard when it turns the sound on.
        ASSERT_TRUE(app.play("tap SoundToggle/SoundOn\nwait 2\n"));
        controls.push_back("SoundToggle/SoundOff");
    }
    for (const auto& control : controls) {
        std::size_t from = app.trace().size();
        ASSERT_TRUE(app.play("tap " + control + "\nwait 2\n")) << control;
        auto clips = soundsSince(app, from);
        EXPECT_NE(std::find(clips.begin(), clips.end(), "BtnSnd"), clips.end()) << control << " is heard";
    }
    auto faults = layoutNow(app).faults();
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// Pause and play are one button, in one place, that shows what a press will do: pause
// while the video plays, play while it is paused or stopped.
TEST_P(VideoTaps, OneButtonShowsPauseWhilePlayingAndPlayWhilePaused) {
    testing_support::VideoScreenApp screen(GetParam());
    screen.putVideo(3, "qel_033_02_2D_2M", std::string(NURA_DEMO_VIDEOS_DIR) + "/qel_033_02_2D_2M.mp4");
    screen.open(3, "qel_033_02_2D_2M");
    auto& app = screen.app;
    auto* player = app.engine().findComponent<engine::VideoPlayback>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(app.runUntil([&] { return player->isPlaying(); }, 600, "the video to play"));
    struct Step {
        const char* press;  // nothing for the state the video is in already
        bool playing;
        const char* shown;
        const char* hidden;
        const char* icon;
    };
    const Step steps[] = {
        {nullptr, true, "Controls/PauseBtn", "Controls/PlayBtn", "btn_pause"},
        {"Controls/PauseBtn", false, "Controls/PlayBtn", "Controls/PauseBtn", "btn_play"},
        {"Controls/PlayBtn", true, "Controls/PauseBtn", "Controls/PlayBtn", "btn_pause"},
        {"Controls/StopBtn", false, "Controls/PlayBtn", "Controls/PauseBtn", "btn_play"},
    };
    std::optional<std::pair<double, double>> place;
    for (const auto& step : steps) {
        std::string what = step.press ? step.press : "at the start";
        if (step.press) {
            ASSERT_TRUE(app.play(std::string("tap ") + step.press + "\n")) << what;
            ASSERT_TRUE(app.runUntil([&] { return player->isPlaying() == step.playing; }, 600, what));
            app.frames(2);
        }
        ScreenLayout layout = layoutNow(app);
        const auto* shown = layout.find(step.shown);
        ASSERT_NE(shown, nullptr) << what;
        EXPECT_TRUE(shown->tappable) << what;
        EXPECT_EQ(layout.find(step.hidden), nullptr) << what << ": one button, not two";
        EXPECT_EQ(app.engine().find(step.shown)->getComponent<engine::Image>()->sprite, step.icon) << what;
        if (!place) place.emplace(shown->x, shown->y);
        EXPECT_NEAR(shown->x, place->first, 1) << what << ": in one place";
        EXPECT_NEAR(shown->y, place->second, 1) << what;
    }
}

// A pinch zooms the model only: the characters and the friend stay where the child taps
// them, as big as they were. The first time, a small hand shows that the model turns, and
// it goes at the child's first touch.
TEST(ChildScreens, TheZoomMovesTheModelOnlyAndAHandShowsThatItTurns) {
    OpenContent content;
    auto& app = content.used.app;
    ScreenLayout before = layoutNow(app);
    const auto* hand = before.find("ContentCanvas/TurnHint");
    ASSERT_NE(hand, nullptr) << "the hand is there when the content opens";
    double handAt = hand->x;
    app.frames(20);
    ScreenLayout later = layoutNow(app);
    const auto* moved = later.find("ContentCanvas/TurnHint");
    ASSERT_NE(moved, nullptr);
    EXPECT_GT(std::abs(moved->x - handAt), 10) << "it sweeps to and fro";

    auto* camera = engine::Camera::main(app.engine());
    ASSERT_NE(camera, nullptr);
    float view = camera->fieldOfView;
    ASSERT_TRUE(app.play("pinch 360,700 2.5 12\nwait 1s\n"));
    EXPECT_LT(camera->fieldOfView, view - 5) << "the model came nearer";
    ScreenLayout after = layoutNow(app);
    for (const char* steady : {"/Nuri", "/Byeori", "/Friend"}) {
        const auto* a = before.find(steady);
        const auto* b = after.find(steady);
        ASSERT_TRUE(a && b) << steady;
        EXPECT_NEAR(b->x, a->x, 2) << steady;
        EXPECT_NEAR(b->y, a->y, 2) << steady;
        EXPECT_NEAR(b->w, a->w, 2) << steady;
        EXPECT_NEAR(b->h, a->h, 2) << steady;
    }
    EXPECT_EQ(after.find("ContentCanvas/TurnHint"), nullptr) << "the hand went at the first touch";
    auto faults = after.faults();
    EXPECT_TRUE(faults.empty()) << faults.front();
}

namespace {
// Two turns the same, whichever sign their quaternions take.
bool sameTurn(engine::Quat a, engine::Quat b) { return std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 0.9999f; }
}  // namespace

// The reset button brings back the view the content opened with: the model that the child
// turned and zoomed is turned back and as far as it was, and the child has it again.
TEST(ChildScreens, TheResetBringsBackTheTurnAndTheZoomTheContentOpenedWith) {
    OpenContent content;
    auto& app = content.used.app;
    auto* viewer = app.engine().findComponent<Ar_Manager>();
    auto* camera = engine::Camera::main(app.engine());
    ASSERT_TRUE(viewer && viewer->camera_H && camera);
    engine::Transform& rig = viewer->camera_H->transform();
    const engine::Quat openedTurn = rig.rotation();
    const float openedView = camera->fieldOfView;

    ASSERT_TRUE(app.play("drag 520,700 260,700 12\nwait 0.5s\npinch 360,700 2.5 12\nwait 1s\n"));
    ASSERT_FALSE(sameTurn(rig.rotation(), openedTurn)) << "the drag turned the model";
    ASSERT_LT(camera->fieldOfView, openedView - 5) << "the pinch zoomed in";

    ASSERT_TRUE(app.play(tapOn(layoutNow(app), "ContentCanvas/ResetBtn")));
    auto back = [&] {
        return viewer->IsUserControll() && sameTurn(rig.rotation(), openedTurn) && std::abs(camera->fieldOfView - openedView) < 0.01f;
    };
    ASSERT_TRUE(app.runUntil(back, 60 * 5, "the view the content opened with"));
    app.frames(30);
    EXPECT_NEAR(camera->fieldOfView, openedView, 0.01f) << "the zoom holds that view";
}

// A book not yet out wears its own "coming soon" badge over the state's badge, never the
// download badge that a book to download wears; a tap on it is refused as before.
TEST(ChildScreens, ABookNotYetOutWearsNoDownloadBadge) {
    testing_support::UsedShelf used({1}, {});
    auto& app = used.app;
    ASSERT_EQ(used.shelf()->itemBookState_ControllerList[1]->GetBookState(), BookItemState::Disable);
    ASSERT_EQ(used.shelf()->itemBookState_ControllerList[0]->GetBookState(), BookItemState::NoDownLoad);
    ScreenLayout layout = layoutNow(app);
    auto drawnAt = [&](const std::string& path) {
        for (std::size_t i = 0; i < layout.elements.size(); ++i)
            if (layout.elements[i].path.ends_with(path)) return static_cast<int>(i);
        return -1;
    };
    int download = drawnAt("Item_1/Book_Front/Condition/Put"), soon = drawnAt("Item_1/Book_Front/Lock/Soon");
    ASSERT_GE(download, 0);
    ASSERT_GE(soon, 0) << "the coming-soon badge is seen";
    EXPECT_GT(soon, download) << "drawn over the state's badge";
    const auto& under = layout.elements[static_cast<std::size_t>(download)];
    const auto& over = layout.elements[static_cast<std::size_t>(soon)];
    EXPECT_NEAR(over.x, under.x, 1);
    EXPECT_NEAR(over.y, under.y, 1);
    EXPECT_GE(over.w, under.w - 1) << "and covers it whole";
    EXPECT_GE(over.h, under.h - 1);
    EXPECT_EQ(app.engine().find("Item_1/Book_Front/Lock/Soon")->getComponent<engine::Image>()->sprite, "mark_soon");
    EXPECT_EQ(drawnAt("Item_0/Book_Front/Lock/Soon"), -1) << "a book to download wears its download badge";
    EXPECT_GE(drawnAt("Item_0/Book_Front/Condition/Put"), 0);

    std::size_t from = app.trace().size();
    ASSERT_TRUE(app.play(tapOn(layout, "Item_1/Book_Front/Lock") + "wait 1s\n"));
    auto clips = soundsSince(app, from);
    EXPECT_NE(std::find(clips.begin(), clips.end(), "FailEffect"), clips.end()) << "the tap is refused with its sound";
    EXPECT_EQ(used.shelf()->itemBookState_ControllerList[1]->GetBookState(), BookItemState::Disable);
    EXPECT_TRUE(app.engine().dialogs().top() == nullptr) << "nothing is offered";
}

// A download's count of files, as the pack manager shows it over a book under way, and the
// camera and 3D buttons of a downloaded book leave the titles clear on both shapes.
TEST(ChildScreens, NoCountOrButtonCoversABooksTitleOnEitherShape) {
    for (bool wide : {false, true}) {
        testing_support::UsedShelf used({1, 2}, {2}, [wide](engine::EngineSetup& setup) {
            auto screen = std::make_unique<engine::SimulatedScreen>(wide ? 1280 : 720, wide ? 720 : 1280);
            screen->keepShape();
            setup.screen = std::move(screen);
        });
        auto* shelf = used.shelf();
        ASSERT_NE(shelf, nullptr);
        auto* downloading = shelf->itemBookState_ControllerList[0];
        downloading->downloadText()->text = "3/9";
        downloading->downloadText()->gameObject().setActive(true);
        downloading->DownLoadBar()->setValue(0.4f);
        ScreenLayout layout = layoutNow(used.app);
        RunResult asRun;
        asRun.trace.push_back(used.app.traced("layout").back());
        expectTitlesClear(asRun);
        ASSERT_NE(layout.find("Item_0/Book_Front/DownLoadText"), nullptr) << "the count is seen";
        ASSERT_NE(layout.find("Item_1/Book_Front/Camera_Btn/Content_Btn"), nullptr) << "the buttons are seen";
        auto faults = layout.faults();
        EXPECT_TRUE(faults.empty()) << (wide ? "wide: " : "upright: ") << faults.front();
    }
}
