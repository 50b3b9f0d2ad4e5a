/*
 * Paints a numbered book cover and saves it as a picture, choosing one of ten scenes by the
 * remainder of the book's index. draw() makes the canvas, runs the scene, then lays the spine and
 * the number badge over it before saving. Shapes cover what was painted before them, so the order
 * of calls within a scene is its depth, from back to front. Coordinates are plain canvas units
 * with y growing downwards, and scattered shapes come from fixed seeds.
 */
#include "tools/Covers.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/ArtDrawing.h"
#include "tools/Sketch.h"

namespace Covers {

namespace {

using Point = Sketch::Point;
const SDL_Color kWhite = rgb(255, 255, 255);
const SDL_Color kInk = rgb(45, 40, 60);

// Two eyes and a smile, so that every subject looks back at the child.
void friendlyFace(Sketch& s, float cx, float cy, float size) {
    // Everything scales with `size`. At size 90 the eyes sit 31.5 to either side with a radius of
    // 14.4, and both pupils shift 2.7 right and 1.8 down, so they look the same way.
    for (float side : {-1.0f, 1.0f}) {
        s.circle(cx + side * size * 0.35f, cy, size * 0.16f, kWhite);
        s.circle(cx + side * size * 0.35f + size * 0.03f, cy + size * 0.02f, size * 0.09f, kInk);
    }
    // As y grows downwards, the angles from 20 to 160 follow the lower half of the ellipse and
    // curve up at the ends as a smile.
    s.line(Sketch::arc(cx, cy + size * 0.18f, size * 0.28f, size * 0.2f, 20, 160, 12), size * 0.07f, kInk);
}

// Small shapes spread over the background, of the book's own seed: each cover is told apart
// at a glance, by a child and by the camera.
void sprinkle(Sketch& s, int seed, SDL_Color colour, float top, float bottom, int count) {
    // The same seed gives the same scatter at every run, so a cover drawn again keeps its pattern.
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> x(10, kWidth - 10), y(top, bottom), r(4, 12);
    for (int i = 0; i < count; ++i) {
        // Each shape takes three draws in this order; one more draw here would move all the shapes
        // after it.
        float px = x(random), py = y(random), pr = r(random);
        // Every third shape is a star: a count of 70 gives 24 stars and 46 discs. The growing
        // angle keeps the stars from all pointing the same way.
        if (i % 3 == 0) s.star(px, py, pr * 1.4f, pr * 0.6f, 5, colour, static_cast<float>(i * 17));
        else s.circle(px, py, pr * 0.6f, colour);
    }
}

void space(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(20, 30, 90), rgb(70, 50, 150));
    sprinkle(s, 11, rgb(255, 250, 200), 10, 560, 70);
    s.circle(390, 110, 40, rgb(230, 230, 240));
    s.circle(378, 100, 9, rgb(200, 200, 215));
    s.circle(402, 124, 7, rgb(200, 200, 215));
    // A ringed planet: the back of its ring, the planet, then the front of the ring.
    SDL_Color ring = rgb(255, 220, 120);
    s.line(Sketch::arc(240, 250, 190, 52, 180, 360, 40), 18, ring);
    s.circle(240, 250, 120, rgb(250, 150, 60));
    s.ellipse(240, 210, 110, 20, rgb(255, 180, 90));
    s.ellipse(240, 290, 100, 16, rgb(230, 120, 50));
    friendlyFace(s, 240, 250, 90);
    // Painted after the face, yet clear of it: the stroke's lowest part spans 293 to 311, while
    // the smile ends near 287.
    s.line(Sketch::arc(240, 250, 190, 52, 0, 180, 40), 18, ring);
    // A little rocket on its way.
    auto rocket = Sketch::turned({{96, 430}, {120, 380}, {144, 430}, {144, 490}, {96, 490}}, 120, 440, 25);
    // The flame turns about the same point and by the same angle as the hull, so the two stay
    // joined. The hull comes after it and covers the seam.
    s.polygon(Sketch::turned({{100, 490}, {140, 490}, {120, 535}}, 120, 440, 25), rgb(255, 170, 40));
    s.polygon(rocket, kWhite);
    // The window is given where it ends up and isn't turned, so a new angle for the rocket means
    // moving it by hand.
    s.circle(134, 440, 12, rgb(90, 170, 240));
}

void dinosaur(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(150, 220, 255), rgb(230, 250, 220));
    s.ellipse(90, 430, 160, 90, rgb(150, 200, 110));
    s.ellipse(420, 440, 170, 100, rgb(130, 190, 100));
    // The ground hides the lower part of both hills, leaving only their tops above 440.
    s.rect(0, 440, kWidth, 136, rgb(120, 190, 90));
    // From 470 down, even the largest star, 16.8 in radius, stays on the grass.
    sprinkle(s, 22, rgb(250, 240, 120), 470, 570, 30);
    SDL_Color body = rgb(110, 190, 80), belly = rgb(200, 235, 150);
    // Tail, body, neck and head of a long-necked friend.
    s.polygon({{60, 360}, {160, 300}, {200, 360}, {120, 380}}, body);
    // Body, neck and head overlap in one colour, so their joins don't show.
    s.ellipse(230, 330, 120, 80, body);
    s.ellipse(230, 360, 80, 40, belly);
    s.polygon({{280, 300}, {330, 150}, {370, 150}, {340, 310}}, body);
    s.ellipse(360, 140, 56, 40, body);
    // Here x is the middle of a leg, while the rectangle wants its left edge: 170 gives 152 to
    // 188. The legs end at 440, where the ground begins.
    for (float x : {170.0f, 210.0f, 260.0f, 300.0f}) s.roundRect(x - 18, 370, 36, 70, 14, mix(body, kInk, 0.15f));
    for (int i = 0; i < 5; ++i) {
        // Five back plates, each 36 wide, stand edge to edge from 140 to 320.
        float x = 140 + 36.0f * static_cast<float>(i);
        s.polygon({{x, 270 - (i == 2 ? 8.0f : 0)}, {x + 18, 232}, {x + 36, 270}}, rgb(250, 140, 40));
    }
    s.circle(372, 128, 9, kInk);
    s.circle(375, 125, 3, kWhite);
    s.line(Sketch::arc(372, 150, 22, 10, 20, 160, 10), 5, kInk);
    s.circle(392, 148, 8, rgb(255, 160, 160));
}

