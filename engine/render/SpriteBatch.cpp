/*
 * Turns quads in screen pixels into vertices and runs on the CPU, then plays them back as GL draw
 * calls. A frame goes begin(), any mix of draw(), drawVideo() and setClip(), then end() or
 * discard(); sameAsLastDrawn() has to be asked before either of these, as both empty the
 * recording. pushQuad() cuts and groups the quads, and drawRun() later sends each group through
 * one shared vertex buffer with fixed indices. The recording holds bare pointers to pictures and
 * video frames, so these must stay alive until end() has drawn them.
 */
#include "engine/render/SpriteBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/ShaderProgram.h"
#include "engine/render/YuvTexture.h"

namespace engine {

namespace {
// Pixels become clip space: on a target 200 wide, x = 50 gives 50 / 200 * 2 - 1 = -0.5. Both have
// y upwards, so nothing is flipped here.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 tint;
uniform vec2 screenSize;
out vec2 vUv;
out vec4 vTint;
void main() {
    vUv = uv;
    vTint = tint;
    gl_Position = vec4(position / screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Neither the picture nor the tint is multiplied by its alpha, which is what the blending set in
// end() expects.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vTint;
uniform sampler2D picture;
out vec4 colour;
void main() {
    colour = texture(picture, vUv) * vTint;
}
)";

// The frame's colours by its stream's own matrix, range and transfer (YuvTexture).
std::string videoFragmentShader(bool wide) {
    // GLSL wants #version before anything else, so the shared functions are joined in after it,
    // and ahead of main(), which calls them.
    return std::string("#version 300 es\nprecision mediump float;\n") + YuvTexture::colourShader(wide) + R"(
in vec2 vUv;
in vec4 vTint;
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
out vec4 colour;
void main() {
    vec3 yuv = vec3(yuvSample(planeY, vUv), yuvSample(planeU, vUv), yuvSample(planeV, vUv));
    colour = vec4(yuvColour(yuv), 1.0) * vTint;
}
)";
}

// Clamped first, so a tint of 1.2 gives 255 instead of wrapping round; 0.5 gives 127.5, rounded to
// 128.
std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// Needs a current GL context. On a failed shader the half-made batch is destroyed on return; its
// GL names are still 0, which the delete calls ignore.
std::unique_ptr<SpriteBatch> SpriteBatch::create(std::string& error) {
    auto batch = std::unique_ptr<SpriteBatch>(new SpriteBatch);
    batch->program_ = ShaderProgram::build(kVertexShader, kFragmentShader, error);
    if (!batch->program_) return nullptr;
    batch->screenSizeUniform_ = batch->program_->uniform("screenSize");
    for (int wide = 0; wide < 2; ++wide) {
        auto& video = batch->videoPrograms_[wide];
        video = ShaderProgram::build(kVertexShader, videoFragmentShader(wide == 1), error);
        if (!video) return nullptr;
        batch->videoScreenSizeUniforms_[wide] = video->uniform("screenSize");
        // glUniform1i writes to the program in use, so this comes first. The plane units stay with
        // the program and are not set again when drawing.
        video->use();
        glUniform1i(video->uniform("planeY"), 0);
        glUniform1i(video->uniform("planeU"), 1);
        glUniform1i(video->uniform("planeV"), 2);
    }
    // Drawn in place of a null picture, so plain colours need no shader of their own and
    // neighbouring fills share a run.
    batch->white_ = std::make_unique<GpuTexture>(0, 0, std::span<const std::uint8_t>());

    glGenVertexArrays(1, &batch->vertexArray_);
    glBindVertexArray(batch->vertexArray_);
    glGenBuffers(1, &batch->vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, batch->vertexBuffer_);
    // Room for the largest run, not for a whole frame: each run is written over the one before it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so the shader reads a byte of 255 as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));

    // Every quad is two triangles over its four corners; the indices never change.
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (std::size_t q = 0; q < kMaxQuads; ++q) {
        // The highest index is 4096 * 4 - 1 = 16383. Sixteen bits would allow kMaxQuads up to
        // 16384; beyond that the indices would wrap.
        auto base = static_cast<std::uint16_t>(q * 4);
        // Corners are in pushQuad()'s order: top left, top right, bottom left, bottom right. Quad
        // 2 has base 8 and gives 8, 9, 10, 10, 9, 11.
        for (std::uint16_t corner : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<std::uint16_t>(base + corner));
    }
    glGenBuffers(1, &batch->indexBuffer_);
    // The vertex array remembers this binding, so it must be bound here; end() then gets the
    // indices back by binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch->indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return batch;
}

SpriteBatch::~SpriteBatch() {
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
}

void SpriteBatch::begin(int width, int height) {
    recording_.width = width;
    recording_.height = height;
    recording_.vertices.clear();
    recording_.runs.clear();
    // A clip does not outlast its frame; each recording starts unclipped.
    clip_.reset();
}

void SpriteBatch::draw(const GpuTexture* picture, const Rect& dest, const Rect& uv, Color tint) {
    // White is put in before runs are compared, so a null picture and white_ count as the same
    // picture.
    pushQuad({picture ? picture : white_.get(), nullptr}, dest, uv, tint);
}

void SpriteBatch::pushQuad(const Run& source, const Rect& dest, const Rect& uv, Color tint) {
    std::uint8_t r = channel(tint.r), g = channel(tint.g), b = channel(tint.b), a = channel(tint.a);
    float left = dest.x, right = dest.x + dest.width, bottom = dest.y, top = dest.y + dest.height;
    // v grows downwards in the picture, y upwards on the screen.
    float u0 = uv.x, u1 = uv.x + uv.width, vTop = uv.y, vBottom = uv.y + uv.height;
    if (clip_) {
        // Empty quads are dropped here because the sizes divide below.
        if (dest.width <= 0 || dest.height <= 0 || clip_->width <= 0 || clip_->height <= 0) return;
        float clipRight = clip_->x + clip_->width, clipTop = clip_->y + clip_->height;
        if (right <= clip_->x || left >= clipRight || top <= clip_->y || bottom >= clipTop) return;
        // The picture is cut in proportion to the quad.
        auto cut = [](float& edge, float limit, float& uvEdge, float uvPerPixel) {
            // Moves an edge to the clip and its picture coordinate along with it. A quad from x =
            // 10, 100 wide, showing u 0 to 1, has 0.01 u a pixel; clipped at x = 35, its u0
            // becomes 25 * 0.01 = 0.25.
            uvEdge += (limit - edge) * uvPerPixel;
            edge = limit;
        };
        float uPerPixel = (u1 - u0) / dest.width, vPerPixel = (vBottom - vTop) / dest.height;
        if (left < clip_->x) cut(left, clip_->x, u0, uPerPixel);
        if (right > clipRight) cut(right, clipRight, u1, uPerPixel);
        // The sign turns because v falls as y rises: lowering the top by 20 pixels at 0.01 v a
        // pixel gives -20 * -0.01, so vTop grows by 0.2.
        if (top > clipTop) cut(top, clipTop, vTop, -vPerPixel);
        if (bottom < clip_->y) cut(bottom, clip_->y, vBottom, -vPerPixel);
    }
    // A video frame is a run of its own; pictures share one until the picture changes or
    // the batch is full.
    auto& runs = recording_.runs;
    // Only the last run can grow, since joining an earlier one would change the order of blending.
    // 5000 quads of one picture in a row make runs of 4096 and 904.
    if (source.video || runs.empty() || runs.back().video || runs.back().picture != source.picture ||
        runs.back().quads == kMaxQuads)
        runs.push_back({source.picture, source.video, recording_.vertices.size() / 4, 0});
    auto& vertices = recording_.vertices;
    // This corner order is the one the index buffer was built for.
    vertices.push_back({left, top, u0, vTop, r, g, b, a});
    vertices.push_back({right, top, u1, vTop, r, g, b, a});
    vertices.push_back({left, bottom, u0, vBottom, r, g, b, a});
    vertices.push_back({right, bottom, u1, vBottom, r, g, b, a});
    ++runs.back().quads;
}

void SpriteBatch::drawVideo(const YuvTexture& frame, const Rect& dest, Color tint) {
    pushQuad({nullptr, &frame}, dest, {0, 0, 1, 1}, tint);
}

bool SpriteBatch::sameAsLastDrawn() const {
    const Frame& a = recording_;
    const Frame& b = drawn_;
    // Vertices have no padding, so their bytes are their values.
    return a.width == b.width && a.height == b.height && a.runs == b.runs && a.vertices.size() == b.vertices.size() &&
           std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vertex)) == 0;
}

