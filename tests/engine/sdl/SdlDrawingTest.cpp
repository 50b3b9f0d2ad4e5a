/*
 * Draws small scenes off-screen at 720 x 1280, saves frames as PNG files and compares their pixels
 * with expected colours, for interface elements, dialogs, touched buttons, the 3D world and video
 * textures. The fixture hooks the display into the engine's drawing phase; a test then changes the
 * scene or queues pointer input, and shoot() runs the one frame that shows the result. Pixels
 * count from the bottom left, anchored positions from the middle of the parent: (-200, 300) lands
 * at (360 - 200, 640 + 300) = (160, 940).
 */
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/platform/DialogLayout.h"
#include "engine/render/MeshShapes.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/sdl/SdlDisplay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/world/Camera.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/SpriteRenderer.h"
#include "tests/support/EngineRig.h"
#include "tests/support/ScreenPicture.h"

using engine::GameObject;
using testing_support::EngineRig;
using testing_support::TempDir;
using Picture = testing_support::ScreenPicture;

namespace {


class SdlDrawing : public ::testing::Test {
protected:
    // Runs before each test with a fresh engine. The display has to exist before the hook that
    // calls it, and the hook before the frames that are to draw the scene; the pointers red and
    // hidden are set inside the loader.
    void SetUp() override {
        display = engine::SdlDisplay::openOffscreen(720, 1280, rig.engine().log(), "");
        ASSERT_NE(display, nullptr);
        rig.engine().addFrameHook(engine::FramePhase::Drawing, [this] { display->draw(rig.engine()); });
        rig.loadScene("S", [&](engine::Scene& scene) {
            auto& canvas = scene.createObject("Canvas");
            canvas.addComponent<engine::Canvas>();
            red = &scene.createObject("Red", &canvas);
            red->transform().setSize({200, 100});
            red->transform().setAnchoredPosition({-200, 300});
            red->addComponent<engine::Image>().color = {1, 0, 0, 1};
            hidden = &scene.createObject("Hidden", &canvas);
            hidden->transform().setSize({200, 100});
            hidden->transform().setAnchoredPosition({200, 300});
            hidden->addComponent<engine::Image>().color = {0, 0, 1, 1};
            hidden->setActive(false);
        });
    }
    Picture shoot() {
        // A new number for each shot keeps the earlier pictures of a test from being overwritten.
        std::string path = dir.path() + "/shot" + std::to_string(++shots) + ".png";
        display->requestScreenshot(path);
        rig.frames(1);
        // Tells a frame that was not drawn or not written from a wrong picture.
        EXPECT_EQ(display->screenshotResult(), std::optional<bool>(true));
        return Picture(path);
    }

    // Declared in this order so that the display goes before the engine, and the pictures'
    // directory last.
    TempDir dir;
    EngineRig rig;
    std::unique_ptr<engine::SdlDisplay> display;
    GameObject* red = nullptr;
    GameObject* hidden = nullptr;
    int shots = 0;
    const SDL_Color background{250, 247, 240, 255};
};

}  // namespace

TEST_F(SdlDrawing, ColouredElementIsDrawnWhereItsRectangleSays) {
    Picture picture = shoot();
    ASSERT_TRUE(picture.loaded());
    EXPECT_EQ(picture.width(), 720);
    EXPECT_EQ(picture.height(), 1280);
    // The red element: 200 x 100 centred at (160, 940).
    SDL_Color inside = picture.at(160, 940);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    // The element covers 60 to 260 across and 890 to 990 up; one pixel is left off on each side,
    // where an edge could be blended.
    EXPECT_EQ(picture.differing(61, 891, 198, 98, {255, 0, 0, 255}), 0);
    EXPECT_EQ(picture.differing(40, 860, 15, 160, background), 0) << "nothing left of it";
}

TEST_F(SdlDrawing, HiddenElementDrawsNothing) {
    Picture picture = shoot();
    EXPECT_EQ(picture.differing(460, 890, 200, 100, background), 0);
    hidden->setActive(true);
    Picture shown = shoot();
    // Centred at (560, 940) it covers 200 x 100 = 20000 pixels; the margin of 1000 allows for its
    // edges.
    EXPECT_GT(shown.differing(460, 890, 200, 100, background), 19000);
}

