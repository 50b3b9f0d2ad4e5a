#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/render/GpuTexture.h"

namespace engine {

class ShaderProgram;
class YuvTexture;

// What the last frame of a batch drew.
struct SpriteBatchStats {
    std::size_t drawCalls = 0;
    std::size_t quads = 0;
};

// 2D drawing in screen pixels (origin at the bottom left, y up, as the engine's rectangles
// are): quads of a picture, or of a plain colour, tinted and blended in the order they are
// asked for. A frame's quads are recorded first and go out at its end together until the
// picture changes or the batch is full, so a frame of many pieces of one atlas is one draw
// call; a frame recorded exactly as the one drawn before can be told so and left undrawn.
class SpriteBatch {
public:
    static constexpr std::size_t kMaxQuads = 4096;

    // Null, with the reason, when its shaders cannot be built.
    [[nodiscard]] static std::unique_ptr<SpriteBatch> create(std::string& error);
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Starts recording a frame of drawing for a target of this size.
    void begin(int width, int height);
    // The `uv` part of the picture (0 to 1, from its top left, as pictures are stored) over
    // `dest`, multiplied by `tint`; a null picture is plain white, so the quad is `tint`.
    void draw(const GpuTexture* picture, const Rect& dest, const Rect& uv, Color tint);
    void fill(const Rect& dest, Color colour) { draw(nullptr, dest, {0, 0, 1, 1}, colour); }
    // A video frame's YUV planes over `dest`, turned into colour as they are drawn, in its
    // place in the order.
    void drawVideo(const YuvTexture& frame, const Rect& dest, Color tint);
    // From now on only what falls inside the rectangle (screen pixels) is drawn: a quad
    // across its edge is cut there, with the part of its picture that stays; none for all.
    void setClip(std::optional<Rect> clip) { clip_ = clip; }
    // Whether the frame recorded is the one last drawn, quad for quad and picture for
    // picture (what the pictures hold is for their owner to know).
    bool sameAsLastDrawn() const;
    // Draws the frame recorded into the bound target; the frame's numbers are in stats().
    void end();
    // Forgets the frame recorded without drawing it.
    void discard();
    const SpriteBatchStats& stats() const { return stats_; }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    // Quads that go out in one draw call: of one picture, or of one video frame.
    struct Run {
        const GpuTexture* picture = nullptr;
        const YuvTexture* video = nullptr;
        std::size_t firstQuad = 0;
        std::size_t quads = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };
    struct Frame {
        int width = 0, height = 0;
        std::vector<Vertex> vertices;
        std::vector<Run> runs;
    };

    SpriteBatch() = default;
    // Records a quad of the run's picture or video frame, cut to the clip.
    void pushQuad(const Run& source, const Rect& dest, const Rect& uv, Color tint);
    void drawRun(const Frame& frame, const Run& run);

    std::unique_ptr<ShaderProgram> program_;
    std::unique_ptr<GpuTexture> white_;
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    int screenSizeUniform_ = -1;
    // The plain and the wide form of the video shader (YuvTexture::colourShader).
    std::unique_ptr<ShaderProgram> videoPrograms_[2];
    int videoScreenSizeUniforms_[2] = {-1, -1};
    Frame recording_;
    Frame drawn_;
    SpriteBatchStats stats_;
    std::optional<Rect> clip_;
};

}  // namespace engine
