/*
 * Paints one frame of the interface straight through an SDL_Renderer. draw walks the elements in
 * the order UiLayout gives, turns their active components into filled rows, textures and text,
 * then lays the top dialog over them; presenting the frame is left to the caller. Layout rects
 * count y upwards from the bottom while SDL counts downwards, so drawing passes through toSdlY,
 * which relies on the screenHeight_ that draw stores first. Fonts, sprites, raw pictures and text
 * runs are cached in maps on the object, and savePng reads back the finished picture at the size
 * that was drawn.
 */
#include "engine/platform/DialogService.h"
#include "engine/platform/Screen.h"
#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/platform/DialogLayout.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// Text textures kept at most; past that the cache starts again, as texts rarely repeat
// once a screen has changed.
constexpr std::size_t kMaxTextTextures = 600;

// An alpha of 0.45 becomes 115 of 255 in byte(), so the screen under a dialog still shows through
// at a little over half its strength.
const Color kDialogShade{0, 0, 0, 0.45f};
const Color kDialogPanel{1, 1, 1, 1};
const Color kDialogButton{0.98f, 0.76f, 0.25f, 1};
const Color kInk{0.16f, 0.16f, 0.2f, 1};

// Clamps first, then rounds to the nearest step: 0.5 gives 127.5 and so 128, while 1.3 gives 255
// and -0.2 gives 0. Without the clamp, values outside 0 to 1 would not fit the byte.
Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Puts the four channels into one number, red highest, for use in the text cache key: {1, 0.5, 0,
// 1} becomes 0xFF8000FF. Colours that round to the same bytes share a key, and they also draw the
// same.
std::uint32_t packed(Color c) {
    return static_cast<std::uint32_t>(byte(c.r)) << 24 | static_cast<std::uint32_t>(byte(c.g)) << 16 |
           static_cast<std::uint32_t>(byte(c.b)) << 8 | byte(c.a);
}

// Rounded shapes drawn by the renderer itself, so the look needs no picture files.
bool isShape(const std::string& sprite) { return sprite == "button" || sprite == "panel" || sprite == "round"; }

// Splits rich text into runs: "<b>" starts bold, "</b>" ends it; other text is kept.
std::vector<std::pair<std::string, bool>> richRuns(const std::string& text, bool rich) {
    // Tags do not nest: the last one met sets the weight, and a bold tag left open lasts to the
    // end of the text. A plain a, a bold b and a plain c come out as the runs a/false, b/true,
    // c/false.
    std::vector<std::pair<std::string, bool>> runs;
    if (!rich) return {{text, false}};
    bool bold = false;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        // compare stops at the end of the text, so a tag cut short there does not match and is
        // kept as ordinary characters.
        if (text.compare(i, 3, "<b>") == 0 || text.compare(i, 4, "</b>") == 0) {
            if (!current.empty()) runs.push_back({current, bold});
            current.clear();
            bool closing = text[i + 1] == '/';
            bold = !closing;
            i += closing ? 4 : 3;
            continue;
        }
        current += text[i++];
    }
    if (!current.empty()) runs.push_back({current, bold});
    return runs;
}

}  // namespace

