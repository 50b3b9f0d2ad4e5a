/*
 * Records one frame of the interface into a SpriteBatch and plays it out later. record opens the
 * batch and adds the elements and the top dialog; draw then sends it, or discard drops it, and
 * both finish in endFrame, which trims the caches. That order matters because recorded quads point
 * at cached textures, which have to live until the batch is done. Text runs share one atlas, while
 * sprites and raw pictures have textures of their own. Rects and the batch count y from the
 * bottom, but rounding and text layout use rows from the top, given by topRow.
 */
#include "engine/sdl/UiPainter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/platform/DialogLayout.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {

// Text runs kept at most; past that (or once the atlas is full) the cache starts again at
// the end of the frame, as texts rarely repeat once a screen has changed.
constexpr std::size_t kMaxTextRuns = 600;
// Every text run of a screen fits in it, so a screen's texts go out in one draw call.
constexpr int kTextAtlasSize = 1024;

// Dividing by 255 turns byte values into the 0 to 1 range the batch is given for its colours.
const Color kBackground{250 / 255.0f, 247 / 255.0f, 240 / 255.0f, 1};
const Color kDialogShade{0, 0, 0, 0.45f};
const Color kDialogPanel{1, 1, 1, 1};
const Color kDialogButton{0.98f, 0.76f, 0.25f, 1};
const Color kInk{0.16f, 0.16f, 0.2f, 1};
const Color kPressedShade{0, 0, 0, 0.2f};
// A picture this faint or fainter shows nothing of a press.
constexpr float kUnseenAlpha = 0.05f;
// Texture coordinates that cover a whole picture, for textures not shared through the atlas.
const Rect kWhole{0, 0, 1, 1};

// Values are clamped and then rounded, so 0.5 gives 128 and anything above 1 gives 255.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Makes the colour part of a text run's key. Comparing bytes instead of floats lets colours that
// would render alike share one run.
std::uint32_t packed(Color c) {
    return static_cast<std::uint32_t>(byte(c.r)) << 24 | static_cast<std::uint32_t>(byte(c.g)) << 16 |
           static_cast<std::uint32_t>(byte(c.b)) << 8 | byte(c.a);
}

// Rounds to the nearest whole pixel, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int pixel(float v) { return static_cast<int>(std::lround(v)); }

// Rounded shapes drawn by the painter itself, so the look needs no picture files.
bool isShape(const std::string& sprite) { return sprite == "button" || sprite == "panel" || sprite == "round"; }