void sea(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(90, 200, 250), rgb(20, 90, 180));
    for (int i = 0; i < 6; ++i) {
        float x = 30 + 80.0f * static_cast<float>(i);
        // The two inner control points lie 30 to either side of x, which bends each weed into an
        // S.
        s.line(Sketch::curve({x, 576}, {x - 30, 500}, {x + 30, 460}, {x, 400}), 14, rgb(60, 180, 110));
    }
    s.rect(0, 500, kWidth, 38, rgb(240, 210, 140));
    std::mt19937 random(33);
    std::uniform_real_distribution<float> bx(20, 460), by(20, 380), br(5, 16);
    for (int i = 0; i < 22; ++i) s.ring(bx(random), by(random), br(random), 3, rgb(230, 250, 255, 200));
    SDL_Color fish = rgb(255, 150, 50);
    s.polygon({{110, 250}, {40, 180}, {50, 320}}, rgb(250, 110, 40));
    s.ellipse(240, 250, 150, 110, fish);
    // The stripes are cut to fit the body: at x 190 the ellipse runs from about 146 to 354,
    // against 145 to 355 here.
    for (float x : {190.0f, 260.0f}) s.polygon({{x, 145}, {x + 24, 145}, {x + 24, 355}, {x, 355}}, rgb(255, 255, 255, 200));
    // The body again, at about a third of full opacity, tints the stripes so that they seem part
    // of the fish.
    s.ellipse(240, 250, 150, 110, rgb(255, 150, 50, 90));
    s.polygon({{220, 150}, {260, 90}, {290, 150}}, rgb(250, 110, 40));
    s.circle(320, 230, 26, kWhite);
    s.circle(326, 232, 13, kInk);
    s.line(Sketch::arc(340, 280, 30, 18, 30, 150, 10), 7, kInk);
    s.polygon({{380, 420}, {420, 400}, {420, 440}}, rgb(250, 230, 60));
    s.ellipse(400, 420, 30, 18, rgb(250, 230, 60));
}