// Takes the first path that exists, in list order. A missing bold face falls back to the regular
// one through a single recursive call; an empty string means neither was found, and font() then
// yields null.
std::string SdlRenderer::findFont(bool bold) {
    const char* regular[] = {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                             "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf"};
    const char* boldFaces[] = {"/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf",
                               "/usr/share/fonts/truetype/nanum/NanumBarunGothicBold.ttf"};
    for (const char* path : bold ? boldFaces : regular)
        if (std::filesystem::exists(path)) return path;
    return bold ? findFont(false) : std::string();
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Log& log, std::string spritesDir)
    : renderer_(renderer), log_(log), spritesDir_(std::move(spritesDir)) {
    // SDL_ttf is started just when nobody has done so yet. Failure here or a missing font is
    // logged and not fatal: regular_ stays null, drawText returns at once and the rest is still
    // drawn.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) log_.error(std::string("no text: ") + TTF_GetError());
    regularPath_ = findFont(false);
    boldPath_ = findFont(true);
    if (regularPath_.empty()) log_.error("no Korean font found (fonts-nanum); texts are not drawn");
    else regular_ = font(32, false);
    // Needed for the translucent fills and lines, such as the dialog shade and the grey over a
    // disabled button; without blending they would replace the pixels beneath them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Must run while the SDL_Renderer still exists, since destroying a renderer also frees its
// textures. The renderer itself is borrowed and is not destroyed here. regular_ is one of the
// entries in fonts_, so it needs no closing of its own.
SdlRenderer::~SdlRenderer() {
    auto destroy = [](auto& cache) {
        for (auto& [key, entry] : cache)
            if (entry.texture) SDL_DestroyTexture(entry.texture);
        cache.clear();
    };
    destroy(texts_);
    destroy(sprites_);
    destroy(rawImages_);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

// Opens a face once for each size and weight. The size is clamped before the key is made, so
// requests for 3 and 6 share one entry. A failed open is stored as null too, which keeps the file
// from being tried again on later frames.
TTF_Font* SdlRenderer::font(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 6, 400);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : regularPath_;
    TTF_Font* opened = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    fonts_[key] = opened;
    return opened;
}

// Gives the row of the rect's top edge, counted down from the top of the screen: on a screen 1000
// high, a rect at y 100 with height 50 starts at row 1000 - 100 - 50 = 850.
int SdlRenderer::toSdlY(const Rect& rect) const {
    return static_cast<int>(std::lround(static_cast<float>(screenHeight_) - rect.y - rect.height));
}

void SdlRenderer::draw(Engine& engine) {
    int width = engine.screen().width();
    int height = engine.screen().height();
    screenHeight_ = height;
    // The logical size lets the code below work in screen pixels even when the window's real
    // output is larger or smaller; SDL scales the result.
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_SetRenderDrawColor(renderer_, 250, 247, 240, 255);
    SDL_RenderClear(renderer_);
    for (GameObject* element : UiLayout::drawOrder(engine)) {
        auto rect = UiLayout::screenRect(*element, engine.screen());
        Canvas* canvas = UiLayout::canvasOf(*element);
        if (rect && canvas) drawElement(engine, *element, *rect, canvas->scaleFactor(engine.screen()));
    }
    for (std::size_t i = 0; i < engine.dialogs().showingCount(); ++i) {
        // Only the top dialog is drawn whole; those under it are hidden by its shade.
        if (i + 1 == engine.dialogs().showingCount()) drawDialog(*engine.dialogs().top(), width, height);
    }
    // Trimmed after all drawing, because drawText holds pointers into texts_ while it lays out a
    // line. The whole cache goes at once and the next frame renders again what it needs.
    if (texts_.size() > kMaxTextTextures) {
        for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.texture);
        texts_.clear();
    }
}

// The order of the blocks is the stacking order within one element: bar, picture, raw picture,
// toggle dot, text, and last the grey veil, which therefore also dims the text.
void SdlRenderer::drawElement(Engine&, GameObject& element, const Rect& rect, float scale) {
    if (auto* bar = element.getComponent<ProgressBar>(); bar && bar->isActiveAndEnabled()) {
        float radius = rect.height / 2;
        fillRounded(rect, radius, bar->backColor);
        Rect filled = rect;
        // With a width of 200, a height of 20 and a value of 0.05 the filled part is 10 wide, so
        // its radius drops from 10 to 5. At value 0 the filled part is left out altogether.
        filled.width = rect.width * bar->value();
        if (filled.width > 0) fillRounded(filled, std::min(radius, filled.width / 2), bar->fillColor);
    }
    if (auto* image = element.getComponent<Image>(); image && image->isActiveAndEnabled())
        drawImage(image->sprite, rect, image->color, scale);
    if (auto* raw = element.getComponent<RawImage>(); raw && raw->isActiveAndEnabled() && raw->texture)
        drawTexture(*raw->texture, rect, raw->color);
    if (auto* toggle = element.getComponent<Toggle>(); toggle && toggle->isActiveAndEnabled()) {
        float d = std::min(rect.width, rect.height) * 0.5f;
        // The dot is half the shorter side across and stands half its own width in from the right
        // edge: in a 100 by 40 rect at the origin, d is 20 and the dot starts at x 70, y 10.
        Rect dot{rect.x + rect.width - d * 1.5f, rect.y + (rect.height - d) / 2, d, d};
        fillRounded(dot, d / 2, toggle->isOn() ? Color{0.2f, 0.6f, 1, 1} : Color{0.8f, 0.8f, 0.8f, 1});
    }
    if (auto* text = element.getComponent<Text>(); text && text->isActiveAndEnabled())
        drawText(text->text, text->richText, rect, static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale)),
                 text->color);
    // A button that takes no touches is greyed out.
    if (auto* button = element.getComponent<Button>(); button && button->isActiveAndEnabled() && !button->interactable)
        fillRounded(rect, std::min(rect.height / 2, 24 * scale), {0.5f, 0.5f, 0.5f, 0.45f});
}

