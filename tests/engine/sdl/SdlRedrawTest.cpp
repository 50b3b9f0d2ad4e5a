// Which frames are drawn: the display draws a frame only when its picture can differ from
// the one drawn before, through the real engine on its fixed clock, headless as a window
// draws (and, for a window's own events, in a real window on a virtual display).
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/headless/SimulatedScreen.h"
#include "engine/platform/DialogService.h"
#include "engine/render/MeshShapes.h"
#include "engine/sdl/SdlDisplay.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoTexturePlayer.h"
#include "engine/world/Camera.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/SpriteRenderer.h"
#include "tests/support/EngineRig.h"
#include "tests/support/TouchWindow.h"
#include "tests/support/VideoFiles.h"

using engine::GameObject;
using testing_support::EngineRig;

namespace {

// What secondsUntilDue() gives when nothing is scheduled; equal infinities compare equal, so
// EXPECT_EQ works on it.
constexpr double kNever = std::numeric_limits<double>::infinity();

// A screen of an element, a text, a picture of code's own and a world with a camera and a
// picture in it, drawn by a display that draws as a window does.
class Redraw : public ::testing::Test {
protected:
    // Builds a scene with samples of the things whose changes the tests look for, and a display in
    // the WhenChanged mode. The pointers and shared pictures kept in the fixture let a test alter
    // a piece directly, without telling the display.
    void SetUp() override {
        display = engine::SdlDisplay::openOffscreen(720, 1280, rig.engine().log(), "");
        ASSERT_NE(display, nullptr);
        display->setDrawing(engine::SdlDisplay::Drawing::WhenChanged);
        rig.engine().addFrameHook(engine::FramePhase::Drawing, [this] { display->draw(rig.engine()); });
        rig.loadScene("S", [&](engine::Scene& scene) {
            auto& canvas = scene.createObject("Canvas");
            canvas.addComponent<engine::Canvas>();
            element = &scene.createObject("Element", &canvas);
            element->transform().setSize({200, 100});
            element->addComponent<engine::Image>().color = {1, 0, 0, 1};
            auto& label = scene.createObject("Label", &canvas);
            label.transform().setSize({400, 80});
            label.transform().setAnchoredPosition({0, 300});
            text = &label.addComponent<engine::Text>();
            text->text = "가나다";
            auto& raw = scene.createObject("Raw", &canvas);
            raw.transform().setSize({64, 64});
            raw.transform().setAnchoredPosition({0, -300});
            picture = std::make_shared<engine::Texture>();
            picture->resize(8, 8);
            raw.addComponent<engine::RawImage>().texture = picture;
            camera = &scene.createObject("Camera");
            camera->transform().setLocalPosition({0, 0, 5});
            camera->addComponent<engine::Camera>();
            auto& star = scene.createObject("Star");
            auto& sprite = star.addComponent<engine::SpriteRenderer>();
            worldPicture = std::make_shared<engine::ModelData::Image>(engine::ModelData::Image{2, 2, std::vector<std::uint8_t>(16, 255)});
            sprite.sprite = worldPicture;
            auto& shape = scene.createObject("Shape");
            shape.transform().setLocalPosition({1, 0, 0});
            auto quad = engine::MeshShapes::quad(1, 1);
            // A morph target that lifts each vertex by 0.5: one offset per position, with the
            // second list left empty. Weight 0 starts with the plain quad, and a weight of 0.5
            // raises it by 0.25.
            quad.targets.push_back({std::vector<glm::vec3>(quad.positions.size(), glm::vec3(0, 0.5f, 0)), {}});
            shapeRenderer = &shape.addComponent<engine::MeshRenderer>();
            shapeRenderer->mesh = std::make_shared<engine::MeshData>(std::move(quad));
            shapeRenderer->morphWeights = {0};
        });
        // The scene's first picture: the frame after its load.
        firstPicture = drawnIn(1);
    }
    // How many of the next `count` frames were drawn.
    std::uint64_t drawnIn(int count) {
        std::uint64_t before = display->framesDrawn();
        rig.frames(count);
        return display->framesDrawn() - before;
    }