void insect(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(255, 240, 150), rgb(170, 220, 110));
    s.ellipse(240, 300, 220, 140, rgb(90, 170, 70));
    s.line({{40, 420}, {440, 180}}, 8, rgb(60, 130, 50));
    for (int i = 0; i < 5; ++i) {
        float x = 50 + 95.0f * static_cast<float>(i);
        // 1.256 is about a fifth of a full turn, which spaces five petals evenly around each
        // flower's middle.
        for (int p = 0; p < 5; ++p) s.circle(x + 12 * std::cos(p * 1.256f), 520 + 12 * std::sin(p * 1.256f), 9, kWhite);
        s.circle(x, 520, 7, rgb(250, 200, 40));
    }
    // A ladybird: legs, head, its red shell with black spots and the line between its wings.
    for (int i = 0; i < 3; ++i) {
        float y = 240 + 50.0f * static_cast<float>(i);
        // Both legs start on the centre line; the shell painted later hides where they meet.
        s.line({{240, y}, {120, y + 20}}, 8, kInk);
        s.line({{240, y}, {360, y + 20}}, 8, kInk);
    }
    s.circle(240, 160, 60, kInk);
    friendlyFace(s, 240, 150, 60);
    s.ellipse(240, 280, 120, 130, rgb(230, 40, 40));
    s.line({{240, 160}, {240, 405}}, 6, kInk);
    // The spots are mirrored about x 240, as 190 and 290 are. Naming the tuple in the first row
    // gives the list its type, so the other rows can be plain braces.
    for (auto [x, y, r] : {std::tuple{190.0f, 230.0f, 22.0f},
                           {290.0f, 230.0f, 22.0f},
                           {175.0f, 310.0f, 18.0f},
                           {305.0f, 310.0f, 18.0f},
                           {210.0f, 370.0f, 16.0f},
                           {270.0f, 370.0f, 16.0f}})
        s.circle(x, y, r, kInk);
    s.ellipse(200, 200, 30, 14, rgb(255, 140, 140, 160));
}

void weather(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(110, 190, 255), rgb(200, 235, 255));
    SDL_Color bands[] = {rgb(250, 90, 90), rgb(255, 170, 60), rgb(255, 230, 80), rgb(110, 200, 100), rgb(80, 150, 240)};
    // Each band's radius is 16 less than the one before, the same as the stroke's width, so the
    // colours touch without gaps: 230, 214, 198, 182, 166.
    for (int i = 0; i < 5; ++i) s.line(Sketch::arc(240, 520, 230 - 16.0f * i, 230 - 16.0f * i, 180, 360, 40), 16, bands[i]);
    for (int i = 0; i < 12; ++i) {
        // About a twelfth of a full turn. The rays run from 70 to 95 out, clear of the sun's disc
        // of 56.
        float a = static_cast<float>(i) * 0.5236f;
        s.line({{340 + 70 * std::cos(a), 130 + 70 * std::sin(a)}, {340 + 95 * std::cos(a), 130 + 95 * std::sin(a)}}, 10, rgb(255, 200, 40));
    }
    s.circle(340, 130, 56, rgb(255, 210, 60));
    SDL_Color cloud = kWhite;
    for (auto [x, y, r] : {std::tuple{150.0f, 260.0f, 70.0f}, {230.0f, 220.0f, 85.0f}, {310.0f, 270.0f, 65.0f}, {100.0f, 300.0f, 50.0f}})
        s.circle(x, y, r, cloud);
    // Fills the gaps beneath the puffs and gives the cloud its flat base.
    s.roundRect(60, 270, 320, 80, 40, cloud);
    friendlyFace(s, 220, 280, 80);
    for (int i = 0; i < 7; ++i) {
        // Odd drops hang 40 lower, in two staggered rows at 390 and 430. A triangle on top of a
        // disc makes each drop.
        float x = 90 + 45.0f * static_cast<float>(i), y = 390 + (i % 2) * 40.0f;
        s.polygon({{x, y - 22}, {x - 10, y}, {x + 10, y}}, rgb(60, 140, 240));
        s.circle(x, y + 2, 10, rgb(60, 140, 240));
    }
}