void SdlRenderer::fillRect(const Rect& rect, Color color) {
    SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    SDL_Rect r{static_cast<int>(std::lround(rect.x)), toSdlY(rect), static_cast<int>(std::lround(rect.width)),
               static_cast<int>(std::lround(rect.height))};
    SDL_RenderFillRect(renderer_, &r);
}

// Draws the shape as one horizontal line per pixel row, shortened at both ends where the corners
// curve. The radius is held to half the shorter side, so an oversized one gives a pill or a
// circle.
void SdlRenderer::fillRounded(const Rect& rect, float radius, Color color) {
    radius = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) / 2);
    SDL_SetRenderDrawColor(renderer_, byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    int top = toSdlY(rect);
    auto rows = static_cast<int>(std::lround(rect.height));
    auto left = static_cast<int>(std::lround(rect.x));
    auto width = static_cast<int>(std::lround(rect.width));
    for (int row = 0; row < rows; ++row) {
        // How far the corner's curve cuts into this row.
        float fromEdge = std::min(static_cast<float>(row) + 0.5f, static_cast<float>(rows - row) - 0.5f);
        float inset = 0;
        // Rows are measured at their middle. With radius 10, row 0 has fromEdge 0.5 and dy 9.5, so
        // inset is 10 - sqrt(100 - 90.25), about 6.9, and the row is cut by 7 pixels at both ends.
        if (fromEdge < radius) {
            float dy = radius - fromEdge;
            inset = radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
        }
        auto cut = static_cast<int>(std::lround(inset));
        // SDL draws both end points of a line, hence the - 1: with left 0, width 40 and cut 7 it
        // runs from 7 to 32, which is 26 pixels.
        SDL_RenderDrawLine(renderer_, left + cut, top + row, left + width - 1 - cut, top + row);
    }
}

