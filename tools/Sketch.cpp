/*
 * Turns shapes given in picture pixels into rows of filled samples on an enlarged RGBA surface,
 * then reduces that surface to the picture. Rectangles, gradients, ellipses and polygons work out
 * where a row starts and ends and hand it to span, which blends it in; strokes, stars and rings
 * are built from those shapes. Text goes round span: SDL_ttf renders it at the enlarged size and
 * SDL blits it. Drawing order matters, since later shapes cover earlier ones. The surface and the
 * font cache live as long as the object, and save only reads the surface.
 */
#include "tools/Sketch.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/ArtDrawing.h"

// Out-of-range values are clamped, not wrapped: rgb(300, -5, 0, 255) gives red 255 and green 0.
SDL_Color rgb(int r, int g, int b, int a) {
    auto c = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
    return {c(r), c(g), c(b), c(a)};
}

// The difference is taken as int, so it may be negative: from 200 to 100 at share 0.25 gives 175.
// A share outside 0 to 1 overshoots and is then clamped by rgb.
SDL_Color mix(SDL_Color a, SDL_Color b, float share) {
    auto m = [share](Uint8 x, Uint8 y) { return static_cast<int>(std::lround(x + (y - x) * share)); };
    return rgb(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

namespace {
constexpr float kDegrees = std::numbers::pi_v<float> / 180;
}

// A detail below 1 is raised to 1, because save divides by its square. The body has to use detail_
// and not the raw argument.
Sketch::Sketch(int width, int height, int detail) : width_(width), height_(height), detail_(std::max(1, detail)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width * detail_, height * detail_, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) SDL_FillRect(surface_, nullptr, 0);
}

// The cache also holds null for fonts that did not open. Fonts have to be closed before TTF_Quit,
// so a Sketch that drew text must be gone by then.
Sketch::~Sketch() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (surface_) SDL_FreeSurface(surface_);
}

// Takes surface samples, not picture pixels, and fills those whose centre lies between the ends:
// from 1.2 to 3.6 fills 1, 2 and 3, with centres 1.5, 2.5 and 3.5. Parts outside the surface are
// cut off.
void Sketch::span(int row, float from, float to, SDL_Color c) {
    if (!surface_ || row < 0 || row >= surface_->h || c.a == 0) return;
    int first = std::max(0, static_cast<int>(std::ceil(from - 0.5f)));
    int last = std::min(surface_->w - 1, static_cast<int>(std::floor(to - 0.5f)));
    auto* pixels = static_cast<Uint8*>(surface_->pixels) + row * surface_->pitch;
    float a = c.a / 255.0f;
    for (int x = first; x <= last; ++x) {
        Uint8* p = pixels + x * 4;
        float da = p[3] / 255.0f;
        // The colours are stored unmultiplied by alpha, hence the division by the resulting cover.
        // Over an empty sample the new colour comes through unchanged; at alpha 128, 100 over an
        // opaque 200 gives 150.
        float out = a + da * (1 - a);
        auto blend = [&](Uint8 s, Uint8 d) { return static_cast<Uint8>(std::lround((s * a + d * da * (1 - a)) / std::max(out, 1e-6f))); };
        p[0] = blend(c.r, p[0]);
        p[1] = blend(c.g, p[1]);
        p[2] = blend(c.b, p[2]);
        p[3] = static_cast<Uint8>(std::lround(out * 255));
    }
}

void Sketch::rect(float x, float y, float w, float h, SDL_Color c) {
    float d = static_cast<float>(detail_);
    // Starts at the first row whose centre is not above the top and stops before the bottom, so
    // rectangles stacked edge to edge share no row. With y 1, h 0.5 and detail 4 it fills rows 4
    // and 5.
    for (int row = static_cast<int>(std::ceil(y * d - 0.5f)); static_cast<float>(row) + 0.5f < (y + h) * d; ++row)
        span(row, x * d, (x + w) * d, c);
}

float Sketch::cornerInset(float y, float top, float height, float radius) {
    radius = std::clamp(radius, 0.0f, height / 2);
    float fromEdge = std::min(y - top, top + height - y);
    if (fromEdge >= radius) return 0;
    // Pythagoras in the corner's circle: with radius 10, a row 4 from the edge has dy 6, the
    // circle reaches 8 sideways there, and the inset is 2.
    float dy = radius - fromEdge;
    return radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
}

