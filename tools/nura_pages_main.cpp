// nura-pages OUT_DIR: draws the printed pages of the ten demo books, five a book, as PNG
// files named after their page pictures ("qel_031_01_2D.png" ...), and "sheets/sheet_BB.png",
// the five pages of book BB on one A4 sheet for printing.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/pages/PageNames.h"
#include "tools/ArtDrawing.h"
#include "tools/CommandLine.h"
#include "tools/PagePainter.h"

namespace {

using namespace ArtDrawing;

// A book's five pages on an A4 sheet (150 dots an inch) with a margin to cut along.
bool drawSheet(int book, const std::vector<std::string>& pages, TTF_Font* textFont, const std::string& path) {
    // The layout below counts in these pixels: two columns of 560 x 420 pictures start at x 40 and
    // 640, three rows at y 100, 660 and 1220, so the last row ends at 1640, inside the 1754.
    constexpr int kSheetWidth = 1240, kSheetHeight = 1754;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kSheetWidth, kSheetHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return false;
    // A new surface starts as transparent black, so the paper has to be painted white before
    // anything is laid on it.
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 255, 255, 255, 255));
    std::string heading = "NURA과학 " + std::to_string(book + 1) + "권 " + ArtDrawing::book(book).title + " — 카메라에 비춰 보세요";
    blitCentred(TTF_RenderUTF8_Blended(textFont, heading.c_str(), SDL_Color{40, 40, 60, 255}), sheet, kSheetWidth / 2, 50);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SDL_Surface* page = IMG_Load(pages[i].c_str());
        // A picture that cannot be read back leaves its cell white, and the others keep their
        // places.
        if (!page) continue;
        // Cells fill left to right, then down: the fifth picture (i = 4) gets column 0, row 2, at
        // x 40, y 1220.
        int column = static_cast<int>(i % 2), row = static_cast<int>(i / 2);
        SDL_Rect at{40 + column * 600, 100 + row * 560, 560, 420};
        SDL_BlitScaled(page, nullptr, sheet, &at);
        SDL_FreeSurface(page);
    }
    return save(sheet, path);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "nura-pages OUT_DIR";
    if (auto done = CommandLine::screen(argc, argv, usage)) return *done;
    if (argc != 2) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    std::string out = argv[1];
    // Makes OUT_DIR too, as the parent of "sheets", so this has to come before the first page is
    // saved.
    std::filesystem::create_directories(out + "/sheets");
    if (TTF_Init() != 0) {
        std::cerr << "nura-pages: " << TTF_GetError() << "\n";
        return 1;
    }
    std::string bold = findFont(true), regular = findFont(false);
    // A font that was not found and one that will not open both end as a null pointer, so the one
    // check below covers both.
    TTF_Font* titleFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 34);
    TTF_Font* textFont = regular.empty() ? nullptr : TTF_OpenFont(regular.c_str(), 26);
    TTF_Font* smallFont = bold.empty() ? nullptr : TTF_OpenFont(bold.c_str(), 22);
    if (!titleFont || !textFont || !smallFont) {
        std::cerr << "nura-pages: no Korean font (fonts-nanum)\n";
        return 1;
    }
    int failed = 0;
    for (int book = 0; book < 10; ++book) {
        std::vector<std::string> written;
        for (int page = 0; page < 5; ++page) {
            // The table counts books from 1 but pages from 0, hence the + 1 on the book alone.
            std::string name = PageNames::table().at(book + 1).at(page);
            std::string path = out + "/" + name + ".png";
            // Only pages that reached the disk are listed, because the sheet is made by reading
            // these files back.
            if (save(PagePainter::paint(book, page, {titleFont, textFont, smallFont}), path)) written.push_back(path);
            else {
                std::cerr << "nura-pages: cannot write " << path << ": " << SDL_GetError() << "\n";
                ++failed;
            }
        }
        std::string sheet = out + "/sheets/sheet_" + (book + 1 < 10 ? "0" : "") + std::to_string(book + 1) + ".png";
        if (!drawSheet(book, written, textFont, sheet)) {
            std::cerr << "nura-pages: cannot write " << sheet << ": " << SDL_GetError() << "\n";
            ++failed;
        }
    }
    // Fonts have to be closed while SDL_ttf is still running, so before TTF_Quit.
    TTF_CloseFont(titleFont);
    TTF_CloseFont(textFont);
    TTF_CloseFont(smallFont);
    TTF_Quit();
    SDL_Quit();
    return failed == 0 ? 0 : 1;
}
