// nura-covers OUT_DIR: draws the app's pictures as PNG files: the covers of the ten books
// ("Cover_01.png" ... "Cover_10.png"), each a bright picture of its subject with the book's
// number; the books' sample page ("qel_000_03_3D.png", a detailed space scene full of corners
// and edges, the picture that the app saves to the gallery and the camera recognises); the
// permission screen's icons ("icon_storage.png", "icon_camera.png"); the buttons, markers
// and hand (tools/Icons.h); the pictures that show what to do, the loading art and the
// start screen's title art (tools/Pictures.h). No outside art.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "tools/ArtDrawing.h"
#include "tools/CommandLine.h"
#include "tools/Covers.h"
#include "tools/Icons.h"
#include "tools/Pictures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ArtDrawing;

// The sample page: a rocket over a night sky with planets, stars and a moon base.
bool drawSamplePage(TTF_Font* titleFont, TTF_Font* textFont, const std::string& path) {
    constexpr int kPageWidth = 800, kPageHeight = 600;
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, kPageWidth, kPageHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!page) return false;
    auto rgb = [&](int r, int g, int b) {
        return SDL_MapRGBA(page->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255);
    };
    for (int y = 0; y < kPageHeight; ++y) fillRect(page, 0, y, kPageWidth, 1, rgb(20 + y / 8, 30 + y / 6, 90 + y / 5));
    std::mt19937 random(4242);
    std::uniform_int_distribution<int> sx(10, kPageWidth - 10), sy(10, 420), sr(1, 4);
    for (int i = 0; i < 120; ++i) fillCircle(page, sx(random), sy(random), sr(random), rgb(255, 250, 200));
    // A ringed planet, a red planet, the moon.
    fillRect(page, 470, 128, 200, 10, rgb(230, 200, 120));
    fillCircle(page, 570, 130, 60, rgb(240, 170, 60));
    fillRect(page, 520, 110, 100, 8, rgb(200, 120, 40));
    fillRect(page, 515, 150, 110, 8, rgb(200, 120, 40));
    fillCircle(page, 130, 110, 38, rgb(220, 80, 60));
    fillCircle(page, 118, 100, 8, rgb(170, 50, 40));
    fillCircle(page, 145, 125, 6, rgb(170, 50, 40));
    fillCircle(page, 700, 330, 45, rgb(235, 235, 240));
    fillCircle(page, 688, 318, 9, rgb(200, 200, 210));
    fillCircle(page, 715, 345, 7, rgb(200, 200, 210));
    // The ground of the moon base, with domes and a flag.
    fillRect(page, 0, 470, kPageWidth, 130, rgb(150, 150, 165));
    for (int x = 0; x < kPageWidth; x += 90) fillCircle(page, x + 30, 500, 14, rgb(120, 120, 135));
    fillCircle(page, 620, 470, 50, rgb(120, 200, 240));
    fillRect(page, 570, 470, 100, 50, rgb(150, 150, 165));
    fillCircle(page, 720, 480, 28, rgb(250, 220, 90));
    fillRect(page, 692, 480, 56, 30, rgb(150, 150, 165));
    fillRect(page, 100, 380, 6, 90, rgb(240, 240, 240));
    fillRect(page, 106, 380, 50, 32, rgb(240, 60, 60));
    fillRect(page, 106, 390, 50, 8, rgb(255, 255, 255));
    // The rocket: body, nose, window, fins and flame.
    fillRect(page, 340, 200, 90, 200, rgb(245, 245, 250));
    fillTriangle(page, {340, 200}, {430, 200}, {385, 110}, rgb(230, 60, 70));
    fillCircle(page, 385, 260, 26, rgb(60, 90, 160));
    fillCircle(page, 385, 260, 17, rgb(140, 210, 250));
    fillTriangle(page, {340, 330}, {340, 400}, {295, 410}, rgb(230, 60, 70));
    fillTriangle(page, {430, 330}, {430, 400}, {475, 410}, rgb(230, 60, 70));
    fillRect(page, 352, 320, 66, 10, rgb(60, 90, 160));
    fillTriangle(page, {350, 400}, {420, 400}, {385, 470}, rgb(255, 170, 40));
    fillTriangle(page, {365, 400}, {405, 400}, {385, 445}, rgb(255, 240, 120));
    // A frame of coloured tiles, so the page's edge and corners stand out.
    const Uint32 tiles[] = {rgb(250, 90, 90), rgb(255, 200, 60), rgb(90, 200, 120), rgb(80, 160, 250), rgb(180, 110, 230)};
    for (int i = 0, x = 0; x < kPageWidth; x += 40, ++i) {
        fillRect(page, x, 0, 40, 12, tiles[i % 5]);
        fillRect(page, x, kPageHeight - 12, 40, 12, tiles[(i + 2) % 5]);
    }
    for (int i = 0, y = 0; y < kPageHeight; y += 40, ++i) {
        fillRect(page, 0, y, 12, 40, tiles[(i + 1) % 5]);
        fillRect(page, kPageWidth - 12, y, 12, 40, tiles[(i + 3) % 5]);
    }
    SDL_Color white{255, 255, 255, 255}, ink{40, 40, 60, 255};
    blitCentred(TTF_RenderUTF8_Blended(titleFont, "우주로 떠나요!", white), page, kPageWidth / 2, 50);
    blitCentred(TTF_RenderUTF8_Blended(textFont, "로켓은 불을 뿜으며 하늘 높이 날아올라요.", ink), page, kPageWidth / 2, 545);
    blitCentred(TTF_RenderUTF8_Blended(textFont, "토성", white), page, 570, 210);
    blitCentred(TTF_RenderUTF8_Blended(textFont, "화성", white), page, 130, 170);
    blitCentred(TTF_RenderUTF8_Blended(textFont, "달", ink), page, 700, 330);
    bool ok = IMG_SavePNG(page, path.c_str()) == 0;
    SDL_FreeSurface(page);
    return ok;
}

