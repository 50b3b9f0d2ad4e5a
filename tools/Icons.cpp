/*
 * Draws the buttons, state markers and pointing hand, and saves each as a PNG in the given folder.
 * A button is a coloured face with a sign on it; the sign's function runs twice, first as a faint
 * shadow a little lower, then in white. Sign functions therefore take a vertical offset and a
 * colour, and those with cut-out details use the colour's alpha to tell the two passes apart.
 * Markers have a smaller canvas and a single pass. One picture that fails to save does not stop
 * the others, but makes the whole result false.
 */
#include "tools/Icons.h"

#include <cmath>
#include <functional>
#include <vector>

#include "tools/Pictures.h"
#include "tools/Sketch.h"

namespace Icons {

namespace {

// The faces and signs use fixed coordinates on a canvas of this size, centred on x = 96; changing
// the number alone would not scale them.
constexpr int kSize = 192;
const SDL_Color kWhite = rgb(255, 255, 255);

enum class Shape { Tile, Round };

// The face of a button: its colour, a deeper edge under it and a soft light on top, so it
// reads as something to press.
void face(Sketch& s, SDL_Color colour, Shape shape) {
    SDL_Color edge = mix(colour, rgb(0, 0, 0), 0.28f);
    SDL_Color light = mix(colour, kWhite, 0.35f);
    if (shape == Shape::Round) {
        // The edge goes first and the face covers it 8 higher, which leaves a rim showing below.
        // With radius 88 and centre y 100, the edge reaches down to 188, inside the 192 canvas.
        s.circle(96, 100, 88, edge);
        s.circle(96, 92, 88, colour);
        s.ellipse(96, 46, 56, 26, rgb(light.r, light.g, light.b, 110));
    } else {
        // The same 8 of edge as on the round face: the edge runs from y 14 to 186, the face from 6
        // to 178.
        s.roundRect(6, 14, 180, 172, 46, edge);
        s.roundRect(6, 6, 180, 172, 46, colour);
        s.roundRect(22, 16, 148, 52, 26, rgb(light.r, light.g, light.b, 100));
    }
}

// A sign's soft shadow first, then the sign: what `draw` paints at the offset given.
void sign(Sketch& s, const std::function<void(Sketch&, float dy, SDL_Color)>& draw) {
    // The shadow must come first, or it would darken the white sign. Its alpha of 45 also tells a
    // sign that this is the shadow pass.
    draw(s, 5, rgb(0, 0, 0, 45));
    draw(s, 0, kWhite);
}

// Takes its own copy of the points, so the caller's list keeps its place.
std::vector<Sketch::Point> at(std::vector<Sketch::Point> points, float dy) {
    for (auto& p : points) p.y += dy;
    return points;
}

void back(Sketch& s, float dy, SDL_Color c) {
    s.polygon(at({{42, 92}, {94, 44}, {94, 72}, {148, 72}, {148, 112}, {94, 112}, {94, 140}}, dy), c);
}

// The walls start at y 88, above the roof's lower edge at 94, so the pieces overlap and leave no
// gap.
void home(Sketch& s, float dy, SDL_Color c) {
    s.polygon(at({{40, 94}, {96, 42}, {152, 94}}, dy), c);
    s.rect(58, 88 + dy, 76, 56, c);
    s.rect(122, 50 + dy, 16, 30, c);
}

void cameraSign(Sketch& s, float dy, SDL_Color c, SDL_Color lens) {
    s.roundRect(70, 52 + dy, 52, 24, 8, c);
    s.roundRect(36, 66 + dy, 120, 80, 18, c);
    // The lens is left out of the shadow pass, which needs just the outline; opaque circles there
    // would put the face's colour into the shadow. Each ring is painted over the larger one before
    // it.
    if (c.a == 255) {
        s.circle(96, 106 + dy, 30, lens);
        s.circle(96, 106 + dy, 19, c);
        s.circle(96, 106 + dy, 11, lens);
        s.circle(136, 82 + dy, 6, lens);
    }
}

void pause(Sketch& s, float dy, SDL_Color c) {
    s.roundRect(58, 50 + dy, 28, 84, 10, c);
    s.roundRect(106, 50 + dy, 28, 84, 10, c);
}

void play(Sketch& s, float dy, SDL_Color c) {
    s.polygon(at({{68, 46}, {68, 138}, {146, 92}}, dy), c);
    // The outline returns to its first point to close the triangle, and its width of 12 thickens
    // the shape by about 6 on each side.
    s.line(at({{68, 46}, {68, 138}, {146, 92}, {68, 46}}, dy), 12, c);
}

void stop(Sketch& s, float dy, SDL_Color c) { s.roundRect(56, 50 + dy, 80, 80, 14, c); }

void speaker(Sketch& s, float dy, SDL_Color c) { s.polygon(at({{34, 74}, {58, 74}, {88, 46}, {88, 138}, {58, 110}, {34, 110}}, dy), c); }

void soundOn(Sketch& s, float dy, SDL_Color c) {
    speaker(s, dy, c);
    // Angles count from the right, so -50 to 50 is an arc that opens toward the speaker on its
    // left. The second arc is the wider wave.
    s.line(at(Sketch::arc(94, 92, 22, 24, -50, 50, 12), dy), 11, c);
    s.line(at(Sketch::arc(94, 92, 46, 48, -50, 50, 16), dy), 11, c);
}

void soundOff(Sketch& s, float dy, SDL_Color c) {
    speaker(s, dy, c);
    s.line(at({{110, 70}, {152, 114}}, dy), 13, c);
    s.line(at({{152, 70}, {110, 114}}, dy), 13, c);
}

void bin(Sketch& s, float dy, SDL_Color c, SDL_Color inside) {
    s.roundRect(80, 38 + dy, 32, 16, 6, c);
    s.roundRect(50, 50 + dy, 92, 16, 6, c);
    s.polygon(at({{58, 72}, {134, 72}, {126, 144}, {66, 144}}, dy), c);
    // The slots have no dy because they are drawn in the white pass alone, where sign gives 0.
    if (c.a == 255)
        for (float x : {80.0f, 96.0f, 112.0f}) s.roundRect(x - 4, 84, 8, 48, 4, inside);
}

void check(Sketch& s, float dy, SDL_Color c) { s.line(at({{52, 96}, {82, 126}, {140, 62}}, dy), 22, c); }

void question(Sketch& s, float dy, SDL_Color c) { s.text("?", 130, true, 96, 92 + dy, c); }

// A framed picture with a round badge on its lower right corner. The parts in the inside colour
// look like holes in the sign, since the caller passes the button's own face colour. They are
// skipped for the shadow and so need no dy.
void savePicture(Sketch& s, float dy, SDL_Color c, SDL_Color inside) {
    s.roundRect(34, 44 + dy, 112, 88, 12, c);
    if (c.a == 255) {
        s.roundRect(44, 54, 92, 68, 8, inside);
        s.polygon({{50, 116}, {78, 80}, {100, 108}, {112, 94}, {130, 116}}, c);
        s.circle(116, 70, 9, c);
    }
    // Drawn after the picture so that it covers the frame's corner; the arrow then goes on top of
    // it.
    s.circle(138, 132 + dy, 28, c);
    if (c.a == 255) {
        s.rect(133, 112, 10, 24, inside);
        s.polygon({{122, 130}, {154, 130}, {138, 148}}, inside);
    }
}

void cross(Sketch& s, float dy, SDL_Color c) {
    s.line(at({{62, 58}, {130, 126}}, dy), 24, c);
    s.line(at({{130, 58}, {62, 126}}, dy), 24, c);
}

void chevron(Sketch& s, float dy, SDL_Color c, bool right) {
    // The two directions mirror each other about x = 96: a tip at 122 becomes 192 - 122 = 70, and
    // a tail at 78 becomes 114.
    float tip = right ? 122 : 70, tail = right ? 78 : 114;
    s.line(at({{tail, 46}, {tip, 92}, {tail, 138}}, dy), 26, c);
}

// A point `distance` along the direction `degrees` (clockwise from the right).
Sketch::Point toward(Sketch::Point from, float degrees, float distance) {
    // The picture's y grows downward, so a positive angle turns clockwise: 90 degrees and 42 from
    // (96, 94) gives (96, 136).
    float a = degrees * 3.14159265f / 180;
    return {from.x + distance * std::cos(a), from.y + distance * std::sin(a)};
}

void turnBack(Sketch& s, float dy, SDL_Color c) {
    // Most of a circle, clockwise, with its head where it ends.
    s.line(at(Sketch::arc(96, 94, 42, 42, -60, 200, 28), dy), 17, c);
    // Centre, radius and the angle 200 repeat those of the arc above, so the head sits on its end,
    // near (56.5, 79.6) when dy is 0. Change them together.
    Sketch::Point end = toward({96, 94 + dy}, 200, 42);
    // Travel along a clockwise arc points 90 degrees past the radius. The head's tip lies 26 that
    // way, and its two base corners lie 24 to either side, along the radius.
    float ahead = 200 + 90;
    s.polygon({toward(end, ahead, 26), toward(end, ahead + 90, 24), toward(end, ahead - 90, 24)}, c);
}

// A cube in the tile's upper part: the word "3D" goes beneath it.
void cube(Sketch& s, float dy, SDL_Color c) {
    // Shrinks the cube to 0.62 about its centre and moves that centre from y 95 to 66, so heights
    // 40 to 150 become about 32 to 100. dy is added after the scaling, which keeps the shadow's
    // offset at its full 5.
    auto p = [dy](float x, float y) { return Sketch::Point{96 + (x - 96) * 0.62f, 66 + (y - 95) * 0.62f + dy}; };
    // The outline is a closed hexagon; the next two lines add the three inner edges that meet at
    // the near corner.
    s.line({p(96, 40), p(146, 66), p(146, 124), p(96, 150), p(46, 124), p(46, 66), p(96, 40)}, 10, c);
    s.line({p(46, 66), p(96, 92), p(146, 66)}, 10, c);
    s.line({p(96, 92), p(96, 150)}, 10, c);
}

// The name doubles as the file name without its extension. The function object lets plain
// functions and lambdas with a captured colour share one table.
struct Button {
    const char* name;
    SDL_Color colour;
    Shape shape;
    std::function<void(Sketch&, float, SDL_Color)> draw;
};

bool drawButton(const Button& b, const std::string& out) {
    Sketch s(kSize, kSize);
    face(s, b.colour, b.shape);
    sign(s, b.draw);
    return s.save(out + "/" + b.name + ".png");
}

// A state marker: a small round badge with a white rim, read as a label, not as a button.
bool drawMarker(const std::string& name, SDL_Color colour, const std::function<void(Sketch&)>& draw, const std::string& out) {
    // Markers have their own 96 by 96 canvas, so button signs would not fit here. The white disc
    // of radius 44 under the coloured one of 37 leaves a rim of 7.
    Sketch s(96, 96);
    s.circle(48, 50, 44, rgb(0, 0, 0, 50));
    s.circle(48, 47, 44, kWhite);
    s.circle(48, 47, 37, colour);
    draw(s);
    return s.save(out + "/" + name + ".png");
}

// A hand that points up and to the left, as a child's hand comes to what it presses; its
// fingertip at the picture's top left quarter.
bool drawHand(const std::string& out) {
    Sketch s(160, 200);
    Pictures::pointingHand(s, {46, 20}, 62, 116);
    return s.save(out + "/hand.png");
}

}  // namespace

bool drawAll(const std::string& out) {
    const SDL_Color sky = rgb(60, 160, 240), green = rgb(70, 190, 110), orange = rgb(255, 150, 40), yellow = rgb(250, 190, 40),
                    red = rgb(240, 90, 80), purple = rgb(140, 100, 230), grey = rgb(150, 160, 175), blue = rgb(50, 130, 230),
                    teal = rgb(40, 180, 190), amber = rgb(235, 140, 30);
    // Where a lambda captures a colour, it must be the same as the entry's face colour, or the
    // cut-out details no longer look like holes: btn_trash uses red for both.
    const std::vector<Button> buttons = {
        {"btn_back", sky, Shape::Tile, back},
        {"btn_home", green, Shape::Tile, home},
        {"btn_camera", orange, Shape::Tile, [orange](Sketch& s, float dy, SDL_Color c) { cameraSign(s, dy, c, orange); }},
        {"btn_pause", yellow, Shape::Tile, pause},
        {"btn_play", green, Shape::Tile, play},
        {"btn_stop", red, Shape::Tile, stop},
        {"btn_sound_on", blue, Shape::Tile, soundOn},
        {"btn_sound_off", grey, Shape::Tile, soundOff},
        {"btn_trash", red, Shape::Tile, [red](Sketch& s, float dy, SDL_Color c) { bin(s, dy, c, red); }},
        {"btn_done", green, Shape::Tile, check},
        {"btn_help", purple, Shape::Tile, question},
        {"btn_save", teal, Shape::Tile, [teal](Sketch& s, float dy, SDL_Color c) { savePicture(s, dy, c, teal); }},
        {"btn_close", red, Shape::Round, cross},
        {"btn_left", sky, Shape::Round, [](Sketch& s, float dy, SDL_Color c) { chevron(s, dy, c, false); }},
        {"btn_right", sky, Shape::Round, [](Sketch& s, float dy, SDL_Color c) { chevron(s, dy, c, true); }},
        {"btn_reset", purple, Shape::Tile, turnBack},
        {"btn_3d", purple, Shape::Tile, cube},
        {"btn_ok", green, Shape::Round, check},
    };
    bool ok = true;
    // The drawing call stands before "&& ok", so it runs even after an earlier failure; the other
    // way round, the first failure would skip the remaining buttons. The markers and the hand
    // below keep the same order.
    for (const auto& b : buttons) ok = drawButton(b, out) && ok;
    ok = drawMarker(
             "mark_get", sky,
             [](Sketch& s) {
                 s.rect(42, 26, 12, 26, kWhite);
                 s.polygon({{30, 48}, {66, 48}, {48, 68}}, kWhite);
                 s.roundRect(28, 66, 40, 8, 4, kWhite);
             },
             out) &&
         ok;
    ok = drawMarker(
             "mark_ready", green,
             [](Sketch& s) {
                 s.line({{30, 48}, {44, 62}, {68, 34}}, 10, kWhite);
             },
             out) &&
         ok;
    ok = drawMarker(
             "mark_remove", red,
             [red](Sketch& s) {
                 // The lid and body are white, and the two slots repeat the badge's red to look
                 // cut through.
                 s.roundRect(30, 26, 36, 8, 4, kWhite);
                 s.polygon({{34, 38}, {62, 38}, {58, 70}, {38, 70}}, kWhite);
                 for (float x : {43.0f, 53.0f}) s.rect(x - 2, 44, 4, 20, red);
             },
             out) &&
         ok;
    // A book not yet out: an hourglass on amber, no arrow, nothing that reads as a press.
    ok = drawMarker(
             "mark_soon", amber,
             [](Sketch& s) {
                 s.roundRect(28, 22, 40, 8, 4, kWhite);
                 s.roundRect(28, 64, 40, 8, 4, kWhite);
                 // The two triangles meet at (48, 47), the centre of the badge, to form the
                 // glass's neck.
                 s.polygon({{34, 30}, {62, 30}, {48, 47}}, kWhite);
                 s.polygon({{48, 47}, {62, 64}, {34, 64}}, kWhite);
             },
             out) &&
         ok;
    return drawHand(out) && ok;
}

}  // namespace Icons