    EngineRig rig;
    std::unique_ptr<engine::SdlDisplay> display;
    GameObject* element = nullptr;
    GameObject* camera = nullptr;
    engine::Text* text = nullptr;
    std::shared_ptr<engine::Texture> picture;
    std::shared_ptr<engine::ModelData::Image> worldPicture;
    engine::MeshRenderer* shapeRenderer = nullptr;
    std::uint64_t firstPicture = 0;
};

}  // namespace

// Relies on the first picture having been drawn in SetUp; the 120 frames after it are two seconds
// at 60 a second.
TEST_F(Redraw, AnIdleScreenDrawsNoFrameAfterItsFirstAndAsksForNone) {
    EXPECT_EQ(firstPicture, 1u) << "the scene's first frame";
    EXPECT_EQ(drawnIn(120), 0u);
    EXPECT_EQ(rig.engine().secondsUntilDue(), kNever) << "nothing moves and nothing waits";
}

// Each change is followed by 30 frames of which exactly one may be drawn: none would mean the
// change went unnoticed, two or more that the display takes an unchanged picture for a new one.
TEST_F(Redraw, EachKindOfChangeDrawsOneFrame) {
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a text", [&] { text->text = "라마바"; }},
        {"a colour", [&] { element->getComponent<engine::Image>()->color = {0, 0, 1, 1}; }},
        {"an element hidden", [&] { element->setActive(false); }},
        {"an element shown again", [&] { element->setActive(true); }},
        {"a picture's new generation", [&] { ++picture->generation; }},
        {"a picture of the world brought up to date", [&] { ++worldPicture->revision; }},
        {"the camera moved", [&] { camera->transform().setLocalPosition({0, 1, 5}); }},
        {"a mesh's shape morphed", [&] { shapeRenderer->morphWeights = {0.5f}; }},
        {"a mesh's shape morphed further", [&] { shapeRenderer->morphWeights = {1}; }},
        {"a mesh's picture moved", [&] { shapeRenderer->uvTransform = glm::mat3(2.0f); }},
        {"a dialog", [&] { rig.engine().dialogs().create("제목", "내용")->show(); }},
        {"the screen's size", [&] { static_cast<engine::SimulatedScreen&>(rig.engine().screen()).resize(800, 1280); }},
    };
    // The cases run on one scene and in this order: an element must be hidden before it can be
    // shown again, and the weights go 0, 0.5, 1. A case that set the value already there would
    // draw nothing and fail.
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(drawnIn(30), 1u) << c.what;
    }
}

TEST_F(Redraw, AHalfSecondTweenDrawsThirtyFramesAtSixtyASecondThenNone) {
    // 0.5 s at 60 frames a second is 30 frames, with the position different in each; the last
    // reaches the goal, after which there is nothing to draw.
    rig.engine().tweens().moveRectX(*element, 300, 0.5f);
    EXPECT_EQ(drawnIn(30), 30u);
    EXPECT_EQ(drawnIn(60), 0u);
    EXPECT_EQ(rig.engine().secondsUntilDue(), kNever) << "the tween has ended";
}

TEST_F(Redraw, ATweenAsksForEveryFrameAndASleepingTaskForItsTime) {
    rig.engine().tweens().moveRectX(*element, 300, 0.5f);
    rig.frames(1);
    // Zero asks for the next frame at once, as the tween is still under way.
    EXPECT_EQ(rig.engine().secondsUntilDue(), 0);
    // The 29 frames left of the tween fit into these 40, so what follows is due to the sleeper
    // alone.
    rig.frames(40);
    struct Sleeper : engine::Component {};
    auto& sleeper = element->addComponent<Sleeper>();
    // The lambda captures nothing, and must not: it is a temporary that is gone after this
    // statement, while its coroutine lives on across frames.
    sleeper.startTask([]() -> engine::Task { co_await engine::seconds(2); }());
    rig.frames(1);
    // The frame that ran counts against the wait: 2 - 0.0167 = 1.9833 seconds are left.
    EXPECT_NEAR(rig.engine().secondsUntilDue(), 2 - 1.0 / 60, 1e-6);
}