// Falls through from the simplest look to the richest: no name gives a plain rect, a shape name
// gives a rounded one, and a picture that cannot be loaded leaves a rounded block in the same
// colour.
void SdlRenderer::drawImage(const std::string& name, const Rect& rect, Color color, float scale) {
    if (name.empty()) return fillRect(rect, color);
    if (isShape(name)) {
        float radius = name == "round" ? std::min(rect.width, rect.height) / 2 : std::min(rect.height / 2, 28 * scale);
        return fillRounded(rect, radius, color);
    }
    const TextureEntry* entry = sprite(name);
    if (!entry) return fillRounded(rect, 12 * scale, color);
    // The colour and alpha factors are stored in the texture, which elements with the same sprite
    // share, so they are set again before each copy.
    SDL_SetTextureColorMod(entry->texture, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(entry->texture, byte(color.a));
    SDL_Rect r{static_cast<int>(std::lround(rect.x)), toSdlY(rect), static_cast<int>(std::lround(rect.width)),
               static_cast<int>(std::lround(rect.height))};
    SDL_RenderCopy(renderer_, entry->texture, nullptr, &r);
}

// The entry is made before the name is checked or the file is read, so a refused or unreadable
// name is remembered with a null texture and costs just a map lookup afterwards.
const SdlRenderer::TextureEntry* SdlRenderer::sprite(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.texture ? &it->second : nullptr;
    TextureEntry& entry = sprites_[name];
    // Sprite names are the app's own; one that would leave the folder is not looked up.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
    std::string path = spritesDir_ + "/" + name + ".png";
    if (SDL_Surface* surface = IMG_Load(path.c_str())) {
        entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        entry.width = surface->w;
        entry.height = surface->h;
        SDL_FreeSurface(surface);
    }
    return entry.texture ? &entry : nullptr;
}

// Pixels are taken as four bytes each, so a 2 by 2 picture needs 16. A shorter buffer is turned
// away here because SDL_UpdateTexture would read past its end.
void SdlRenderer::drawTexture(Texture& texture, const Rect& rect, Color color) {
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() < static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4)
        return;
    TextureEntry& entry = rawImages_[&texture];
    if (!entry.texture || entry.width != texture.width || entry.height != texture.height) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, texture.width,
                                          texture.height);
        entry.width = texture.width;
        entry.height = texture.height;
        // A generation that differs from the picture's forces the upload below, as the new texture
        // has no contents yet. After that, pixels go up again just when the generation has
        // changed, so whoever alters them must change it too.
        entry.generation = texture.generation + 1;
    }
    if (!entry.texture) return;
    if (entry.generation != texture.generation) {
        SDL_UpdateTexture(entry.texture, nullptr, texture.pixels.data(), texture.width * 4);
        entry.generation = texture.generation;
    }
    SDL_SetTextureColorMod(entry.texture, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(entry.texture, byte(color.a));
    SDL_Rect r{static_cast<int>(std::lround(rect.x)), toSdlY(rect), static_cast<int>(std::lround(rect.width)),
               static_cast<int>(std::lround(rect.height))};
    SDL_RenderCopy(renderer_, entry.texture, nullptr, &r);
}

// The colour is rendered into the pixels, so it belongs to the key along with text, size and
// weight. Runs that fail to render are remembered as null until draw empties the cache.
const SdlRenderer::TextureEntry* SdlRenderer::textTexture(const std::string& text, int pixelSize, bool bold, Color color) {
    auto key = std::make_tuple(text, pixelSize, bold, packed(color));
    if (auto it = texts_.find(key); it != texts_.end()) return it->second.texture ? &it->second : nullptr;
    TextureEntry& entry = texts_[key];
    TTF_Font* f = font(pixelSize, bold);
    if (!f || text.empty()) return nullptr;
    SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    if (SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), c)) {
        entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        entry.width = surface->w;
        entry.height = surface->h;
        SDL_FreeSurface(surface);
    }
    return entry.texture ? &entry : nullptr;
}

