// nura-covers OUT_DIR: draws the covers of the ten books as PNG files ("Cover_01.png" ...
// "Cover_10.png"), each a bright picture of its own with the book's number, a Korean title
// of its science subject and a pattern of shapes spread over the whole cover (so that a
// cover is easy to tell apart, by a child and by the page tracker alike). No outside art.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;

struct Book {
    const char* title;
    SDL_Color sky;     // the cover's colour
    SDL_Color accent;  // its shapes
};

const Book kBooks[] = {
    {"우주", {40, 60, 140, 255}, {255, 230, 90, 255}},    {"공룡", {120, 190, 80, 255}, {250, 140, 40, 255}},
    {"바다", {40, 150, 220, 255}, {255, 255, 255, 255}},   {"곤충", {250, 200, 60, 255}, {90, 60, 30, 255}},
    {"날씨", {120, 200, 250, 255}, {255, 255, 255, 255}},  {"식물", {90, 180, 110, 255}, {250, 240, 120, 255}},
    {"우리 몸", {250, 150, 150, 255}, {255, 250, 240, 255}}, {"빛과 소리", {170, 110, 220, 255}, {255, 220, 80, 255}},
    {"로봇", {150, 160, 175, 255}, {60, 220, 240, 255}},   {"화산", {220, 90, 60, 255}, {255, 200, 60, 255}},
};

std::string findFont(bool bold) {
    for (const char* path : {bold ? "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf"
                                  : "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                             "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"})
        if (std::filesystem::exists(path)) return path;
    return {};
}

void fillCircle(SDL_Surface* surface, int cx, int cy, int r, Uint32 colour) {
    for (int dy = -r; dy <= r; ++dy) {
        int half = static_cast<int>(std::sqrt(static_cast<double>(r * r - dy * dy)));
        SDL_Rect row{cx - half, cy + dy, 2 * half + 1, 1};
        SDL_FillRect(surface, &row, colour);
    }
}

void blitCentred(SDL_Surface* text, SDL_Surface* onto, int cx, int cy) {
    if (!text) return;
    SDL_Rect at{cx - text->w / 2, cy - text->h / 2, text->w, text->h};
    SDL_BlitSurface(text, nullptr, onto, &at);
    SDL_FreeSurface(text);
}

bool drawCover(int index, TTF_Font* titleFont, TTF_Font* numberFont, const std::string& path) {
    const Book& book = kBooks[index];
    SDL_Surface* cover = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!cover) return false;
    auto rgb = [&](SDL_Color c) { return SDL_MapRGBA(cover->format, c.r, c.g, c.b, c.a); };
    SDL_FillRect(cover, nullptr, rgb(book.sky));
    // A pattern of its own for every book: circles of a seeded size and place.
    std::mt19937 random(static_cast<unsigned>(index * 7919 + 17));
    std::uniform_int_distribution<int> x(0, kWidth), y(0, kHeight), r(4, 18);
    for (int i = 0; i < 40; ++i) fillCircle(cover, x(random), y(random), r(random), rgb(book.accent));
    // The title band and the number badge.
    SDL_Rect band{0, kHeight - 96, kWidth, 72};
    SDL_FillRect(cover, &band, SDL_MapRGBA(cover->format, 255, 255, 255, 255));
    fillCircle(cover, 46, 46, 32, SDL_MapRGBA(cover->format, 255, 255, 255, 255));
    SDL_Color ink{40, 40, 60, 255};
    std::string number = std::to_string(index + 1);
    blitCentred(TTF_RenderUTF8_Blended(numberFont, number.c_str(), ink), cover, 46, 46);
    blitCentred(TTF_RenderUTF8_Blended(titleFont, book.title, ink), cover, kWidth / 2, kHeight - 60);
    bool ok = IMG_SavePNG(cover, path.c_str()) == 0;
    SDL_FreeSurface(cover);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: nura-covers OUT_DIR\n";
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    if (TTF_Init() != 0) {
        std::cerr << "nura-covers: " << TTF_GetError() << "\n";
        return 1;
    }
    std::string bold = findFont(true);
    TTF_Font* titleFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 40);
    TTF_Font* numberFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 38);
    if (!titleFont || !numberFont) {
        std::cerr << "nura-covers: no Korean font (fonts-nanum)\n";
        return 1;
    }
    int written = 0;
    for (int i = 0; i < 10; ++i) {
        std::string name = std::string("/Cover_") + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + ".png";
        if (drawCover(i, titleFont, numberFont, std::string(argv[1]) + name)) ++written;
        else std::cerr << "nura-covers: cannot write " << name << ": " << SDL_GetError() << "\n";
    }
    TTF_CloseFont(titleFont);
    TTF_CloseFont(numberFont);
    TTF_Quit();
    SDL_Quit();
    return written == 10 ? 0 : 1;
}
