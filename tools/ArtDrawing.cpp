/*
 * Paints simple shapes, text and blank canvases on SDL surfaces and saves them as PNG. Curved and
 * slanted shapes are built from rows one pixel high, all passing through fillRect, which
 * overwrites pixels, alpha included, and is clipped by SDL at the surface's edge. Colours must
 * already be mapped to the surface's format. blitCentred and save free the surface they are
 * handed.
 */
#include "tools/ArtDrawing.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

namespace ArtDrawing {

namespace {
const Book kBooks[] = {
    {"우주", {40, 60, 140, 255}, {255, 230, 90, 255}},       {"공룡", {120, 190, 80, 255}, {250, 140, 40, 255}},
    {"바다", {40, 150, 220, 255}, {255, 255, 255, 255}},     {"곤충", {250, 200, 60, 255}, {90, 60, 30, 255}},
    {"날씨", {120, 200, 250, 255}, {255, 255, 255, 255}},    {"식물", {90, 180, 110, 255}, {250, 240, 120, 255}},
    {"우리 몸", {250, 150, 150, 255}, {255, 250, 240, 255}}, {"빛과 소리", {170, 110, 220, 255}, {255, 220, 80, 255}},
    {"로봇", {150, 160, 175, 255}, {60, 220, 240, 255}},     {"화산", {220, 90, 60, 255}, {255, 200, 60, 255}},
};
}  // namespace

// An index out of range takes the nearest end: -1 gives the first book, 12 the last. The 9 must
// follow the table's length.
const Book& book(int index) { return kBooks[std::clamp(index, 0, 9)]; }

// Bold falls back to the regular face; an empty string means neither file exists.
std::string findFont(bool bold) {
    for (const char* path :
         {bold ? "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf" : "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
          "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"})
        if (std::filesystem::exists(path)) return path;
    return {};
}

void fillRect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 colour) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(surface, &r, colour);
}

void fillCircle(SDL_Surface* surface, int cx, int cy, int r, Uint32 colour) {
    for (int dy = -r; dy <= r; ++dy) {
        // Half the row's width by Pythagoras: r = 5 and dy = 3 give 4, a row of 9 pixels.
        int half = static_cast<int>(std::sqrt(static_cast<double>(r * r - dy * dy)));
        fillRect(surface, cx - half, cy + dy, 2 * half + 1, 1, colour);
    }
}

void fillEllipse(SDL_Surface* surface, int cx, int cy, int rx, int ry, Uint32 colour) {
    // Also keeps the division by ry below from meeting zero.
    if (rx <= 0 || ry <= 0) return;
    for (int dy = -ry; dy <= ry; ++dy) {
        double t = static_cast<double>(dy) / ry;
        int half = static_cast<int>(rx * std::sqrt(std::max(0.0, 1 - t * t)));
        fillRect(surface, cx - half, cy + dy, 2 * half + 1, 1, colour);
    }
}

void fillTriangle(SDL_Surface* surface, SDL_Point a, SDL_Point b, SDL_Point c, Uint32 colour) {
    int top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
    for (int y = top; y <= bottom; ++y) {
        double lo = 1e9, hi = -1e9;
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            // Skips edges that miss this row, and level ones, which would divide by zero; the
            // other two edges supply their ends.
            if ((y < p.y && y < q.y) || (y > p.y && y > q.y) || p.y == q.y) continue;
            double x = p.x + static_cast<double>(y - p.y) * (q.x - p.x) / (q.y - p.y);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo > hi) continue;
        fillRect(surface, static_cast<int>(lo), y, static_cast<int>(hi - lo) + 1, 1, colour);
    }
}

void fillRoundRect(SDL_Surface* surface, int x, int y, int w, int h, int r, Uint32 colour) {
    fillRect(surface, x + r, y, w - 2 * r, h, colour);
    fillRect(surface, x, y + r, w, h - 2 * r, colour);
    // The extra -1 keeps the right and bottom circles inside: x = 0, w = 10, r = 3 centres at 6
    // and reaches 9.
    for (auto [cx, cy] : {std::pair{x + r, y + r}, {x + w - r - 1, y + r}, {x + r, y + h - r - 1}, {x + w - r - 1, y + h - r - 1}})
        fillCircle(surface, cx, cy, r, colour);
}

void thickLine(SDL_Surface* surface, SDL_Point a, SDL_Point b, int width, Uint32 colour) {
    double length = std::hypot(b.x - a.x, b.y - a.y);
    // Circles sit about a third of the width apart; at least one step avoids dividing by zero when
    // both ends coincide.
    int steps = std::max(1, static_cast<int>(length / std::max(1.0, width / 3.0)));
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        fillCircle(surface, static_cast<int>(a.x + (b.x - a.x) * t), static_cast<int>(a.y + (b.y - a.y) * t), width / 2, colour);
    }
}

// Takes ownership of text; null draws nothing.
void blitCentred(SDL_Surface* text, SDL_Surface* onto, int cx, int cy) {
    if (!text) return;
    SDL_Rect at{cx - text->w / 2, cy - text->h / 2, text->w, text->h};
    SDL_BlitSurface(text, nullptr, onto, &at);
    SDL_FreeSurface(text);
}

SDL_Surface* transparentSurface(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    return surface;
}

// Frees the surface even when writing fails, so callers must not use it afterwards.
bool save(SDL_Surface* surface, const std::string& path) {
    bool ok = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (surface) SDL_FreeSurface(surface);
    return ok;
}

}  // namespace ArtDrawing