// Splits rich text into runs: "<b>" starts bold, "</b>" ends it; other text is kept.
std::vector<std::pair<std::string, bool>> richRuns(const std::string& text, bool rich) {
    // One flag holds the weight, so tags do not nest: after two opening tags a single closing tag
    // already returns to plain text.
    std::vector<std::pair<std::string, bool>> runs;
    if (!rich) return {{text, false}};
    bool bold = false;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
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

// The first existing file wins. If no bold face is installed the regular one stands in for it, so
// bold text is still drawn; empty means no face at all.
std::string UiPainter::findFont(bool bold) {
    const char* regular[] = {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                             "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf"};
    const char* boldFaces[] = {"/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf",
                               "/usr/share/fonts/truetype/nanum/NanumBarunGothicBold.ttf"};
    for (const char* path : bold ? boldFaces : regular)
        if (std::filesystem::exists(path)) return path;
    return bold ? findFont(false) : std::string();
}

// Without a batch there is nothing to paint with, so null is returned and error is left as
// SpriteBatch::create set it. Trouble with fonts is merely logged, and such a painter works
// without text.
std::unique_ptr<UiPainter> UiPainter::create(Log& log, std::string spritesDir, std::string& error) {
    auto painter = std::unique_ptr<UiPainter>(new UiPainter(log, std::move(spritesDir)));
    painter->batch_ = SpriteBatch::create(error);
    if (!painter->batch_) return nullptr;
    painter->textAtlas_ = std::make_unique<TextureAtlas>(kTextAtlasSize);
    if (TTF_WasInit() == 0 && TTF_Init() != 0) log.error(std::string("no text: ") + TTF_GetError());
    painter->regularPath_ = findFont(false);
    painter->boldPath_ = findFont(true);
    if (painter->regularPath_.empty()) log.error("no Korean font found (fonts-nanum); texts are not drawn");
    else painter->regular_ = painter->font(32, false);
    return painter;
}

// Failed opens are kept in fonts_ as null, hence the check. regular_ refers to one of these same
// fonts and is not closed separately.
UiPainter::~UiPainter() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

// The measuring methods are const and may be the first to need a size, so this const method fills
// the cache itself. Sizes are clamped before the lookup, and a null result is remembered like any
// other.
TTF_Font* UiPainter::font(int pixelSize, bool bold) const {
    pixelSize = std::clamp(pixelSize, 6, 400);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : regularPath_;
    TTF_Font* opened = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    fonts_[key] = opened;
    return opened;
}

// Copies the view into a string because SDL_ttf needs a terminating zero, which a view need not
// have. No font, empty text and a failed measurement all count as width 0.
float UiPainter::width(std::string_view text, float pixelSize, bool bold) const {
    int w = 0, h = 0;
    TTF_Font* f = font(pixel(pixelSize), bold);
    if (!f || text.empty() || TTF_SizeUTF8(f, std::string(text).c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

// Without a font the height is estimated, 40 for a size of 32, so a layout can still be worked
// out.
float UiPainter::lineHeight(float pixelSize) const {
    TTF_Font* f = font(pixel(pixelSize), false);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : pixelSize * 1.25f;
}

// Rounds the top edge and not the bottom one: on a screen 1000 high, y 100.4 and height 50.3 give
// 849.3 and so row 849. It uses the height stored by the latest record.
int UiPainter::topRow(const Rect& rect) const { return pixel(static_cast<float>(screenHeight_) - rect.y - rect.height); }

void UiPainter::record(Engine& engine, Under under) {
    int width = engine.screen().width();
    int height = engine.screen().height();
    // Stored before anything is added, since topRow and the conversions back to the batch's
    // coordinates read it.
    screenHeight_ = height;
    batch_->begin(width, height);
    if (under == Under::Background) batch_->fill({0, 0, static_cast<float>(width), static_cast<float>(height)}, kBackground);
    for (GameObject* element : UiLayout::drawOrder(engine)) {
        auto rect = UiLayout::screenRect(*element, engine.screen());
        Canvas* canvas = UiLayout::canvasOf(*element);
        if (!rect || !canvas) continue;
        batch_->setClip(UiLayout::clipRect(*element, engine.screen()));
        drawElement(*element, *rect, canvas->scaleFactor(engine.screen()));
    }
    // Lifts the clip left by the last element, which would otherwise cut the dialog as well.
    batch_->setClip(std::nullopt);
    // Only the top dialog is drawn; those under it are hidden by its shade.
    if (NativeDialog* top = engine.dialogs().top()) drawDialog(*top, width, height);
}

// Ends the frame begun by record. uploaded_ is cleared here and not in discard, so textures sent
// during a dropped frame still count as uploaded until a frame is really drawn.
void UiPainter::draw() {
    batch_->end();
    uploaded_ = false;
    endFrame();
}

void UiPainter::discard() {
    batch_->discard();
    endFrame();
}

// Runs after the batch has ended or been dropped, when no quad needs the cached textures any
// longer. Raw pictures whose owner has let them go are removed here.
void UiPainter::endFrame() {
    std::erase_if(rawImages_, [](const auto& cached) { return cached.second.of.expired(); });
    // The runs and the atlas are emptied together, because a run kept from before would point at a
    // place that new text may fill.
    if (textAtlasFull_ || texts_.size() > kMaxTextRuns) {
        texts_.clear();
        textAtlas_->clear();
        textAtlasFull_ = false;
    }
}

// Later blocks cover earlier ones, so the order is part of the look: the press shade lies over the
// pictures but under the toggle dot and the text, and the grey of a disabled button covers all of
// them.
void UiPainter::drawElement(GameObject& element, const Rect& rect, float scale) {
    if (auto* bar = element.getComponent<ProgressBar>(); bar && bar->isActiveAndEnabled()) {
        float radius = rect.height / 2;
        fillRounded(rect, radius, bar->backColor);
        Rect filled = rect;
        filled.width = rect.width * bar->value();
        if (filled.width > 0) fillRounded(filled, std::min(radius, filled.width / 2), bar->fillColor);
    }
    auto* button = element.getComponent<Button>();
    bool pressed = button && button->isPressed();
    // A pressed button's pictures are tinted while the finger is on it; one without a
    // picture to be seen (a clear area over a cover) is shaded instead.
    bool pictured = false;
    // Has two jobs: it notes whether a picture can be seen, judged by the alpha before tinting,
    // and returns the colour to draw. With a tint of {0.8, 0.8, 0.8, 1}, {1, 0.5, 0, 1} becomes
    // {0.8, 0.4, 0, 1} while pressed.
    auto shown = [&](Color c) {
        pictured = pictured || c.a > kUnseenAlpha;
        if (!pressed) return c;
        Color t = button->pressedTint;
        return Color{c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    };
    if (auto* image = element.getComponent<Image>(); image && image->isActiveAndEnabled())
        drawImage(image->sprite, rect, shown(image->color), scale);
    if (auto* raw = element.getComponent<RawImage>(); raw && raw->isActiveAndEnabled() && raw->texture)
        drawRawImage(raw->texture, raw->preserveAspect ? fitted(rect, *raw->texture) : rect, shown(raw->color));
    // Has to follow both picture blocks, as they set pictured. A picture with alpha 0.04 is under
    // the limit and gets the shade, one with 0.5 does not.
    if (pressed && !pictured) fillRounded(rect, std::min(rect.height / 2, 24 * scale), kPressedShade);
    if (auto* toggle = element.getComponent<Toggle>(); toggle && toggle->isActiveAndEnabled()) {
        float d = std::min(rect.width, rect.height) * 0.5f;
        Rect dot{rect.x + rect.width - d * 1.5f, rect.y + (rect.height - d) / 2, d, d};
        fillRounded(dot, d / 2, toggle->isOn() ? Color{0.2f, 0.6f, 1, 1} : Color{0.8f, 0.8f, 0.8f, 1});
    }
    if (auto* text = element.getComponent<Text>(); text && text->isActiveAndEnabled())
        drawText(text->text, text->richText, rect, pixel(static_cast<float>(text->fontSize) * scale), text->color);
    // A button that takes no touches is greyed out.
    if (button && button->isActiveAndEnabled() && !button->interactable)
        fillRounded(rect, std::min(rect.height / 2, 24 * scale), {0.5f, 0.5f, 0.5f, 0.45f});
}

void UiPainter::fillRect(const Rect& rect, Color color) {
    // Whole pixels, as the shapes around it are.
    int left = pixel(rect.x), top = topRow(rect), width = pixel(rect.width), height = pixel(rect.height);
    // Turns the top row back into a bottom edge: with the screen 1000 high, top 849 and height 50
    // give y 101. Going through the rounded row keeps edges in line with fillRounded, which starts
    // from the same row.
    batch_->fill({static_cast<float>(left), static_cast<float>(screenHeight_ - top - height), static_cast<float>(width),
                  static_cast<float>(height)},
                 color);
}

void UiPainter::fillRounded(const Rect& rect, float radius, Color color) {
    // One span of whole pixels a row, each row cut by the corners' curve: all of it goes
    // out in the batch of plain colours.
    radius = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) / 2);
    int top = topRow(rect);
    int rows = pixel(rect.height);
    int left = pixel(rect.x);
    int width = pixel(rect.width);
    // With radius 10, row 5 has its middle 5.5 from the edge, so dy is 4.5, inset is 10 - sqrt(100
    // - 20.25), about 1.1, and cut is 1. The max keeps a rounding error from reaching sqrt as a
    // negative number.
    for (int row = 0; row < rows; ++row) {
        float fromEdge = std::min(static_cast<float>(row) + 0.5f, static_cast<float>(rows - row) - 0.5f);
        float inset = 0;
        if (fromEdge < radius) {
            float dy = radius - fromEdge;
            inset = radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
        }
        int cut = pixel(inset);
        // Both ends lose the same cut, so 40 pixels with a cut of 7 leave 26. A shape whose width
        // rounds to 0 adds nothing.
        int span = width - 2 * cut;
        if (span <= 0) continue;
        // A row is one pixel high and its bottom edge is wanted, hence the - 1: row 849 from the
        // top of a screen 1000 high has y 150.
        batch_->fill({static_cast<float>(left + cut), static_cast<float>(screenHeight_ - 1 - (top + row)),
                      static_cast<float>(span), 1},
                     color);
    }
}

// The element's colour is used in all cases, as the fill of a rect or shape or as the tint of a
// picture, so an element whose picture is missing still shows as a rounded block.
void UiPainter::drawImage(const std::string& name, const Rect& rect, Color color, float scale) {
    if (name.empty()) return fillRect(rect, color);
    if (isShape(name)) {
        float radius = name == "round" ? std::min(rect.width, rect.height) / 2 : std::min(rect.height / 2, 28 * scale);
        return fillRounded(rect, radius, color);
    }
    const GpuTexture* picture = sprite(name);
    if (!picture) return fillRounded(rect, 12 * scale, color);
    int left = pixel(rect.x), top = topRow(rect), width = pixel(rect.width), height = pixel(rect.height);
    batch_->draw(picture,
                 {static_cast<float>(left), static_cast<float>(screenHeight_ - top - height), static_cast<float>(width),
                  static_cast<float>(height)},
                 kWhole, color);
}

// Gives tightly packed RGBA bytes from a surface of whatever format. A null surface or a failed
// conversion gives empty pixels, which callers test for. The surface passed in still belongs to
// the caller; just the converted copy is freed.
UiPainter::Pixels UiPainter::pixelsOf(SDL_Surface* surface) {
    Pixels pixels;
    SDL_Surface* rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (!rgba) return pixels;
    auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    pixels = {rgba->w, rgba->h, std::vector<std::uint8_t>(rowBytes * static_cast<std::size_t>(rgba->h))};
    // Copied row by row because a surface may pad its rows: three pixels take 12 bytes, yet the
    // pitch can be larger, and one big copy would then shear the picture.
    for (int row = 0; row < rgba->h; ++row)
        std::memcpy(pixels.rgba.data() + static_cast<std::size_t>(row) * rowBytes,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->pitch),
                    rowBytes);
    SDL_FreeSurface(rgba);
    return pixels;
}

// The empty entry is stored before loading, so a name that is refused or fails to load returns
// null from the cache next time without touching the disk.
const GpuTexture* UiPainter::sprite(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.get();
    auto& entry = sprites_[name];
    // Sprite names are the app's own; one that would leave the folder is not looked up.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
    std::string path = spritesDir_ + "/" + name + ".png";
    if (SDL_Surface* surface = IMG_Load(path.c_str())) {
        Pixels pixels = pixelsOf(surface);
        SDL_FreeSurface(surface);
        if (!pixels.rgba.empty()) entry = std::make_unique<GpuTexture>(pixels.width, pixels.height, pixels.rgba);
        uploaded_ = true;
    }
    return entry.get();
}

// Scales by the smaller of the two ratios and centres the result: a 100 by 100 picture in a 200 by
// 100 rect has ratios 2 and 1, stays 100 by 100 and moves 50 to the right. Empty sizes return the
// rect unchanged, which also avoids dividing by zero.
Rect UiPainter::fitted(const Rect& rect, const Texture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || rect.width <= 0 || rect.height <= 0) return rect;
    float scale = std::min(rect.width / static_cast<float>(picture.width), rect.height / static_cast<float>(picture.height));
    float width = static_cast<float>(picture.width) * scale, height = static_cast<float>(picture.height) * scale;
    return {rect.x + (rect.width - width) / 2, rect.y + (rect.height - height) / 2, width, height};
}

// The cache is keyed by address but holds a weak reference, so it does not keep a picture alive. A
// newly made entry has an empty reference, differs from shown as well, and is set up by the same
// line as a reused address.
void UiPainter::drawRawImage(const std::shared_ptr<Texture>& shown, const Rect& rect, Color color) {
    const Texture& picture = *shown;
    if (!picture.complete()) return;
    CachedTexture& entry = rawImages_[&picture];
    // A texture made where one that has gone lived is another picture.
    if (entry.of.lock() != shown) entry = {shown, nullptr, nullptr, 0};
    int left = pixel(rect.x), top = topRow(rect), width = pixel(rect.width), height = pixel(rect.height);
    Rect dest{static_cast<float>(left), static_cast<float>(screenHeight_ - top - height), static_cast<float>(width),
              static_cast<float>(height)};
    if (picture.format == Texture::Format::Yuv420) {
        if (const YuvTexture* video = videoTexture(picture, entry)) batch_->drawVideo(*video, dest, color);
    } else if (const GpuTexture* texture = rgbaTexture(picture, entry)) {
        batch_->draw(texture, dest, kWhole, color);
    }
}

const GpuTexture* UiPainter::rgbaTexture(const Texture& picture, CachedTexture& entry) {
    // The span takes its length from the picture's size at four bytes a pixel, not from the
    // buffer, so it depends on drawRawImage having turned incomplete pictures away.
    auto bytes = std::span<const std::uint8_t>(picture.pixels.data(),
                                               static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
    // An entry holds one kind of texture at a time; a picture that has changed from video to RGBA
    // gives up its video planes here.
    entry.video.reset();
    if (!entry.texture || entry.texture->width() != picture.width || entry.texture->height() != picture.height) {
        // The constructor is handed the pixels, so a new or resized texture needs no separate
        // update. The generation is noted at once to spare the next frame a second upload.
        entry.texture = std::make_unique<GpuTexture>(picture.width, picture.height, bytes);
        entry.generation = picture.generation;
        uploaded_ = true;
    } else if (entry.generation != picture.generation) {
        // Only a picture that changed is sent again.
        entry.texture->update(bytes);
        entry.generation = picture.generation;
        uploaded_ = true;
    }
    return entry.texture.get();
}

const YuvTexture* UiPainter::videoTexture(const Texture& picture, CachedTexture& entry) {
    entry.texture.reset();
    // A change of sample size needs new planes just as a change of dimensions does, since the
    // texture is made for a given number of bytes per sample.
    bool fresh = !entry.video || entry.video->width() != picture.width || entry.video->height() != picture.height ||
                 entry.video->sampleBytes() != picture.sampleBytes;
    if (fresh) entry.video = std::make_unique<YuvTexture>(picture.width, picture.height, picture.sampleBytes);
    // Set on every call and not just with an upload, so a changed colour description takes effect
    // even if the generation stays the same.
    entry.video->setColour(picture.colour);
    if (fresh || entry.generation != picture.generation) {
        // The decoder's planes go up as they are; the shader makes the colours.
        int chroma = Texture::chromaWidth(picture.width) * picture.sampleBytes;
        entry.video->update(picture.pixels, picture.width * picture.sampleBytes, picture.u, chroma, picture.v, chroma);
        entry.generation = picture.generation;
        uploaded_ = true;
    }
    return entry.video.get();
}

// Returns a run ready to place, from the cache where possible. The pointer stays good until
// endFrame empties texts_, as adding to a std::map leaves other entries where they are.
const UiPainter::TextPicture* UiPainter::textPicture(const std::string& text, int pixelSize, bool bold, Color color) {
    auto key = std::make_tuple(text, pixelSize, bold, packed(color));
    if (auto it = texts_.find(key); it != texts_.end()) return it->second.texture ? &it->second : nullptr;
    // Stored before rendering, so a run that cannot be rendered keeps a null texture and is not
    // tried again until the cache is emptied.
    TextPicture& entry = texts_[key];
    TTF_Font* f = font(pixelSize, bold);
    if (!f || text.empty()) return nullptr;
    SDL_Color c{byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), c);
    Pixels pixels = pixelsOf(surface);
    if (surface) SDL_FreeSurface(surface);
    if (pixels.rgba.empty()) return nullptr;
    entry.width = pixels.width;
    entry.height = pixels.height;
    uploaded_ = true;
    // Whole runs, as SDL_ttf draws them (kerning and all), go into the atlas: the text
    // looks as it always did, and a screen's texts share one texture.
    if (auto placed = textAtlasFull_ ? std::nullopt : textAtlas_->add(pixels.width, pixels.height, pixels.rgba)) {
        entry.texture = &textAtlas_->texture();
        entry.uv = *placed;
    } else {
        // Placed pictures must not change under quads of this frame still to be drawn: the
        // atlas starts again after the frame, and this run gets a texture of its own.
        textAtlasFull_ = true;
        entry.own = std::make_unique<GpuTexture>(pixels.width, pixels.height, pixels.rgba);
        entry.texture = entry.own.get();
    }
    return &entry;
}

std::vector<std::vector<UiPainter::Run>> UiPainter::layoutLines(const std::string& text, bool rich, int pixelSize,
                                                                float width) {
    // Starts with one empty line so that lines.back() can be used at once. A blank line in the
    // text stays as an empty entry and takes up height in drawText.
    std::vector<std::vector<Run>> lines(1);
    float used = 0;
    auto measure = [&](const std::string& s, bool bold) {
        int w = 0, h = 0;
        if (TTF_Font* f = font(pixelSize, bold)) TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return static_cast<float>(w);
    };
    for (auto& [runText, bold] : richRuns(text, rich)) {
        std::size_t at = 0;
        // Handles one word at a time together with the space behind it, so repeated spaces are
        // kept. At the end of a run it leaves through the npos check.
        while (at <= runText.size()) {
            std::size_t end = runText.find_first_of(" \n", at);
            std::string word = runText.substr(at, end == std::string::npos ? std::string::npos : end - at);
            char separator = end == std::string::npos ? '\0' : runText[end];
            std::string piece = word + (separator == ' ' ? " " : "");
            // The wrap test below uses the bare word, while used grows by the piece with its
            // space: 90 used plus a word of 15 fits in 106 even if a space of 5 follows. A word
            // too wide for an empty line is left whole.
            float w = measure(piece, bold);
            // Words wrap when the line is full; a line break always starts a new line.
            if (used > 0 && used + measure(word, bold) > width) {
                lines.emplace_back();
                used = 0;
            }
            if (!piece.empty()) {
                // Neighbouring pieces of equal weight become one run, so they are rendered as a
                // unit and take one quad.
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

// Takes the run's top left corner in rows from the top and converts it to the batch's bottom edge.
// White leaves the pixels as they are; passing the text colour would apply it twice.
void UiPainter::blitAt(const TextPicture& text, int left, int top) {
    // The colour is in the run's own pixels already.
    batch_->draw(text.texture,
                 {static_cast<float>(left), static_cast<float>(screenHeight_ - top - text.height), static_cast<float>(text.width),
                  static_cast<float>(text.height)},
                 text.uv, Color::white());
}

// Wraps the text to the rect's width and centres the block upright, then centres the lines one by
// one. Line spacing comes from the regular face even for bold runs, which keeps mixed lines evenly
// spaced.
void UiPainter::drawText(const std::string& text, bool rich, const Rect& rect, int pixelSize, Color color) {
    if (!regular_ || text.empty()) return;
    auto lines = layoutLines(text, rich, pixelSize, rect.width);
    int lineHeight = TTF_FontLineSkip(font(pixelSize, false));
    float total = static_cast<float>(lineHeight) * static_cast<float>(lines.size());
    float top = static_cast<float>(topRow(rect)) + (rect.height - total) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Widths are added up first because the starting x depends on the whole line: 60 used in a
        // rect of 100 starts 20 in. Runs without a picture add no width and are passed over.
        std::vector<const TextPicture*> parts;
        int lineWidth = 0;
        for (const auto& run : lines[i]) {
            const TextPicture* entry = textPicture(run.text, pixelSize, run.bold, color);
            parts.push_back(entry);
            if (entry) lineWidth += entry->width;
        }
        float x = rect.x + (rect.width - static_cast<float>(lineWidth)) / 2;
        for (const TextPicture* entry : parts) {
            if (!entry) continue;
            blitAt(*entry, pixel(x), pixel(top + static_cast<float>(i) * static_cast<float>(lineHeight)));
            x += static_cast<float>(entry->width);
        }
    }
}

// Draws lines that are already broken, without wrapping or reading tags. Three lines with a step
// of 40 in a height of 200 begin 40 below the top.
void UiPainter::drawLines(const std::vector<std::string>& lines, bool bold, const Rect& rect, int pixelSize, Color color) {
    if (!regular_) return;
    float step = lineHeight(static_cast<float>(pixelSize));
    float top = static_cast<float>(topRow(rect)) + (rect.height - step * static_cast<float>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing but keeps its place, since the position comes from i.
        const TextPicture* entry = lines[i].empty() ? nullptr : textPicture(lines[i], pixelSize, bold, color);
        if (!entry) continue;
        float x = rect.x + (rect.width - static_cast<float>(entry->width)) / 2;
        blitAt(*entry, pixel(x), pixel(top + static_cast<float>(i) * step));
    }
}

void UiPainter::drawDialog(const NativeDialog& dialog, int width, int height) {
    // The layout is given this painter as well, and returns the title and message already split
    // into lines, so they go to drawLines and not through layoutLines.
    auto layout = DialogLayout::of(dialog, width, height, *this);
    float u = layout.unit;
    fillRect({0, 0, static_cast<float>(width), static_cast<float>(height)}, kDialogShade);
    fillRounded(layout.panel, 28 * u, kDialogPanel);
    drawLines(layout.titleLines, true, layout.title, pixel(layout.titleSize), kInk);
    drawLines(layout.messageLines, false, layout.message, pixel(layout.messageSize), kInk);
    // Buttons and captions are matched by index, so the layout must keep the dialog's order and
    // hold no more buttons than the dialog does.
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        fillRounded(layout.buttons[i], 24 * u, kDialogButton);
        drawLines({dialog.buttons()[i].caption}, false, layout.buttons[i], pixel(layout.captionSize), kInk);
    }
}

}  // namespace engine
