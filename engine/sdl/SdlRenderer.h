#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Forward.h"
#include "engine/platform/Forward.h"
#include "engine/ui/Forward.h"
#include "engine/ui/UiLayout.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Draws the user interface of every loaded scene, then the dialogs, with an SDL renderer:
// a window's, or a software one drawing into memory for headless pictures. Pictures,
// texts and video frames become textures once and are kept until they change.
class SdlRenderer {
public:
    SdlRenderer(SDL_Renderer* renderer, Log& log, std::string spritesDir);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void draw(Engine& engine);
    // Writes what was drawn last as a PNG file.
    bool savePng(const std::string& path, int width, int height);
    bool hasFont() const { return regular_ != nullptr; }

    // The first Korean font found among the usual places, and its bold face.
    static std::string findFont(bool bold);

private:
    struct TextureEntry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t generation = 0;
    };
    struct Run {
        std::string text;
        bool bold;
    };

    void drawElement(Engine& engine, GameObject& element, const Rect& rect, float scale);
    void drawDialog(const NativeDialog& dialog, int width, int height);
    void fillRect(const Rect& rect, Color color);
    void fillRounded(const Rect& rect, float radius, Color color);
    void drawImage(const std::string& sprite, const Rect& rect, Color color, float scale);
    void drawTexture(Texture& texture, const Rect& rect, Color color);
    void drawText(const std::string& text, bool rich, const Rect& rect, int pixelSize, Color color);
    TTF_Font* font(int pixelSize, bool bold);
    const TextureEntry* textTexture(const std::string& text, int pixelSize, bool bold, Color color);
    const TextureEntry* sprite(const std::string& name);
    std::vector<std::vector<Run>> layoutLines(const std::string& text, bool rich, int pixelSize, float width);
    int toSdlY(const Rect& rect) const;

    SDL_Renderer* renderer_;
    Log& log_;
    std::string spritesDir_;
    int screenHeight_ = 0;
    TTF_Font* regular_ = nullptr;
    std::string regularPath_;
    std::string boldPath_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, bool, std::uint32_t>, TextureEntry> texts_;
    std::map<std::string, TextureEntry> sprites_;
    std::map<const Texture*, TextureEntry> rawImages_;
};

}  // namespace engine