TEST_F(SdlDrawing, KoreanTextOfADialogIsDrawnInsideItsPanel) {
    auto dialog = rig.engine().dialogs().create("NURA과학", "새로운 업데이트가 있습니다.\n 마켓으로 이동 합니다.");
    dialog->addButton("종료", [] {});
    dialog->addButton("확인", [] {});
    dialog->show();
    Picture picture = shoot();
    auto layout = engine::DialogLayout::of(*dialog, 720, 1280, rig.engine().dialogs().textMeasure());
    auto r = layout.message;
    // Ink is whatever is not the panel's white. Too little would mean missing glyphs; half the
    // rectangle or more would mean solid blocks rather than text.
    int ink = picture.differing(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                static_cast<int>(r.height), {255, 255, 255, 255});
    EXPECT_GT(ink, 500) << "the message's glyphs";
    EXPECT_LT(ink, static_cast<int>(r.width * r.height) / 2);
    // Plain shapes and text runs take turns: background, shade and panel; title and
    // message; a button; its caption; the other button; its caption. Every run of text
    // comes from the one text atlas, so that is all the draw calls there are.
    EXPECT_EQ(display->drawStats().drawCalls, 6u);
    EXPECT_GT(display->drawStats().quads, 100u) << "the rounded shapes' rows";
}

TEST_F(SdlDrawing, DialogButtonsArePressedWhereTheyAreDrawn) {
    std::vector<std::string> pressed;
    auto dialog = rig.engine().dialogs().create("NURA과학", "확인하시겠습니까?");
    dialog->addButton("종료", [&] { pressed.push_back("종료"); });
    dialog->addButton("확인", [&] { pressed.push_back("확인"); });
    dialog->show();
    rig.frames(1);  // the display lends its fonts to the layout as it draws
    auto layout = engine::DialogLayout::of(*dialog, 720, 1280, rig.engine().dialogs().textMeasure());
    // Buttons keep the order in which they were added, so index 1 is the second caption. The
    // layout and the pointer share one coordinate system, so the centre goes in as it is.
    engine::Vec2 confirm = layout.buttons[1].center();
    rig.engine().input().queuePointer(engine::PointerAction::Down, confirm);
    rig.frames(1);
    rig.engine().input().queuePointer(engine::PointerAction::Up, confirm);
    rig.frames(1);
    EXPECT_EQ(pressed, (std::vector<std::string>{"확인"}));
    EXPECT_FALSE(rig.engine().dialogs().anyShowing());
}

TEST_F(SdlDrawing, ButtonThatTakesNoTouchesLooksDifferent) {
    auto& button = red->addComponent<engine::Button>();
    Picture active = shoot();
    button.interactable = false;
    Picture inactive = shoot();
    SDL_Color before = active.at(160, 940);
    SDL_Color after = inactive.at(160, 940);
    EXPECT_NE(before.r, after.r);
}

TEST_F(SdlDrawing, APressedButtonIsDrawnTintedWhileTheFingerIsOnIt) {
    red->addComponent<engine::Button>();
    engine::Input& input = rig.engine().input();
    // Queued input is taken up before the next frame is drawn, so the shot already shows the
    // press.
    input.queuePointer(engine::PointerAction::Down, {160, 940});
    Picture pressed = shoot();
    // (600, 100) lies outside the button's 60 to 260 by 890 to 990, (150, 930) inside it. The
    // button stays held in between: no second Down is sent before the tint returns.
    input.queuePointer(engine::PointerAction::Move, {600, 100});
    Picture off = shoot();
    input.queuePointer(engine::PointerAction::Move, {150, 930});
    Picture back = shoot();
    input.queuePointer(engine::PointerAction::Up, {150, 930});
    Picture released = shoot();
    EXPECT_NEAR(pressed.at(160, 940).r, 199, 1) << "red times the pressed tint, 0.78";
    EXPECT_EQ(pressed.at(160, 940).g, 0);
    EXPECT_EQ(off.at(160, 940).r, 255) << "the finger slid off";
    EXPECT_NEAR(back.at(160, 940).r, 199, 1) << "and back on";
    EXPECT_EQ(released.at(160, 940).r, 255);
}

