#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Forward.h"
#include "engine/platform/Forward.h"
#include "engine/platform/TextMeasure.h"
#include "engine/render/GpuTexture.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/YuvTexture.h"
#include "engine/ui/Forward.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

// Draws the user interface of every loaded scene, then the dialogs, into the bound target
// through the GL sprite batch: rectangles, rounded shapes, pictures, raw images and Korean
// text (SDL_ttf), in the engine's draw order. Pictures, texts and raw images become
// textures once and are kept until they change, so a frame with nothing new uploads
// nothing. Made and used while a GpuContext is current. It measures text with the fonts it
// draws with, for the dialogs' layout.
class UiPainter : public TextMeasure {
public:
    // Null, with the reason, when the drawing path cannot be built.
    [[nodiscard]] static std::unique_ptr<UiPainter> create(Log& log, std::string spritesDir, std::string& error);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Records the interface for a target of the screen's size: over the app's background
    // colour, or over what the 3D world drew there first. Pictures and texts that are new
    // or changed go up to their textures meanwhile.
    enum class Under { Background, World };
    void record(Engine& engine, Under under = Under::Background);
    // Whether what was recorded can look other than what was drawn last: other quads, or
    // pictures sent up since.
    bool changed() const { return uploaded_ || !batch_->sameAsLastDrawn(); }
    // Draws what was recorded into the bound target, or lets it go undrawn.
    void draw();
    void discard();
    const SpriteBatchStats& stats() const { return batch_->stats(); }
    // Raw images' textures uploaded and kept now.
    std::size_t keptPictures() const { return rawImages_.size(); }

    // The first Korean font found among the usual places, and its bold face.
    static std::string findFont(bool bold);

    float width(std::string_view text, float pixelSize, bool bold) const override;
    float lineHeight(float pixelSize) const override;

private:
    struct Run {
        std::string text;
        bool bold;
    };
    // A raw image's texture as uploaded, kept while the texture lives: one whose texture has
    // gone (a video screen's, a scene's) goes with it at the end of the next frame drawn.
    struct CachedTexture {
        std::weak_ptr<const Texture> of;
        std::unique_ptr<GpuTexture> texture;
        std::unique_ptr<YuvTexture> video;
        std::uint64_t generation = 0;
    };
    // A text run as drawn by SDL_ttf: its place in the text atlas, or a texture of its own
    // when the atlas had no room.
    struct TextPicture {
        const GpuTexture* texture = nullptr;
        Rect uv{0, 0, 1, 1};
        int width = 0;
        int height = 0;
        std::unique_ptr<GpuTexture> own;
    };
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    UiPainter(Log& log, std::string spritesDir) : log_(log), spritesDir_(std::move(spritesDir)) {}
    void drawElement(GameObject& element, const Rect& rect, float scale);
    void drawDialog(const NativeDialog& dialog, int width, int height);
    void fillRect(const Rect& rect, Color color);
    void fillRounded(const Rect& rect, float radius, Color color);
    void drawImage(const std::string& sprite, const Rect& rect, Color color, float scale);
    // The largest rectangle of the picture's shape inside `rect`, in its middle.
    static Rect fitted(const Rect& rect, const Texture& picture);
    void drawRawImage(const std::shared_ptr<Texture>& picture, const Rect& rect, Color color);
    // Sent again only when it changed; null when it cannot be shown.
    const GpuTexture* rgbaTexture(const Texture& picture, CachedTexture& entry);
    const YuvTexture* videoTexture(const Texture& picture, CachedTexture& entry);
    void drawText(const std::string& text, bool rich, const Rect& rect, int pixelSize, Color color);
    // Lines already broken, each centred in the rectangle's width, the block in its height.
    void drawLines(const std::vector<std::string>& lines, bool bold, const Rect& rect, int pixelSize, Color color);
    // A text run at its own size with its top left corner at this pixel, counted from the top.
    void blitAt(const TextPicture& text, int left, int top);
    TTF_Font* font(int pixelSize, bool bold) const;
    const TextPicture* textPicture(const std::string& text, int pixelSize, bool bold, Color color);
    const GpuTexture* sprite(const std::string& name);
    std::vector<std::vector<Run>> layoutLines(const std::string& text, bool rich, int pixelSize, float width);
    int topRow(const Rect& rect) const;
    static Pixels pixelsOf(SDL_Surface* surface);
    // After a frame is drawn or let go: a full text cache starts again.
    void endFrame();

    Log& log_;
    std::string spritesDir_;
    std::unique_ptr<SpriteBatch> batch_;
    int screenHeight_ = 0;
    TTF_Font* regular_ = nullptr;
    std::string regularPath_;
    std::string boldPath_;
    // Opened when first asked for, measuring included.
    mutable std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, bool, std::uint32_t>, TextPicture> texts_;
    std::unique_ptr<TextureAtlas> textAtlas_;
    bool textAtlasFull_ = false;
    std::map<std::string, std::unique_ptr<GpuTexture>> sprites_;
    std::map<const Texture*, CachedTexture> rawImages_;
    // A texture was sent up since the last frame drawn.
    bool uploaded_ = false;
};

}  // namespace engine
