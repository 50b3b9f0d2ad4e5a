#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace testing_support {

// A picture of the engine's screen, read back from the PNG the display wrote.
class ScreenPicture {
public:
    explicit ScreenPicture(const std::string& path) : surface_(IMG_Load(path.c_str())) {}
    ~ScreenPicture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;
    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // The colour at a point given as the engine gives it: origin at the bottom left.
    SDL_Color at(int x, int yFromBottom) const {
        int y = surface_->h - 1 - yFromBottom;
        Uint32 pixel = 0;
        auto* row = static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch;
        std::memcpy(&pixel, row + x * surface_->format->BytesPerPixel, surface_->format->BytesPerPixel);
        SDL_Color c;
        SDL_GetRGBA(pixel, surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    static bool near(SDL_Color a, SDL_Color b, int tolerance = 30) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= tolerance;
    }
    // How many pixels of the rectangle differ from the colour.
    int differing(int x, int y, int w, int h, SDL_Color background) const {
        int n = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                if (!near(at(xx, yy), background)) ++n;
        return n;
    }

private:
    SDL_Surface* surface_;
};

}  // namespace testing_support