TEST_F(Redraw, AVideoDrawsAtItsOwnRateNotTheLoops) {
    auto& screen = *rig.engine().find("Raw");
    auto& player = screen.addComponent<engine::VideoTexturePlayer>();
    screen.getComponent<engine::RawImage>()->texture = player.texture();
    player.Load(testing_support::kDemoClip);
    player.Play();
    // Runs frames with short real pauses, which give the decoding time to deliver, until a few
    // pictures have come; the test stops here if the 6000 frames run out first.
    ASSERT_TRUE(testing_support::framesWithPausesUntil(
        rig, [&] { return player.texture()->generation > 2; }, 6000, std::chrono::microseconds(500)));
    // Both counters are read with no frame in between, so the two differences below cover the same
    // frames.
    std::uint64_t pictures = player.texture()->generation;
    std::uint64_t drawn = display->framesDrawn();
    // 120 frames are two seconds, in which a clip of 25 pictures a second brings about 50.
    testing_support::framesWithPauses(rig, 120, std::chrono::microseconds(500));
    std::uint64_t newPictures = player.texture()->generation - pictures;
    EXPECT_EQ(display->framesDrawn() - drawn, newPictures) << "each new picture drawn once, and nothing else";
    EXPECT_GT(newPictures, 0u);
    EXPECT_LT(newPictures, 120u) << "fewer pictures than frames";
    // The clip has 25 pictures a second, each shown at its time: none is ahead of the clock.
    EXPECT_LE(player.frameIndex() + 1, static_cast<std::int64_t>(std::ceil(25 * player.time())) + 1);
    EXPECT_EQ(rig.engine().secondsUntilDue(), 0) << "a playing video asks for every frame";
}

TEST_F(Redraw, APictureOfTheScreenAskedForOnAnIdleScreenIsDrawnInTheNextFrame) {
    auto shot = std::make_shared<engine::Texture>();
    // The scene has not changed since its first picture, so the request alone has to bring about
    // the draw.
    rig.engine().find<engine::ScreenCapture>()->request(shot);
    EXPECT_EQ(drawnIn(1), 1u) << "the picture is the same as the last drawn, but asked for";
    EXPECT_EQ(shot->width, 720);
    EXPECT_EQ(shot->height, 1280);
    // Row 640, column 360, four bytes a pixel: (460800 + 360) * 4 = 1844640, the red byte; two
    // further on is the blue.
    std::size_t middle = (640 * 720 + 360) * 4;
    ASSERT_EQ(shot->pixels.size(), 720u * 1280u * 4u);
    EXPECT_EQ(shot->pixels[middle], 255) << "the red element in the middle of the screen";
    EXPECT_EQ(shot->pixels[middle + 2], 0);
    EXPECT_EQ(drawnIn(30), 0u);
    // The address before the second request: equal afterwards, it shows that the buffer was filled
    // again rather than replaced.
    const std::uint8_t* storage = shot->pixels.data();
    std::uint64_t generation = shot->generation;
    rig.engine().find<engine::ScreenCapture>()->request(shot);
    EXPECT_EQ(drawnIn(1), 1u);
    EXPECT_GT(shot->generation, generation);
    EXPECT_EQ(shot->pixels.data(), storage) << "a picture taken again reuses its memory";
}

TEST(RedrawWindow, AWindowEventDrawsOnceAndIdleFramesShowNothingNew) {
    EngineRig rig;
    testing_support::TouchWindow window(rig);
    ASSERT_TRUE(window.open()) << "no virtual display";
    engine::SdlDisplay& display = window.display();
    rig.engine().addFrameHook(engine::FramePhase::Drawing, [&] { display.draw(rig.engine()); });
    // Lets the opening of the window and its first draws settle before the count is taken.
    window.frames(30);
    std::uint64_t before = display.framesDrawn();
    window.frames(30);
    EXPECT_EQ(display.framesDrawn(), before) << "nothing changed, nothing drawn";
    // An exposed window may have lost its contents, so it has to be drawn again though the picture
    // is the same, and once is enough.
    window.windowEvent(SDL_WINDOWEVENT_EXPOSED);
    window.frames(30);
    EXPECT_EQ(display.framesDrawn(), before + 1);
}