TEST_F(SdlDrawing, APressedClearButtonShadesWhatLiesUnderIt) {
    auto& area = rig.engine().createObject("Area", red->parent());
    area.transform().setSize({200, 100});
    area.transform().setAnchoredPosition({-200, 300});
    // Fully transparent, so the pressed tint has nothing of its own to darken; the shade must come
    // out on the red element behind, 255 * 0.8 = 204.
    area.addComponent<engine::Image>().color = {1, 1, 1, 0};
    area.addComponent<engine::Button>();
    rig.engine().input().queuePointer(engine::PointerAction::Down, {160, 940});
    Picture pressed = shoot();
    rig.engine().input().queuePointer(engine::PointerAction::Up, {160, 940});
    Picture released = shoot();
    EXPECT_NEAR(pressed.at(160, 940).r, 204, 1) << "the red under it, a fifth darker";
    EXPECT_EQ(released.at(160, 940).r, 255);
}

TEST_F(SdlDrawing, TheWorldIsDrawnUnderTheInterfaceWhenACameraSeesIt) {
    auto& cameraObject = rig.engine().createObject("Camera");
    // The cube, one unit wide, stays at the origin; from z = 5 the camera looks at it down the
    // negative z axis, which puts it in the middle of the screen.
    cameraObject.transform().setLocalPosition({0, 0, 5});
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.backgroundColour = {0, 0.5f, 0, 1};
    auto& cube = rig.engine().createObject("Cube");
    auto& renderer = cube.addComponent<engine::MeshRenderer>();
    renderer.mesh = std::make_shared<engine::MeshData>(engine::MeshShapes::cube(1));
    renderer.colour = {0, 0, 1, 1};
    // Without lighting the blue comes through at its full 255.
    renderer.lit = false;
    Picture picture = shoot();
    ASSERT_TRUE(picture.loaded());
    SDL_Color centre = picture.at(360, 640), corner = picture.at(20, 20), element = picture.at(160, 940);
    EXPECT_EQ(centre.b, 255) << "the cube";
    // 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(corner.g, 128) << "the camera's background, not the interface's";
    EXPECT_EQ(element.r, 255) << "the interface over the world";
    EXPECT_EQ(display->worldStats().drawCalls, 1u);

    camera.setEnabled(false);
    Picture without = shoot();
    EXPECT_EQ(without.differing(10, 10, 20, 20, background), 0) << "no camera: the interface's background again";
}

TEST_F(SdlDrawing, APictureInTheWorldIsDrawnAtItsSizeAndColour) {
    auto& cameraObject = rig.engine().createObject("Camera");
    cameraObject.transform().setLocalPosition({0, 0, 5});
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.projection = engine::Camera3D::Projection::Orthographic;
    camera.orthographicSize = 6.4f;  // 100 pixels a unit on a screen 1280 high
    camera.backgroundColour = {0, 0, 0, 1};
    auto& star = rig.engine().createObject("Star");
    auto& sprite = star.addComponent<engine::SpriteRenderer>();
    // 2 x 2 pixels of four bytes, all 255: a white picture, so what arrives on the screen is the
    // tint itself.
    sprite.sprite = std::make_shared<engine::ModelData::Image>(engine::ModelData::Image{2, 2, std::vector<std::uint8_t>(16, 255)});
    sprite.color = {1, 1, 0, 1};
    sprite.pixelsPerUnit = 1;  // its 2 pixels make 2 units: 200 pixels on the screen
    Picture picture = shoot();
    EXPECT_EQ(picture.at(360, 640).r, 255);
    EXPECT_EQ(picture.at(360, 640).b, 0) << "tinted yellow";
    // The square runs from 260 to 460 across and 540 to 740 up; two pixels are left off on each
    // side. The patch at (240, 520) lies wholly outside.
    EXPECT_EQ(picture.differing(262, 542, 196, 196, {255, 255, 0, 255}), 0) << "200 pixels square";
    EXPECT_EQ(picture.differing(240, 520, 10, 10, {0, 0, 0, 255}), 0) << "nothing outside it";
}