void plant(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(255, 245, 200), rgb(200, 240, 190));
    sprinkle(s, 66, rgb(150, 210, 120), 20, 400, 30);
    s.polygon({{150, 400}, {330, 400}, {310, 530}, {170, 530}}, rgb(200, 110, 60));
    s.roundRect(140, 385, 200, 30, 10, rgb(220, 130, 70));
    s.line(Sketch::curve({240, 392}, {230, 330}, {250, 280}, {240, 210}), 14, rgb(60, 150, 60));
    // The curve closes with a straight edge from its end to its start; the triangle below shares
    // that edge and fills the leaf's underside. The left leaf is made the same way.
    s.polygon(Sketch::curve({240, 340}, {300, 280}, {380, 300}, {380, 330}), rgb(80, 180, 80));
    s.polygon({{240, 340}, {380, 330}, {300, 360}}, rgb(80, 180, 80));
    s.polygon(Sketch::curve({240, 300}, {180, 240}, {100, 260}, {100, 290}), rgb(80, 180, 80));
    s.polygon({{240, 300}, {100, 290}, {180, 320}}, rgb(80, 180, 80));
    for (int p = 0; p < 8; ++p) {
        // About an eighth of a full turn. Neighbouring petals lie some 47 apart with a radius of
        // 40, so they overlap into a closed ring, whose middle the yellow disc covers.
        float a = static_cast<float>(p) * 0.785f;
        s.ellipse(240 + 62 * std::cos(a), 170 + 62 * std::sin(a), 40, 40, rgb(250, 110, 160));
    }
    s.circle(240, 170, 52, rgb(255, 210, 60));
    friendlyFace(s, 240, 165, 52);
}

void body(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(255, 210, 210), rgb(255, 170, 180));
    sprinkle(s, 77, rgb(255, 240, 240), 20, 560, 40);
    SDL_Color skin = rgb(255, 215, 180), hair = rgb(90, 60, 40);
    s.roundRect(150, 330, 180, 200, 60, rgb(80, 150, 230));
    // The hair is a larger disc behind the face. The ellipse painted after the face brings it down
    // to 195 over the forehead, above the eyes.
    s.circle(240, 220, 120, hair);
    s.circle(240, 240, 105, skin);
    s.ellipse(240, 150, 110, 45, hair);
    s.circle(128, 250, 22, skin);
    s.circle(352, 250, 22, skin);
    friendlyFace(s, 240, 245, 110);
    s.circle(180, 280, 16, rgb(255, 150, 150));
    s.circle(300, 280, 16, rgb(255, 150, 150));
    // A heart on the shirt.
    s.circle(222, 420, 20, rgb(230, 40, 70));
    s.circle(258, 420, 20, rgb(230, 40, 70));
    // The top corners, at 204 and 276, lie just inside the outer edges of the two discs, so the
    // three shapes read as one heart.
    s.polygon({{204, 428}, {276, 428}, {240, 468}}, rgb(230, 40, 70));
}

void lightAndSound(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(120, 80, 200), rgb(60, 40, 130));
    for (int i = 0; i < 10; ++i) {
        // Ten rays, about 20 degrees apart, fan from the left over the top to the right; negative
        // angles point up. The lower side is left free for the bulb's socket.
        float a = -3.1416f + static_cast<float>(i) * 0.349f;
        s.line({{180 + 110 * std::cos(a), 200 + 110 * std::sin(a)}, {180 + 150 * std::cos(a), 200 + 150 * std::sin(a)}}, 10,
               rgb(255, 230, 120));
    }
    s.circle(180, 200, 95, rgb(255, 230, 90));
    s.circle(180, 200, 70, rgb(255, 245, 170));
    s.roundRect(140, 290, 80, 60, 12, rgb(180, 180, 195));
    for (float y : {305.0f, 325.0f}) s.rect(140, y, 80, 6, rgb(140, 140, 160));
    friendlyFace(s, 180, 195, 80);
    // Notes that fly from a speaker.
    s.roundRect(300, 360, 130, 170, 20, rgb(250, 150, 60));
    s.circle(365, 420, 36, rgb(120, 60, 40));
    s.circle(365, 490, 18, rgb(120, 60, 40));
    for (auto [x, y] : {std::pair{360.0f, 250.0f}, {420.0f, 180.0f}, {300.0f, 120.0f}}) {
        s.ellipse(x, y, 22, 16, kWhite);
        // Stem and flag are measured from the note's head, so one pair of numbers moves the whole
        // note.
        s.line({{x + 18, y}, {x + 18, y - 70}, {x + 44, y - 56}}, 8, kWhite);
    }
}

