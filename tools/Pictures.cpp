/*
 * Paints six PNG illustrations and reports whether they were all saved. Each picture function
 * makes a canvas of its own, paints it back to front in fixed pixel coordinates and ends by saving
 * it, so the order of the calls decides what covers what. Small shared helpers draw the shapes
 * that recur, such as hands, tablets and book covers, and the books' colours come from the table
 * in ArtDrawing. The pictures pass nothing to each other, so drawAll may run them in any order.
 */
#include "tools/Pictures.h"

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/ArtDrawing.h"
#include "tools/Sketch.h"

namespace Pictures {

namespace {

using Point = Sketch::Point;
const SDL_Color kWhite = rgb(255, 255, 255);
// Outline and fill of the hands; the outline is the same shape drawn larger underneath, so ink
// goes down before skin.
const SDL_Color kInk = rgb(110, 70, 50);
const SDL_Color kSkin = rgb(255, 214, 180);
const SDL_Color kDark = rgb(45, 40, 60);

// Since y grows downwards, positive angles turn clockwise: 0 is right of the point and 90 is below
// it.
Point along(Point from, float angleDegrees, float distance) {
    float a = angleDegrees * 3.14159265f / 180;
    return {from.x + distance * std::cos(a), from.y + distance * std::sin(a)};
}

}  // namespace

// Every part is placed by its distance from the tip, so the fingertip stays exactly on the target
// whatever the angle or size. The knuckle lies 0.55 of the size away and the palm's centre 0.95:
// 60.5 and 104.5 pixels for a size of 110.
void pointingHand(Sketch& s, Point tip, float from, float size) {
    Point knuckle = along(tip, from, size * 0.55f);
    Point palm = along(tip, from, size * 0.95f);
    // Finger, palm, thumb and wrist in one go, each thickened by `grow`.
    auto strokes = [&](float grow, SDL_Color c) {
        s.line({tip, knuckle}, size * 0.24f + grow, c);
        s.line({along(palm, from + 90, size * 0.18f), along(palm, from - 90, size * 0.18f)}, size * 0.62f + grow, c);
        s.line({along(palm, from + 90, size * 0.3f), along(along(palm, from + 90, size * 0.42f), from + 180, size * 0.3f)},
               size * 0.2f + grow, c);
        s.line({palm, along(palm, from, size * 0.5f)}, size * 0.5f + grow, c);
    };
    // The whole hand in ink first, then the whole hand in skin. Outlining part by part would leave
    // ink lines across the joints.
    strokes(size * 0.07f, kInk);
    strokes(0, kSkin);
    s.circle(along(tip, from, size * 0.1f).x, along(tip, from, size * 0.1f).y, size * 0.06f, rgb(255, 240, 230));
}

namespace {

// The body is 16 pixels wider than the screen on each side, so a 360 by 240 tablet at (60, 50) has
// a 328 by 208 screen starting at (76, 66). What is shown on the screen is drawn by the caller
// afterwards and must keep within that area, as nothing here clips it.
void tablet(Sketch& s, float x, float y, float w, float h, SDL_Color screen) {
    s.roundRect(x + 4, y + 6, w, h, 24, rgb(0, 0, 0, 50));
    s.roundRect(x, y, w, h, 24, rgb(60, 70, 95));
    s.roundRect(x + 16, y + 16, w - 32, h - 32, 12, screen);
}

// A small book cover: its colour, a sun or a planet on it.
void miniCover(Sketch& s, float x, float y, float w, float h, int book) {
    const ArtDrawing::Book& b = ArtDrawing::book(book);
    s.roundRect(x, y, w, h, 8, rgb(b.sky.r, b.sky.g, b.sky.b));
    s.circle(x + w / 2, y + h * 0.42f, w * 0.28f, rgb(b.accent.r, b.accent.g, b.accent.b));
    s.rect(x, y + h * 0.78f, w, h * 0.22f, kWhite);
}

// The head starts at 0.5 of the size while the shaft runs to 0.55; the overlap keeps a gap from
// opening between them.
void downArrow(Sketch& s, float cx, float top, float size, SDL_Color c) {
    s.rect(cx - size * 0.16f, top, size * 0.32f, size * 0.55f, c);
    s.polygon({{cx - size * 0.45f, top + size * 0.5f}, {cx + size * 0.45f, top + size * 0.5f}, {cx, top + size}}, c);
}

void sparkle(Sketch& s, float x, float y, float r, SDL_Color c) { s.star(x, y, r, r * 0.4f, 4, c); }

bool helpDownload(const std::string& path) {
    Sketch s(480, 320);
    s.roundRect(0, 0, 480, 320, 36, rgb(225, 240, 255));
    tablet(s, 60, 50, 360, 240, rgb(255, 248, 230));
    // Two rows of four, books 0 to 3 above 4 to 7. A step of 76 leaves 16 pixels between covers,
    // and the row ends at 384, as far from the screen's right edge as it starts from the left.
    for (int i = 0; i < 4; ++i) miniCover(s, 96 + 76.0f * static_cast<float>(i), 92, 60, 80, i);
    for (int i = 0; i < 4; ++i) miniCover(s, 96 + 76.0f * static_cast<float>(i), 184, 60, 80, i + 4);
    // The pressed book glows and comes down into the tablet.
    s.ring(126, 132, 52, 8, rgb(255, 200, 40));
    // The offset also sets the opacity, 198 for the upper arrow and 220 for the lower, so the pair
    // grows stronger towards the book.
    for (float y : {18.0f, 40.0f}) downArrow(s, 126, y - 14, 34, rgb(60, 160, 240, 180 + static_cast<int>(y)));
    pointingHand(s, {140, 150}, 55, 110);
    sparkle(s, 200, 60, 16, rgb(255, 200, 40));
    return s.save(path);
}

// An open book lying on the table, seen from a little above: its two pages with a picture.
void openBook(Sketch& s, float cx, float cy, float w, float h) {
    s.polygon(
        {{cx - w / 2 - 6, cy + h / 2 + 8}, {cx + w / 2 + 6, cy + h / 2 + 8}, {cx + w / 2 - 20, cy - h / 2}, {cx - w / 2 + 20, cy - h / 2}},
        rgb(200, 90, 70));
    // Both pages share the edge at `cx`, so they meet without a gap. Their far edges are drawn in
    // by 24 pixels, which makes the book look as if it lies flat.
    s.polygon({{cx - w / 2, cy + h / 2}, {cx, cy + h / 2 - 6}, {cx, cy - h / 2 + 4}, {cx - w / 2 + 24, cy - h / 2 + 4}},
              rgb(255, 252, 240));
    s.polygon({{cx + w / 2, cy + h / 2}, {cx, cy + h / 2 - 6}, {cx, cy - h / 2 + 4}, {cx + w / 2 - 24, cy - h / 2 + 4}},
              rgb(250, 246, 232));
    s.circle(cx - w * 0.22f, cy - h * 0.05f, h * 0.2f, rgb(255, 190, 60));
    s.polygon({{cx + w * 0.08f, cy + h * 0.35f}, {cx + w * 0.22f, cy - h * 0.25f}, {cx + w * 0.38f, cy + h * 0.35f}}, rgb(90, 180, 90));
}

// The sun and the green hill on the screen repeat the colours used in openBook; change them in
// both places, or the screen no longer shows the same page.
bool helpCamera(const std::string& path) {
    Sketch s(480, 320);
    s.roundRect(0, 0, 480, 320, 36, rgb(255, 240, 220));
    s.rect(0, 250, 480, 70, rgb(230, 200, 160));
    openBook(s, 150, 250, 220, 90);
    // The tablet held up before the book: the book's picture is alive on its screen.
    s.line({{290, 160}, {170, 245}}, 4, rgb(255, 160, 40, 140));
    s.line({{300, 190}, {230, 250}}, 4, rgb(255, 160, 40, 140));
    tablet(s, 250, 30, 200, 170, rgb(140, 210, 255));
    s.circle(310, 115, 28, rgb(255, 190, 60));
    s.polygon({{360, 170}, {395, 80}, {430, 170}}, rgb(90, 180, 90));
    for (auto [x, y, r] : {std::tuple{300.0f, 60.0f, 16.0f}, {420.0f, 70.0f, 12.0f}, {350.0f, 150.0f, 10.0f}})
        sparkle(s, x, y, r, rgb(255, 230, 60));
    // The child's hands at the tablet's sides.
    for (float x : {250.0f, 450.0f}) {
        s.ellipse(x, 150, 26, 34, kInk);
        s.ellipse(x, 150, 22, 30, kSkin);
    }
    return s.save(path);
}

bool help3d(const std::string& path) {
    Sketch s(480, 320);
    s.roundRect(0, 0, 480, 320, 36, rgb(236, 230, 255));
    // The 3D button of a book, pressed.
    s.roundRect(60, 96, 140, 136, 34, rgb(100, 70, 190));
    s.roundRect(60, 88, 140, 136, 34, rgb(140, 100, 230));
    // The outline repeats its first corner to close. The next two lines add the three edges that
    // meet at the button's centre, (130, 156), and turn the hexagon into a cube.
    s.line({{130, 116}, {168, 136}, {168, 180}, {130, 200}, {92, 180}, {92, 136}, {130, 116}}, 9, kWhite);
    s.line({{92, 136}, {130, 156}, {168, 136}}, 9, kWhite);
    s.line({{130, 156}, {130, 200}}, 9, kWhite);
    pointingHand(s, {150, 200}, 60, 100);
    s.polygon({{222, 150}, {262, 150}, {262, 130}, {296, 160}, {262, 190}, {262, 170}, {222, 170}}, rgb(255, 170, 40));
    // The model it opens, turning under a finger.
    s.line(Sketch::arc(380, 160, 96, 30, 200, 340, 20), 10, rgb(255, 220, 120));
    s.circle(380, 160, 62, rgb(70, 110, 220));
    s.ellipse(380, 140, 50, 12, rgb(110, 150, 240));
    s.line(Sketch::arc(380, 160, 96, 30, 20, 160, 20), 10, rgb(255, 220, 120));
    s.line(Sketch::arc(380, 160, 86, 86, 60, 120, 12), 7, rgb(255, 150, 60));
    // The arrowhead sits at the arc's 120 degree end, near (337, 234), and has to move with the
    // arc's radius or angles.
    s.polygon({{322, 232}, {346, 246}, {330, 258}}, rgb(255, 150, 60));
    return s.save(path);
}

bool helpSwipe(const std::string& path) {
    Sketch s(480, 320);
    s.roundRect(0, 0, 480, 320, 36, rgb(225, 248, 230));
    for (int i = 0; i < 3; ++i) miniCover(s, 40 + 150.0f * static_cast<float>(i), 60, 110, 150, i);
    // Each stroke is shifted 30 pixels left and is fainter than the last: opacity 200, 140, 80.
    // The third ends at x = 150, the tip of the arrowhead.
    for (int i = 0; i < 3; ++i) s.line({{330.0f - 30 * i, 250}, {210.0f - 30 * i, 250}}, 6, rgb(90, 180, 110, 200 - 60 * i));
    s.polygon({{150, 250}, {180, 232}, {180, 268}}, rgb(90, 180, 110));
    pointingHand(s, {280, 160}, 70, 110);
    return s.save(path);
}

bool loadingArt(const std::string& path) {
    Sketch s(360, 360);
    s.circle(180, 180, 170, rgb(60, 90, 200));
    s.circle(180, 180, 150, rgb(80, 120, 230));
    // The fixed seed keeps the sky the same from run to run. Star centres stay between 60 and 300,
    // so even a corner is about 169.7 pixels from the middle, inside the disc of radius 170.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> p(60, 300), r(3, 8);
    // The two radii are drawn separately, but the outer is at least 3 * 1.6 = 4.8 and the inner at
    // most 8 * 0.6 = 4.8, so the points never turn inside out.
    for (int i = 0; i < 18; ++i) s.star(p(random), p(random), r(random) * 1.6f, r(random) * 0.6f, 4, rgb(255, 250, 200));
    // The rocket's points are written upright and tilted 40 degrees about the canvas centre; each
    // part must go through here to stay attached.
    auto turnedRocket = [&](std::vector<Point> points) { return Sketch::turned(std::move(points), 180, 180, 40); };
    s.polygon(turnedRocket({{160, 250}, {200, 250}, {180, 320}}), rgb(255, 170, 40));
    s.polygon(turnedRocket({{166, 250}, {194, 250}, {180, 290}}), rgb(255, 240, 120));
    s.polygon(turnedRocket({{150, 120}, {180, 60}, {210, 120}, {210, 250}, {150, 250}}), kWhite);
    s.polygon(turnedRocket({{150, 200}, {120, 260}, {150, 250}}), rgb(240, 80, 80));
    s.polygon(turnedRocket({{210, 200}, {240, 260}, {210, 250}}), rgb(240, 80, 80));
    // A circle looks the same when turned, so only its centre is: (180, 150) lands near (199,
    // 157).
    Point window = Sketch::turned({{180, 150}}, 180, 180, 40)[0];
    s.circle(window.x, window.y, 20, rgb(60, 90, 160));
    s.circle(window.x, window.y, 13, rgb(140, 210, 250));
    return s.save(path);
}

bool titleArt(const std::string& path) {
    constexpr float kW = 640, kH = 420;
    Sketch s(static_cast<int>(kW), static_cast<int>(kH));
    s.gradient(0, 0, kW, kH, rgb(40, 60, 150), rgb(120, 110, 220), 40);
    std::mt19937 random(77);
    std::uniform_real_distribution<float> x(30, kW - 30), y(20, 240), r(2, 5);
    for (int i = 0; i < 60; ++i) s.star(x(random), y(random), r(random) * 1.8f, r(random) * 0.7f, 4, rgb(255, 250, 210));
    s.line(Sketch::arc(530, 90, 80, 20, 180, 360, 24), 9, rgb(255, 220, 120));
    s.circle(530, 90, 48, rgb(250, 150, 60));
    s.line(Sketch::arc(530, 90, 80, 20, 0, 180, 24), 9, rgb(255, 220, 120));
    auto rocket = [&](std::vector<Point> points) { return Sketch::turned(std::move(points), 90, 140, 30); };
    s.polygon(rocket({{76, 190}, {104, 190}, {90, 236}}), rgb(255, 170, 40));
    s.polygon(rocket({{72, 110}, {90, 70}, {108, 110}, {108, 190}, {72, 190}}), kWhite);
    // This centre is already turned: (90, 126) on the upright hull, tilted 30 degrees about (90,
    // 140), gives about (97, 128). It does not follow a change to the tilt above.
    s.circle(97, 128, 10, rgb(90, 170, 240));
    // The ten books on their shelf.
    s.roundRect(40, 372, 560, 18, 8, rgb(170, 110, 70));
    for (int i = 0; i < 10; ++i) {
        const ArtDrawing::Book& b = ArtDrawing::book(i);
        // Heights cycle through 70, 82 and 94. Each top is the shelf's 372 less the height, so all
        // the books stand on the shelf.
        float bx = 62 + 52.0f * static_cast<float>(i), height = 70 + 12.0f * static_cast<float>(i % 3);
        s.roundRect(bx, 372 - height, 44, height, 6, rgb(b.sky.r, b.sky.g, b.sky.b));
        s.rect(bx + 6, 372 - height + 14, 32, 6, rgb(b.accent.r, b.accent.g, b.accent.b));
    }
    // Four dark copies, shifted diagonally, form the title's outline; the bright copy must come
    // after them.
    for (float dx : {-4.0f, 4.0f})
        for (float dy : {-4.0f, 4.0f}) s.text("누라 과학", 86, true, kW / 2 + dx, 156 + dy, kDark);
    s.text("누라 과학", 86, true, kW / 2, 156, rgb(255, 220, 90));
    s.text("열 권의 과학 그림책 친구", 30, true, kW / 2, 240, kWhite);
    return s.save(path);
}

}  // namespace

// Each picture is called before `&& ok`, so one failure does not skip the rest; the result is true
// only when all six succeed.
bool drawAll(const std::string& out) {
    bool ok = helpDownload(out + "/help_download.png");
    ok = helpCamera(out + "/help_camera.png") && ok;
    ok = help3d(out + "/help_3d.png") && ok;
    ok = helpSwipe(out + "/help_swipe.png") && ok;
    ok = loadingArt(out + "/loading_art.png") && ok;
    return titleArt(out + "/title_art.png") && ok;
}

}  // namespace Pictures