std::vector<std::vector<SdlRenderer::Run>> SdlRenderer::layoutLines(const std::string& text, bool rich, int pixelSize,
                                                                    float width) {
    // There is at least one line from the start, so lines.back() is valid even when the text
    // yields no runs.
    std::vector<std::vector<Run>> lines(1);
    float used = 0;
    auto measure = [&](const std::string& s, bool bold) {
        int w = 0, h = 0;
        if (TTF_Font* f = font(pixelSize, bold)) TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return static_cast<float>(w);
    };
    for (auto& [runText, bold] : richRuns(text, rich)) {
        std::size_t at = 0;
        // The <= lets an empty remainder through once, after a separator at the very end; it adds
        // no piece, and the npos check then leaves the loop.
        while (at <= runText.size()) {
            std::size_t end = runText.find_first_of(" \n", at);
            std::string word = runText.substr(at, end == std::string::npos ? std::string::npos : end - at);
            char separator = end == std::string::npos ? '\0' : runText[end];
            std::string piece = word + (separator == ' ' ? " " : "");
            // The fit is judged without the trailing space: at 90 used of 106, a word of 15 fits
            // although its piece with a space of 5 would reach 110. A word wider than the line
            // stays whole, because used is 0 at the start of a line.
            float w = measure(piece, bold);
            // Words wrap when the line is full; a line break always starts a new line.
            if (used > 0 && used + measure(word, bold) > width) {
                lines.emplace_back();
                used = 0;
            }
            if (!piece.empty()) {
                // Pieces of one weight are joined, so a line becomes as few textures as possible.
                if (!lines.back().empty() && lines.back().back().bold == bold) lines.back().back().text += piece;
                else lines.back().push_back({piece, bold});
                used += w;
            }
            if (separator == '\n') {
                lines.emplace_back();
                used = 0;
            }
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    return lines;
}

// Centres the block of lines in the rect: two lines of 30 in a height of 100 start 20 below its
// top. Nothing is clipped, so a taller block sticks out equally above and below.
void SdlRenderer::drawText(const std::string& text, bool rich, const Rect& rect, int pixelSize, Color color) {
    if (!regular_ || text.empty()) return;
    auto lines = layoutLines(text, rich, pixelSize, rect.width);
    int lineHeight = TTF_FontLineSkip(font(pixelSize, false));
    float total = static_cast<float>(lineHeight) * static_cast<float>(lines.size());
    float top = static_cast<float>(toSdlY(rect)) + (rect.height - total) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The width of the whole line must be known before its first run can be placed, hence one
        // pass to collect and one to draw. The pointers stay valid because inserting into a
        // std::map does not move its entries.
        std::vector<const TextureEntry*> parts;
        int lineWidth = 0;
        for (const auto& run : lines[i]) {
            const TextureEntry* entry = textTexture(run.text, pixelSize, run.bold, color);
            parts.push_back(entry);
            if (entry) lineWidth += entry->width;
        }
        float x = rect.x + (rect.width - static_cast<float>(lineWidth)) / 2;
        for (const TextureEntry* entry : parts) {
            if (!entry) continue;
            SDL_Rect r{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top + static_cast<float>(i) * lineHeight)),
                       entry->width, entry->height};
            SDL_RenderCopy(renderer_, entry->texture, nullptr, &r);
            x += static_cast<float>(entry->width);
        }
    }
}

void SdlRenderer::drawDialog(const NativeDialog& dialog, int width, int height) {
    auto layout = DialogLayout::of(dialog, width, height);
    float u = layout.unit;
    fillRect({0, 0, static_cast<float>(width), static_cast<float>(height)}, kDialogShade);
    fillRounded(layout.panel, 28 * u, kDialogPanel);
    // The title becomes bold by being wrapped in tags and read as rich text; the message and
    // captions are drawn exactly as given.
    drawText("<b>" + dialog.title() + "</b>", true, layout.title, static_cast<int>(std::lround(38 * u)), kInk);
    drawText(dialog.message(), false, layout.message, static_cast<int>(std::lround(32 * u)), kInk);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        fillRounded(layout.buttons[i], 24 * u, kDialogButton);
        drawText(dialog.buttons()[i].caption, false, layout.buttons[i], static_cast<int>(std::lround(34 * u)), kInk);
    }
}

// Expects the width and height of the last draw. Failures at the various steps end in one logged
// message and false.
bool SdlRenderer::savePng(const std::string& path, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_Rect all{0, 0, width, height};
    // Read at the logical size; a scaled window is read through its output size.
    int outW = width, outH = height;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    bool ok = false;
    if (outW == width && outH == height) {
        ok = SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
    } else {
        SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
        // The logical size is switched off so that the raw output is read whole, for example 1440
        // by 2560 for a 720 by 1280 screen, then shrunk to the requested size. It is put back
        // afterwards for later drawing.
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
        if (full && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, full->pixels, full->pitch) == 0)
            ok = SDL_BlitScaled(full, nullptr, surface, nullptr) == 0;
        SDL_RenderSetLogicalSize(renderer_, width, height);
        if (full) SDL_FreeSurface(full);
    }
    ok = ok && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log_.error("cannot write the screenshot '" + path + "': " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