// The storage icon: a memory card with its contacts and a folder of pictures in front.
bool drawStorageIcon(const std::string& path) {
    SDL_Surface* icon = transparentSurface(192, 192);
    if (!icon) return false;
    auto rgb = [&](int r, int g, int b) {
        return SDL_MapRGBA(icon->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255);
    };
    fillRoundRect(icon, 34, 14, 124, 164, 18, rgb(40, 120, 220));
    fillTriangle(icon, {34, 14}, {80, 14}, {34, 56}, SDL_MapRGBA(icon->format, 0, 0, 0, 0));
    for (int i = 0; i < 4; ++i) fillRect(icon, 70 + i * 20, 26, 10, 30, rgb(255, 210, 70));
    fillRoundRect(icon, 52, 96, 92, 66, 10, rgb(255, 255, 255));
    fillTriangle(icon, {60, 150}, {90, 114}, {116, 150}, rgb(90, 190, 110));
    fillTriangle(icon, {96, 150}, {118, 126}, {138, 150}, rgb(60, 160, 90));
    fillCircle(icon, 124, 112, 8, rgb(255, 190, 40));
    return save(icon, path);
}

// The camera icon: a body with its lens, flash and button.
bool drawCameraIcon(const std::string& path) {
    SDL_Surface* icon = transparentSurface(192, 192);
    if (!icon) return false;
    auto rgb = [&](int r, int g, int b) {
        return SDL_MapRGBA(icon->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255);
    };
    fillRoundRect(icon, 64, 34, 64, 30, 8, rgb(60, 70, 90));
    fillRoundRect(icon, 14, 52, 164, 116, 22, rgb(70, 80, 100));
    fillRect(icon, 14, 84, 164, 14, rgb(250, 150, 40));
    fillCircle(icon, 96, 112, 44, rgb(235, 240, 250));
    fillCircle(icon, 96, 112, 34, rgb(40, 60, 110));
    fillCircle(icon, 96, 112, 20, rgb(90, 170, 240));
    fillCircle(icon, 86, 102, 7, rgb(255, 255, 255));
    fillRoundRect(icon, 138, 62, 26, 14, 5, rgb(255, 230, 120));
    return save(icon, path);
}

}  // namespace

