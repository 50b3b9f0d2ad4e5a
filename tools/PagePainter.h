#pragma once

// The printed pages of the ten demo books, five a book: each a bright, detailed
// illustration of its page's science subject over a patterned sky of small shapes, with its
// title, a sentence, labels, the book's and page's number and a tiled frame of its own, so
// that a child can tell them apart and the page tracker finds each as itself only, by any
// part of it. No outside art.
#include <SDL.h>
#include <SDL_ttf.h>

namespace PagePainter {

constexpr int kWidth = 800, kHeight = 600;

struct Fonts {
    TTF_Font* title;
    TTF_Font* text;
    TTF_Font* small;
};

// Book and page from 0. The page's picture, which the caller frees; null when SDL cannot
// make a surface.
SDL_Surface* paint(int book, int page, const Fonts& fonts);
const char* title(int book, int page);

}  // namespace PagePainter