// A video frame's YUV planes are drawn as they come, turned into colour by the shader:
// the left half of this one is red, the right half blue (BT.601 studio range).
TEST_F(SdlDrawing, AVideoFramesPlanesAreDrawnInTheirColours) {
    auto frame = std::make_shared<engine::Texture>();
    // In this format pixels holds one brightness byte per picture element, 64 x 32, while u and v
    // hold one byte for each 2 x 2 block, 32 x 16: hence the two loops, and the split at 32 in one
    // and 16 in the other.
    frame->resize(64, 32, engine::Texture::Format::Yuv420);
    for (int row = 0; row < 32; ++row)
        for (int x = 0; x < 64; ++x) frame->pixels[static_cast<std::size_t>(row * 64 + x)] = x < 32 ? 81 : 41;
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 32; ++x) {
            auto i = static_cast<std::size_t>(row * 32 + x);
            frame->u[i] = x < 16 ? 90 : 240;
            frame->v[i] = x < 16 ? 240 : 110;
        }
    // Raising the generation marks the contents as changed, which is what tells the display to
    // take them up anew.
    ++frame->generation;
    auto& video = rig.engine().createObject("Video", red);
    video.transform().setSize({400, 200});
    video.transform().setAnchoredPosition({200, -600});
    auto& image = video.addComponent<engine::RawImage>();
    image.texture = frame;
    image.color = {1, 1, 1, 0};
    Picture unseen = shoot();
    // 400 x 200, centred at (360, 340) from the bottom left: 200 right of the red element's
    // centre and 600 below it.
    EXPECT_EQ(unseen.differing(170, 250, 380, 180, background), 0) << "a transparent tint shows nothing";

    image.color = engine::Color::white();
    Picture shown = shoot();
    // Six steps of slack take up the rounding of the conversion from YUV.
    auto near = [](SDL_Color c, int r, int g, int b) { return std::abs(c.r - r) <= 6 && std::abs(c.g - g) <= 6 && std::abs(c.b - b) <= 6; };
    int redInside = 0, blueInside = 0;
    // Seventeen samples on each side, (350 - 180) / 10 and (540 - 370) / 10, none nearer than ten
    // pixels to the seam at 360, where the two colours may mix.
    for (int x = 180; x < 350; x += 10) redInside += near(shown.at(x, 340), 255, 0, 0);
    for (int x = 370; x < 540; x += 10) blueInside += near(shown.at(x, 340), 0, 0, 255);
    EXPECT_EQ(redInside, 17);
    EXPECT_EQ(blueInside, 17);
}

// A video screen, a camera picture: each comes with a texture of its own and goes with it.
// What the painter uploaded for a texture goes once the texture has gone, however many come
// and go, and one that takes the place of a texture gone is uploaded afresh.
TEST_F(SdlDrawing, TheUploadOfARawImagesTextureGoesWithTheTexture) {
    auto& video = rig.engine().createObject("Video", red);
    video.transform().setSize({400, 200});
    video.transform().setAnchoredPosition({200, -600});
    auto& image = video.addComponent<engine::RawImage>();
    // Drawn as in a window.
    display->setDrawing(engine::SdlDisplay::Drawing::WhenChanged);
    for (int round = 0; round < 30; ++round) {
        // Assigning the new texture drops the last reference to the one before, so each round but
        // the first leaves behind an upload whose texture has gone.
        auto frame = std::make_shared<engine::Texture>();
        frame->resize(64, 32, engine::Texture::Format::Yuv420);
        image.texture = frame;
        rig.frames(1);
    }
    rig.frames(1);
    EXPECT_EQ(display->keptPictures(), 1u) << "only the texture on show";
    image.texture.reset();
    rig.frames(2);
    EXPECT_EQ(display->keptPictures(), 0u);
}