void Sketch::gradient(float x, float y, float w, float h, SDL_Color top, SDL_Color bottom, float radius) {
    float d = static_cast<float>(detail_);
    // The radius is held to half the width here and to half the height in cornerInset, so the two
    // insets cannot cross.
    radius = std::min(radius, w / 2);
    for (int row = static_cast<int>(std::ceil(y * d - 0.5f)); static_cast<float>(row) + 0.5f < (y + h) * d; ++row) {
        float py = (static_cast<float>(row) + 0.5f) / d;
        float share = std::clamp((py - y) / std::max(h, 1e-6f), 0.0f, 1.0f);
        float inset = cornerInset(py, y, h, radius);
        span(row, (x + inset) * d, (x + w - inset) * d, mix(top, bottom, share));
    }
}

void Sketch::roundRect(float x, float y, float w, float h, float radius, SDL_Color c) {
    // With the same colour at both ends, mix returns it for any share, so the fill is flat.
    gradient(x, y, w, h, c, c, std::min(radius, std::min(w, h) / 2));
}

void Sketch::ellipse(float cx, float cy, float rx, float ry, SDL_Color c) {
    if (rx <= 0 || ry <= 0) return;
    float d = static_cast<float>(detail_);
    for (int row = static_cast<int>(std::ceil((cy - ry) * d - 0.5f)); static_cast<float>(row) + 0.5f < (cy + ry) * d; ++row) {
        // t is the row's height within the ellipse, from -1 to 1. At t 0.6 the row reaches 0.8 of
        // rx to either side.
        float t = ((static_cast<float>(row) + 0.5f) / d - cy) / ry;
        float half = rx * std::sqrt(std::max(0.0f, 1 - t * t));
        span(row, (cx - half) * d, (cx + half) * d, c);
    }
}

void Sketch::circle(float cx, float cy, float r, SDL_Color c) { ellipse(cx, cy, r, r, c); }

void Sketch::ring(float cx, float cy, float r, float thickness, SDL_Color c) {
    // Both circles as one outline: the even-odd rule leaves the band between them.
    auto outer = arc(cx, cy, r + thickness / 2, r + thickness / 2, 0, 360, 96);
    auto inner = arc(cx, cy, r - thickness / 2, r - thickness / 2, 0, 360, 96);
    std::vector<Point> both = outer;
    // The inner circle is walked backwards, and the outline then returns to its start, so the way
    // in and the way out lie on the same stretch.
    both.insert(both.end(), inner.rbegin(), inner.rend());
    both.push_back(outer.front());
    polygon(both, c);
}

void Sketch::polygon(const std::vector<Point>& points, SDL_Color c) {
    if (points.size() < 3) return;
    float d = static_cast<float>(detail_);
    float top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<float> crossings;
    for (int row = static_cast<int>(std::ceil(top * d - 0.5f)); static_cast<float>(row) + 0.5f < bottom * d; ++row) {
        float y = (static_cast<float>(row) + 0.5f) / d;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            Point a = points[i], b = points[(i + 1) % points.size()];
            // An edge counts its upper end but not its lower, so a corner at exactly this height
            // is not counted twice where the outline passes through. Level edges fail both tests,
            // which also keeps the division from meeting zero. The edge from (0, 0) to (10, 20)
            // crosses y 5 at x 2.5.
            if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit; the gaps between pairs stay unfilled, which
        // is how holes come out.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) span(row, crossings[i] * d, crossings[i + 1] * d, c);
    }
}

void Sketch::line(const std::vector<Point>& points, float thickness, SDL_Color c) {
    float half = thickness / 2;
    auto piece = [&](Point a, Point b) {
        float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        // Repeated points have no direction to build a rectangle on. The circles below still mark
        // them, so a single point draws a dot.
        if (length <= 0) return;
        float nx = -dy / length * half, ny = dx / length * half;
        polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, c);
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) piece(points[i], points[i + 1]);
    for (const Point& p : points) circle(p.x, p.y, half, c);
}