void SpriteBatch::drawRun(const Frame& frame, const Run& run) {
    if (run.video) {
        const int wide = run.video->wide() ? 1 : 0;
        const ShaderProgram& program = *videoPrograms_[wide];
        program.use();
        glUniform2f(videoScreenSizeUniforms_[wide], static_cast<float>(frame.width), static_cast<float>(frame.height));
        run.video->setUniforms(program);
        for (int plane = 0; plane < 3; ++plane) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(plane));
            glBindTexture(GL_TEXTURE_2D, run.video->plane(plane));
        }
    } else {
        program_->use();
        glUniform2f(screenSizeUniform_, static_cast<float>(frame.width), static_cast<float>(frame.height));
        // The `picture` sampler is never set, so it keeps GLSL's initial 0 and reads from this
        // unit.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, run.picture->handle());
    }
    // The run's vertices go to the start of the buffer, so the indices from 0 fit whichever quad
    // it starts at. GL keeps commands in order, so earlier draws still use the earlier contents.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(run.quads * 4 * sizeof(Vertex)),
                    frame.vertices.data() + run.firstQuad * 4);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quads * 6), GL_UNSIGNED_SHORT, nullptr);
    // The plane loop leaves unit 2 active; later texture binds expect unit 0.
    if (run.video) glActiveTexture(GL_TEXTURE0);
}

// Draws to whatever framebuffer and viewport the caller has set, and leaves blending on with depth
// test and culling off.
void SpriteBatch::end() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Straight alpha, as pictures and colours are given; the target keeps a sensible alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray_);
    // The vertex array does not bring back this binding, and glBufferSubData in drawRun() writes
    // to it.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    for (const Run& run : recording_.runs) drawRun(recording_, run);
    glBindVertexArray(0);
    stats_ = {recording_.runs.size(), recording_.vertices.size() / 4};
    // The frame just drawn is kept for sameAsLastDrawn(), and the older one's vectors are emptied
    // and reused. The stats are taken before this, while the recording is still full.
    std::swap(drawn_, recording_);
    discard();
}

void SpriteBatch::discard() {
    recording_.vertices.clear();
    recording_.runs.clear();
}

}  // namespace engine