void robot(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(190, 210, 230), rgb(120, 150, 180));
    for (int i = 0; i < 8; ++i) s.ring(60.0f * static_cast<float>(i) + 30, 512, 20, 6, rgb(100, 120, 150));
    SDL_Color metal = rgb(200, 210, 225), dark = rgb(90, 100, 120), glow = rgb(70, 220, 240);
    s.line({{240, 70}, {240, 40}}, 8, dark);
    s.circle(240, 36, 16, rgb(250, 80, 80));
    s.roundRect(140, 70, 200, 150, 36, metal);
    s.roundRect(160, 100, 160, 80, 24, dark);
    s.circle(205, 140, 20, glow);
    s.circle(275, 140, 20, glow);
    s.line(Sketch::arc(240, 165, 30, 12, 20, 160, 10), 6, glow);
    s.roundRect(150, 235, 180, 170, 30, metal);
    s.roundRect(190, 270, 100, 60, 12, glow);
    // Both arms stand 130 from the centre line at 240; keep the two values mirrored when moving
    // them.
    for (float x : {110.0f, 370.0f}) {
        s.roundRect(x - 22, 250, 44, 130, 20, metal);
        s.circle(x, 390, 26, dark);
    }
    // The legs start at 400 and the trunk ends at 405, so no gap shows between them.
    for (float x : {195.0f, 285.0f}) s.roundRect(x - 22, 400, 44, 90, 16, dark);
}

void volcano(Sketch& s) {
    s.gradient(0, 0, kWidth, kHeight, rgb(255, 190, 120), rgb(250, 120, 80));
    for (auto [x, y, r] : {std::tuple{200.0f, 90.0f, 50.0f}, {260.0f, 70.0f, 60.0f}, {310.0f, 110.0f, 45.0f}})
        s.circle(x, y, r, rgb(200, 190, 200));
    s.polygon({{20, 520}, {190, 200}, {290, 200}, {460, 520}}, rgb(150, 90, 60));
    // The lava shares its upper corners with the mountain's flat top, so it fills the crater from
    // edge to edge.
    s.polygon({{190, 200}, {290, 200}, {275, 240}, {205, 240}}, rgb(255, 90, 30));
    s.polygon({{230, 230}, {250, 230}, {300, 420}, {270, 400}, {240, 440}}, rgb(255, 120, 40));
    friendlyFace(s, 240, 330, 90);
    for (auto [x, y] : {std::pair{170.0f, 160.0f}, {320.0f, 150.0f}, {250.0f, 130.0f}}) s.circle(x, y, 12, rgb(255, 80, 30));
    // Painted last, so the mountain's foot, which reaches 520, sinks into the grass at 500.
    s.rect(0, 500, kWidth, 76, rgb(110, 170, 80));
}

void badge(Sketch& s, int number) {
    // The shadow lies 2 right of and 4 below the disc, so only a thin rim of it shows.
    s.circle(58, 60, 38, rgb(0, 0, 0, 60));
    s.circle(56, 56, 38, kWhite);
    s.text(std::to_string(number), 44, true, 56, 56, kInk);
}

}  // namespace

// `index` counts from 0 and must not be negative, as its remainder picks a table entry. Index 12
// gives the sea scene with a badge of 13. The result is false when the canvas can't be made or the
// saving fails.
bool draw(int index, const std::string& path) {
    static const std::function<void(Sketch&)> subjects[] = {space, dinosaur, sea,           insect, weather,
                                                            plant, body,     lightAndSound, robot,  volcano};
    Sketch s(kWidth, kHeight);
    if (!s.ok()) return false;
    subjects[index % 10](s);
    // The book's edge: a spine of its colour down the left.
    const ArtDrawing::Book& book = ArtDrawing::book(index);
    // Painted over the finished scene and slightly see-through. It ends at 14, left of the badge,
    // whose disc begins at 18.
    s.rect(0, 0, 14, kHeight, rgb(book.sky.r, book.sky.g, book.sky.b, 200));
    badge(s, index + 1);
    return s.save(path);
}

}  // namespace Covers