// The app's icon, drawn at its size rather than scaled: an open book under a ringed planet
// and a star, on a rounded square of evening sky.
bool drawAppIcon(int size, const std::string& path) {
    SDL_Surface* icon = transparentSurface(size, size);
    if (!icon) return false;
    auto rgb = [&](int r, int g, int b) {
        return SDL_MapRGBA(icon->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255);
    };
    auto at = [size](double v) { return static_cast<int>(v * size / 512.0 + 0.5); };
    fillRoundRect(icon, at(16), at(16), at(480), at(480), at(96), rgb(40, 90, 200));
    fillRoundRect(icon, at(40), at(40), at(432), at(300), at(72), rgb(70, 130, 230));
    fillEllipse(icon, at(300), at(170), at(120), at(34), rgb(255, 230, 140));
    fillCircle(icon, at(300), at(170), at(74), rgb(255, 150, 60));
    fillEllipse(icon, at(300), at(186), at(120), at(14), rgb(255, 230, 140));
    fillCircle(icon, at(276), at(146), at(18), rgb(255, 190, 110));
    fillTriangle(icon, {at(120), at(90)}, {at(132), at(130)}, {at(108), at(130)}, rgb(255, 255, 200));
    fillTriangle(icon, {at(120), at(150)}, {at(132), at(110)}, {at(108), at(110)}, rgb(255, 255, 200));
    fillTriangle(icon, {at(256), at(420)}, {at(70), at(380)}, {at(70), at(290)}, rgb(255, 255, 255));
    fillTriangle(icon, {at(256), at(420)}, {at(256), at(330)}, {at(70), at(290)}, rgb(255, 255, 255));
    fillTriangle(icon, {at(256), at(420)}, {at(442), at(380)}, {at(442), at(290)}, rgb(240, 245, 255));
    fillTriangle(icon, {at(256), at(420)}, {at(256), at(330)}, {at(442), at(290)}, rgb(240, 245, 255));
    thickLine(icon, {at(256), at(330)}, {at(256), at(420)}, std::max(1, at(8)), rgb(250, 120, 80));
    for (int line = 0; line < 3 && size >= 48; ++line) {
        thickLine(icon, {at(100), at(318 + line * 22)}, {at(226), at(346 + line * 22)}, std::max(1, at(6)), rgb(150, 180, 230));
        thickLine(icon, {at(286), at(346 + line * 22)}, {at(412), at(318 + line * 22)}, std::max(1, at(6)), rgb(150, 180, 230));
    }
    return save(icon, path);
}

// The icons at the sizes the desktop looks for: OUT/NxN/kr.nura.science.png.
int drawAppIcons(const std::string& out) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        std::string folder = out + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::create_directories(folder);
        if (!drawAppIcon(size, folder + "/kr.nura.science.png")) {
            std::cerr << "nura-covers: cannot draw the " << size << " icon: " << SDL_GetError() << "\n";
            return 1;
        }
    }
    SDL_Quit();
    return 0;
}

int main(int argc, char** argv) {
    const std::string usage = "nura-covers OUT_DIR | nura-covers --app-icons OUT_DIR";
    if (auto done = CommandLine::screen(argc, argv, usage, {"--app-icons"})) return *done;
    if (argc == 3 && std::string(argv[1]) == "--app-icons") return drawAppIcons(argv[2]);
    if (argc != 2) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    if (TTF_Init() != 0) {
        std::cerr << "nura-covers: " << TTF_GetError() << "\n";
        return 1;
    }
    std::string bold = findFont(true);
    TTF_Font* titleFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 40);
    TTF_Font* textFont = TTF_OpenFont(findFont(false).c_str(), 26);
    if (!titleFont || !textFont) {
        std::cerr << "nura-covers: no Korean font (fonts-nanum)\n";
        return 1;
    }
    std::string out = argv[1];
    int written = 0;
    for (int i = 0; i < 10; ++i) {
        std::string name = std::string("/Cover_") + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + ".png";
        if (Covers::draw(i, out + name)) ++written;
        else std::cerr << "nura-covers: cannot write " << name << ": " << SDL_GetError() << "\n";
    }
    bool sample = drawSamplePage(titleFont, textFont, out + "/qel_000_03_3D.png");
    if (!sample) std::cerr << "nura-covers: cannot draw the sample page: " << SDL_GetError() << "\n";
    bool pictures = drawStorageIcon(out + "/icon_storage.png") && drawCameraIcon(out + "/icon_camera.png") && Icons::drawAll(out) &&
                    Pictures::drawAll(out);
    if (!pictures) std::cerr << "nura-covers: cannot draw the icons and pictures: " << SDL_GetError() << "\n";
    TTF_CloseFont(textFont);
    TTF_CloseFont(titleFont);
    TTF_Quit();
    SDL_Quit();
    return written == 10 && sample && pictures ? 0 : 1;
}
