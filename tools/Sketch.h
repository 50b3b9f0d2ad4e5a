#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// A picture drawn with smooth edges: every shape is filled on a surface `detail` times the
// picture's size in each direction, blended over what is there, and the whole is averaged
// down when it is saved. Coordinates are the picture's own pixels, from the top left, and
// may fall between pixels.
class Sketch {
public:
    using Point = SDL_FPoint;

    Sketch(int width, int height, int detail = 4);
    ~Sketch();
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;

    bool ok() const { return surface_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    void rect(float x, float y, float w, float h, SDL_Color c);
    // From `top` at y to `bottom` at y + h, its corners rounded by `radius`.
    void gradient(float x, float y, float w, float h, SDL_Color top, SDL_Color bottom, float radius = 0);
    void roundRect(float x, float y, float w, float h, float radius, SDL_Color c);
    void circle(float cx, float cy, float r, SDL_Color c);
    void ellipse(float cx, float cy, float rx, float ry, SDL_Color c);
    // A band `thickness` wide along the circle of radius r.
    void ring(float cx, float cy, float r, float thickness, SDL_Color c);
    // Any closed outline, filled by the even-odd rule.
    void polygon(const std::vector<Point>& points, SDL_Color c);
    // A stroke with round ends, through the points in turn.
    void line(const std::vector<Point>& points, float thickness, SDL_Color c);
    void star(float cx, float cy, float outer, float inner, int spikes, SDL_Color c, float turnDegrees = 0);
    // The text centred on (cx, cy), `size` pixels high, in the Nanum font.
    void text(const std::string& utf8, float size, bool bold, float cx, float cy, SDL_Color c);

    // Points of a shape turned about (cx, cy).
    static std::vector<Point> turned(std::vector<Point> points, float cx, float cy, float degrees);
    // The points of a cubic curve from a to d.
    static std::vector<Point> curve(Point a, Point b, Point c, Point d, int steps = 16);
    // Points along an arc of the ellipse, from one angle to another (degrees, clockwise from
    // the right on the screen).
    static std::vector<Point> arc(float cx, float cy, float rx, float ry, float from, float to, int steps = 32);

    // Averages the picture down to its size and writes it as a PNG.
    bool save(const std::string& path);

private:
    void span(int row, float from, float to, SDL_Color c);
    // How far a rounded rectangle's row at y (picture pixels) starts inside its sides.
    static float cornerInset(float y, float top, float height, float radius);
    TTF_Font* font(int pixels, bool bold);

    int width_, height_, detail_;
    SDL_Surface* surface_ = nullptr;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

// A few colours by name for the drawings.
SDL_Color rgb(int r, int g, int b, int a = 255);
SDL_Color mix(SDL_Color a, SDL_Color b, float share);