void Sketch::star(float cx, float cy, float outer, float inner, int spikes, SDL_Color c, float turnDegrees) {
    std::vector<Point> points;
    for (int i = 0; i < spikes * 2; ++i) {
        float r = i % 2 ? inner : outer;
        // Points lie 180 / spikes degrees apart, 36 for five spikes, alternating outer and inner.
        // The -90 puts the first spike straight up, as y grows downwards.
        float a = (turnDegrees - 90 + 180.0f * static_cast<float>(i) / static_cast<float>(spikes)) * kDegrees;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygon(points, c);
}

TTF_Font* Sketch::font(int pixels, bool bold) {
    auto key = std::make_pair(pixels, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string path = ArtDrawing::findFont(bold);
    TTF_Font* opened = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixels);
    // A failure is remembered as null too, so a missing font is looked for only once per size and
    // weight. The cache owns what it returns: callers must not close it.
    fonts_[key] = opened;
    return opened;
}

void Sketch::text(const std::string& utf8, float size, bool bold, float cx, float cy, SDL_Color c) {
    // The font is opened at the enlarged size, so that text gets the same smoothing from save as
    // the shapes.
    TTF_Font* f = font(static_cast<int>(std::lround(size * static_cast<float>(detail_))), bold);
    if (!f || !surface_) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, utf8.c_str(), c);
    if (!rendered) return;
    SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_BLEND);
    int x = static_cast<int>(std::lround(cx * static_cast<float>(detail_))) - rendered->w / 2;
    int y = static_cast<int>(std::lround(cy * static_cast<float>(detail_))) - rendered->h / 2;
    SDL_Rect at{x, y, rendered->w, rendered->h};
    SDL_BlitSurface(rendered, nullptr, surface_, &at);
    SDL_FreeSurface(rendered);
}

std::vector<Sketch::Point> Sketch::turned(std::vector<Point> points, float cx, float cy, float degrees) {
    float s = std::sin(degrees * kDegrees), co = std::cos(degrees * kDegrees);
    for (Point& p : points) {
        float x = p.x - cx, y = p.y - cy;
        // With y pointing down, positive degrees turn clockwise on the screen: a point to the
        // right of the centre goes below it at 90.
        p = {cx + x * co - y * s, cy + x * s + y * co};
    }
    return points;
}

std::vector<Sketch::Point> Sketch::curve(Point a, Point b, Point c, Point d, int steps) {
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps), u = 1 - t;
        // The four weights add up to 1; halfway they are 1/8, 3/8, 3/8 and 1/8. Both ends are
        // included, giving steps + 1 points, and steps must be at least 1.
        float wa = u * u * u, wb = 3 * u * u * t, wc = 3 * u * t * t, wd = t * t * t;
        points.push_back({wa * a.x + wb * b.x + wc * c.x + wd * d.x, wa * a.y + wb * b.y + wc * c.y + wd * d.y});
    }
    return points;
}

std::vector<Sketch::Point> Sketch::arc(float cx, float cy, float rx, float ry, float from, float to, int steps) {
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)) * kDegrees;
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return points;
}

bool Sketch::save(const std::string& path) {
    SDL_Surface* out = ArtDrawing::transparentSurface(width_, height_);
    if (!surface_ || !out) return false;
    const int area = detail_ * detail_;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Colours weighed by their cover, so that transparent samples add no colour.
            double sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < detail_; ++sy) {
                const auto* row = static_cast<const Uint8*>(surface_->pixels) + (y * detail_ + sy) * surface_->pitch;
                for (int sx = 0; sx < detail_; ++sx) {
                    const Uint8* p = row + (x * detail_ + sx) * 4;
                    double a = p[3] / 255.0;
                    for (int ch = 0; ch < 3; ++ch) sum[ch] += p[ch] * a;
                    sum[3] += a;
                }
            }
            Uint8* o = static_cast<Uint8*>(out->pixels) + y * out->pitch + x * 4;
            // Half red, half empty gives full red at alpha 128: with detail 4, eight opaque
            // samples of 16 keep the colour at 255 and make the cover 127.5, rounded up.
            for (int ch = 0; ch < 3; ++ch) o[ch] = static_cast<Uint8>(sum[3] > 0 ? std::lround(sum[ch] / sum[3]) : 0);
            o[3] = static_cast<Uint8>(std::lround(255.0 * sum[3] / area));
        }
    return ArtDrawing::save(out, path);
}
