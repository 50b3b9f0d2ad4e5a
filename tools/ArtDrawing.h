#pragma once

// Drawing for the project's own art generators: filled shapes and Korean text on SDL
// surfaces, and the ten books' colours.
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

namespace ArtDrawing {

struct Book {
    const char* title;
    SDL_Color sky;     // the book's colour
    SDL_Color accent;  // its shapes
};
// The ten books, book 1 first.
const Book& book(int index);

// The Nanum font file, bold or regular; empty when it is not installed.
std::string findFont(bool bold);

void fillRect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 colour);
void fillCircle(SDL_Surface* surface, int cx, int cy, int r, Uint32 colour);
void fillEllipse(SDL_Surface* surface, int cx, int cy, int rx, int ry, Uint32 colour);
// Fills the triangle (a, b, c) row by row.
void fillTriangle(SDL_Surface* surface, SDL_Point a, SDL_Point b, SDL_Point c, Uint32 colour);
// A rectangle with round corners of radius r.
void fillRoundRect(SDL_Surface* surface, int x, int y, int w, int h, int r, Uint32 colour);
// A line `width` pixels thick, as a chain of discs.
void thickLine(SDL_Surface* surface, SDL_Point a, SDL_Point b, int width, Uint32 colour);
// Blits a rendered text centred on (cx, cy) and frees it.
void blitCentred(SDL_Surface* text, SDL_Surface* onto, int cx, int cy);
SDL_Surface* transparentSurface(int width, int height);
// Saves as PNG and frees the surface.
bool save(SDL_Surface* surface, const std::string& path);

}  // namespace ArtDrawing
