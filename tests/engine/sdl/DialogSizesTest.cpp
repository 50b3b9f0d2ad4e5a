/*
 * Opens dialogs with Korean texts on screens of several sizes, photographs each through an
 * off-screen display and checks the pixels against the rectangles that the dialog layout gives for
 * the same texts. A screen is built per case, drawn for one frame and read back from the PNG it
 * wrote, so layout, fonts and painter are checked together. Two further tests deal with text
 * alone: line breaking on an estimated measure, without drawing, and the redrawing of glyphs after
 * a resize. Dialog rectangles have their origin at the bottom left, y upwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/headless/SimulatedScreen.h"
#include "engine/platform/DialogLayout.h"
#include "engine/platform/DialogService.h"
#include "engine/sdl/SdlDisplay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineRig.h"
#include "tests/support/ScreenPicture.h"

using testing_support::EngineRig;
using testing_support::ScreenPicture;
using testing_support::TempDir;

namespace {

// An engine on a screen of a size, with an off-screen display that draws it.
struct SizedScreen {
    // The callback puts the simulated screen into the engine's setup, so that the engine and the
    // display agree on the size. The drawing hook keeps the address of this object, so it must not
    // be copied or moved once built.
    SizedScreen(int width, int height)
        : rig("",
              [width, height](engine::EngineSetup& setup) { setup.screen = std::make_unique<engine::SimulatedScreen>(width, height); }) {
        display = engine::SdlDisplay::openOffscreen(width, height, rig.engine().log(), "");
        rig.engine().addFrameHook(engine::FramePhase::Drawing, [this] { display->draw(rig.engine()); });
        rig.loadScene("Empty", [](engine::Scene&) {});
    }
    // The request is carried out by the next frame drawn, hence the one frame before returning. A
    // failure is not reported here; it shows in ScreenPicture::loaded().
    std::string shoot(const std::string& name) {
        std::string path = dir.path() + "/" + name + ".png";
        display->requestScreenshot(path);
        rig.frames(1);
        return path;
    }

    TempDir dir;
    EngineRig rig;
    std::unique_ptr<engine::SdlDisplay> display;
};

struct DialogCase {
    const char* name;
    const char* title;
    const char* message;
    std::vector<std::string> buttons;
};

const DialogCase kDialogs[] = {
    {"question", "NURA과학", "NURA과학에서 기기의 사진, 미디어, 파일에 액세스하도록 허용하시겠습니까?", {"허용", "거부", "다시 묻지 않음"}},
    {"refusal",
     "앱 권한 허용을 거절하셨습니다.",
     "'거부 및 다시묻지 않음'을 체크후셨을 경우\n[앱정보] - [권한]에서 권한을 허용할 수 있습니다.",
     {"허용하기", "종료"}},
    {"update", "NURA과학", "새로운 업데이트가 있습니다.\n 마켓으로 이동 합니다.", {"종료", "확인"}},
};

// The background 250, 247, 240 with about 0.55 of its light left: 250 * 0.55 = 137.5, 247 * 0.55 =
// 135.9, 240 * 0.55 = 132.
const SDL_Color kShadeOverBackground{137, 136, 132, 255};
const SDL_Color kWhite{255, 255, 255, 255};
const SDL_Color kButton{250, 194, 64, 255};

}  // namespace

TEST(DialogSizes, TextsStayInsideTheirBoxAtEverySize) {
    const std::pair<int, int> sizes[] = {{400, 900}, {600, 800}, {720, 1280}, {1280, 720}};
    for (auto [width, height] : sizes) {
        for (const auto& c : kDialogs) {
            SizedScreen screen(width, height);
            ASSERT_NE(screen.display, nullptr);
            auto dialog = screen.rig.engine().dialogs().create(c.title, c.message);
            for (const auto& caption : c.buttons) dialog->addButton(caption, [] {});
            dialog->show();
            ScreenPicture picture(screen.shoot(std::string(c.name) + std::to_string(width)));
            ASSERT_TRUE(picture.loaded());
            // Taken after the frame, so that it measures with the display's own fonts, lent while
            // drawing, and gives the rectangles that were drawn.
            auto l = engine::DialogLayout::of(*dialog, width, height, screen.rig.engine().dialogs().textMeasure());
            std::string where = std::string(c.name) + " at " + std::to_string(width) + "x" + std::to_string(height);

            // Outside the panel only the dim layer over the background: no text spilled out,
            // and the layer reaches every edge.
            int px = static_cast<int>(l.panel.x), py = static_cast<int>(l.panel.y);
            int pw = static_cast<int>(std::ceil(l.panel.width)), ph = static_cast<int>(std::ceil(l.panel.height));
            EXPECT_GE(px, 8) << where;
            EXPECT_LE(px + pw, width - 8) << where;
            EXPECT_GE(py, 0) << where;
            EXPECT_LE(py + ph, height) << where;
            // Differing pixels of the whole screen less those within the panel: with 50000 in all
            // and 50000 in the panel, none lie outside.
            int outside =
                picture.differing(0, 0, width, height, kShadeOverBackground) - picture.differing(px, py, pw, ph, kShadeOverBackground);
            EXPECT_EQ(outside, 0) << where;

            // Between the message and the buttons a band of the panel's white: no line
            // touches the buttons.
            float buttonsTop = 0;
            for (const auto& b : l.buttons) buttonsTop = std::max(buttonsTop, b.y + b.height);
            // With y upwards the band runs from the highest button top to the message's lower
            // edge, two pixels kept from each: a top at 360 and a message at 400 give 362 to 398,
            // 36 high.
            int gapBottom = static_cast<int>(std::ceil(buttonsTop)) + 2;
            int gapTop = static_cast<int>(l.message.y) - 2;
            ASSERT_GT(gapTop - gapBottom, 10) << where;
            EXPECT_EQ(picture.differing(px + pw / 4, gapBottom, pw / 2, gapTop - gapBottom, kWhite), 0) << where;

            // Every caption on one line, clear of its button's ends.
            for (const auto& b : l.buttons) {
                int bx = static_cast<int>(b.x), by = static_cast<int>(b.y);
                int bh = static_cast<int>(b.height);
                // Six columns, four pixels in from each end, over the middle half of the height
                // and so away from the corners: for a width of 100, columns 4 to 9 and 90 to 95. A
                // caption too long for its button would put ink there.
                EXPECT_EQ(picture.differing(bx + 4, by + bh / 4, 6, bh / 2, kButton), 0) << where << ": left end";
                EXPECT_EQ(picture.differing(bx + static_cast<int>(b.width) - 10, by + bh / 4, 6, bh / 2, kButton), 0)
                    << where << ": right end";
                EXPECT_GT(picture.differing(bx, by, static_cast<int>(b.width), bh, kButton), 20) << where << ": its caption";
            }
            EXPECT_GE(l.captionSize, 12) << where;
        }
    }
}

TEST(DialogSizes, AMessageWrapsIntoEvenLinesWithoutALoneWord) {
    engine::EstimatedTextMeasure measure;
    // Five words of which the last would sit alone on the second line.
    std::string text = "가나다 라마바 사아자 차카타 파하";
    auto full = measure.wrap(text, 20, false, 290);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[1], "파하");
    // A limit that keeps the two lines but shares the words out better than four against one.
    float even = measure.balancedWidth(text, 20, false, 290);
    auto balanced = measure.wrap(text, 20, false, even);
    ASSERT_EQ(balanced.size(), 2u);
    auto lengthOf = [&](const std::string& line) { return measure.width(line, 20, false); };
    EXPECT_LT(std::abs(lengthOf(balanced[0]) - lengthOf(balanced[1])), std::abs(lengthOf(full[0]) - lengthOf(full[1])));
    EXPECT_EQ(measure.wrap("첫째 줄\n둘째", 20, false, 1000), (std::vector<std::string>{"첫째 줄", "둘째"}));
    auto broken = measure.wrap("아주아주아주긴낱말", 20, false, 60);
    EXPECT_EQ(broken.size(), 3u) << "a word wider than the line goes on in pieces";
    for (const auto& piece : broken) EXPECT_LE(lengthOf(piece), 60);
}

namespace {
// How many separate strokes (4-connected groups of ink pixels) lie in the rectangle.
int strokes(const ScreenPicture& picture, int x, int y, int w, int h, SDL_Color background) {
    std::vector<int> seen(static_cast<std::size_t>(w * h), 0);
    // The tolerance of 200 leaves only pixels far from the light background, so the pale edges of
    // glyphs neither count as strokes nor join two of them.
    auto ink = [&](int i, int j) { return !ScreenPicture::near(picture.at(x + i, y + j), background, 200); };
    int groups = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (seen[static_cast<std::size_t>(j * w + i)] || !ink(i, j)) continue;
            ++groups;
            std::vector<std::pair<int, int>> todo{{i, j}};
            // Marked when pushed, not when popped, so no pixel enters the stack twice.
            seen[static_cast<std::size_t>(j * w + i)] = 1;
            while (!todo.empty()) {
                auto [a, b] = todo.back();
                todo.pop_back();
                for (auto [da, db] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int na = a + da, nb = b + db;
                    // The bounds come first: they guard the index into seen and the pixel read.
                    if (na < 0 || nb < 0 || na >= w || nb >= h || seen[static_cast<std::size_t>(nb * w + na)] || !ink(na, nb)) continue;
                    seen[static_cast<std::size_t>(nb * w + na)] = 1;
                    todo.emplace_back(na, nb);
                }
            }
        }
    return groups;
}
}  // namespace

TEST(DialogSizes, AfterAResizeKoreanTextIsDrawnAgainAtTheNewScaleWithEveryStroke) {
    SizedScreen screen(720, 1280);
    ASSERT_NE(screen.display, nullptr);
    auto& canvas = screen.rig.engine().createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    auto& label = screen.rig.engine().createObject("Label", &canvas);
    label.transform().setSize({400, 120});
    auto& text = label.addComponent<engine::Text>();
    text.text = "책의 그림";
    text.fontSize = 40;
    const SDL_Color background{250, 247, 240, 255};

    auto darkPixels = [&](const ScreenPicture& p, int x, int y, int w, int h) { return w * h - p.differing(x, y, w, h, {0, 0, 0, 255}); };
    ScreenPicture large(screen.shoot("large"));
    // The label sits in the middle: (720 - 400) / 2 = 160 and (1280 - 120) / 2 = 580. At 540 x 960
    // it is 300 x 90 at (120, 435).
    int big = strokes(large, 160, 580, 400, 120, background);
    // The area shrinks to 9/16, and the last check asks for six tenths of that share: 1600 dark
    // pixels here call for more than 540 in the small picture.
    int bigDark = darkPixels(large, 160, 580, 400, 120);
    auto& simulated = static_cast<engine::SimulatedScreen&>(screen.rig.engine().screen());
    simulated.fitTo(540, 960);  // the window was made smaller
    ScreenPicture small(screen.shoot("small"));
    ASSERT_EQ(small.width(), 540);
    int little = strokes(small, 120, 435, 300, 90, background);
    EXPECT_GE(big, 8) << "책의 그림 has that many strokes at least";
    EXPECT_EQ(little, big) << "no stroke lost or run together at three quarters of the size";
    // Rasterised anew, the strokes keep their dark cores; a picture made for the larger
    // size and shrunk would be grey where they were thin.
    EXPECT_GT(darkPixels(small, 120, 435, 300, 90) * 16, bigDark * 9 * 6 / 10);
}
