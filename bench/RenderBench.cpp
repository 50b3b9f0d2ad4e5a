// Drawing at 720 x 1280, headless on the CPU rasteriser, each case against a plain GL
// program doing the same draws with no engine around it, measured in the same run:
// (a) 2,000 pictures of one atlas a frame through the sprite batch (and against SDL's
// software 2D renderer too), (b) a scene of 50,000 lit triangles through the 3D renderer,
// (c) a 720p YUV video frame uploaded and drawn. Each case runs several times and keeps its
// fastest; the ratios end the output.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "engine/render/EglContext.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/GpuTexture.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderer3D.h"
#include "engine/render/YuvTexture.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteBatch.h"

namespace {

// Each case is a registered benchmark that prepares its data and GL objects first, then repeats
// one whole frame inside the state loop, so only the frame is timed. Contenders of a pair take the
// same input from shared helpers: layout and atlasPixels for sprites, manyCubes and sceneView for
// the 3D scene, VideoFrame and videoCamera for video. The GL cases share one context, target and
// atlas through gl(), which they call before making anything of their own. GL state therefore
// carries over from case to case. The main function pairs the results by benchmark name.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kPictures = 2000;
constexpr int kAtlas = 512;
constexpr int kCell = 64;

struct Placed {
    engine::Rect dest;
    engine::Rect uv;
};

// The same pictures in the same places for every contender.
std::vector<Placed> layout() {
    // The fixed seed is what makes each call return the same list, so contenders can call layout
    // separately and still draw identical pictures.
    std::mt19937 random(7);
    // The upper bounds leave room for a whole picture, 720 - 64 = 656 across and 1280 - 64 = 1216
    // up, so none is clipped at an edge.
    std::uniform_real_distribution<float> x(0, kWidth - kCell), y(0, kHeight - kCell);
    std::uniform_int_distribution<int> cell(0, kAtlas / kCell - 1);
    std::vector<Placed> placed;
    for (int i = 0; i < kPictures; ++i) {
        // A cell number from 0 to 7 becomes a fraction of the atlas: cell 3 starts at 3 * 64 / 512
        // = 0.375, and each cell spans 64 / 512 = 0.125.
        float u = static_cast<float>(cell(random) * kCell) / kAtlas, v = static_cast<float>(cell(random) * kCell) / kAtlas;
        placed.push_back({{x(random), y(random), kCell, kCell}, {u, v, float(kCell) / kAtlas, float(kCell) / kAtlas}});
    }
    return placed;
}

std::vector<std::uint8_t> atlasPixels() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kAtlas) * kAtlas * 4);
    // Steps one RGBA pixel at a time, so p is the pixel's number counted row by row. The casts
    // keep the low eight bits, so the colour ramps wrap: row 300 gives green 44.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        auto p = i / 4;
        pixels[i] = static_cast<std::uint8_t>(p * 7);
        pixels[i + 1] = static_cast<std::uint8_t>(p / kAtlas);
        pixels[i + 2] = static_cast<std::uint8_t>(p % kAtlas);
        // Three pixels in every fifteen are half transparent (p = 0 to 2, then 15 to 17), so
        // blending has real work to do and the pictures cannot be treated as opaque.
        pixels[i + 3] = (p / 3) % 5 == 0 ? 128 : 255;
    }
    return pixels;
}

// A GL ES context and a target, made once for the GL contenders.
struct Gl {
    // Members are destroyed in reverse order, so the context, declared first, outlives the
    // framebuffer and the texture that were made in it.
    std::unique_ptr<engine::EglContext> context;
    std::unique_ptr<engine::Framebuffer> target;
    std::unique_ptr<engine::GpuTexture> atlas;
    Gl() {
        std::string error;
        context = engine::EglContext::create(error);
        if (!context) {
            std::cerr << "no GL ES context: " << error << "\n";
            std::exit(1);
        }
        target = std::make_unique<engine::Framebuffer>(kWidth, kHeight);
        atlas = std::make_unique<engine::GpuTexture>(kAtlas, kAtlas, atlasPixels());
    }
};

Gl& gl() {
    // Built on the first call and kept until the program exits. Callers run gl() once before their
    // loop so that this cost stays out of the timing, whichever case happens to run first.
    static Gl instance;
    return instance;
}

void BM_SpriteBatch(benchmark::State& state) {
    auto placed = layout();
    gl();
    std::string error;
    auto batch = engine::SpriteBatch::create(error);
    for (auto _ : state) {
        gl().target->clear({0.98f, 0.97f, 0.94f, 1});
        batch->begin(kWidth, kHeight);
        for (const auto& p : placed) batch->draw(gl().atlas.get(), p.dest, p.uv, engine::Color::white());
        batch->end();
        // GL may only queue commands. Waiting here until they are done puts the rasterising itself
        // inside the measured time, and the other GL cases end their frames the same way.
        glFinish();
    }
}
BENCHMARK(BM_SpriteBatch)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRuns);

// The same draws written straight in GL: one buffer of quads, one draw call.
void BM_PlainGl(benchmark::State& state) {
    auto placed = layout();
    gl();
    const char* vertexSource = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
uniform vec2 screenSize;
out vec2 vUv;
void main() { vUv = uv; gl_Position = vec4(position / screenSize * 2.0 - 1.0, 0.0, 1.0); }
)";
    const char* fragmentSource = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D picture;
out vec4 colour;
void main() { colour = texture(picture, vUv); }
)";
    std::string error;
    auto program = engine::ShaderProgram::build(vertexSource, fragmentSource, error);
    // One vertex array records the attribute layout and the index buffer, so the loop only has to
    // bind it again. Each vertex is four floats, x, y, u, v, and each picture has four vertices,
    // hence 16 floats a picture.
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Reserves exactly one frame of vertices, 2,000 * 16 * 4 = 128,000 bytes, without filling it;
    // the loop overwrites the contents each frame. Drawing more pictures than kPictures would need
    // a larger buffer.
    glBufferData(GL_ARRAY_BUFFER, kPictures * 16 * sizeof(float), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // With a buffer bound, the last argument is a byte offset: uv starts 8 bytes into each 16-byte
    // vertex, after the two position floats.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    std::vector<std::uint16_t> indices;
    // Two triangles share the edge between corners 1 and 2, so picture 1 uses 4, 5, 6, 6, 5, 7.
    // The highest index is 7,999; 16-bit indices reach 65,535, which limits this layout to 16,384
    // pictures.
    for (int q = 0; q < kPictures; ++q)
        for (int corner : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<std::uint16_t>(q * 4 + corner));
    glGenBuffers(1, &ibo);
    // The index buffer binding is stored in the bound vertex array, so this must come while vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    std::vector<float> vertices;
    vertices.reserve(kPictures * 16);
    for (auto _ : state) {
        gl().target->clear({0.98f, 0.97f, 0.94f, 1});
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target stays opaque. A half-transparent pixel over
        // an opaque one gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.5 * 0.5 +
        // 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program->use();
        glUniform2f(program->uniform("screenSize"), kWidth, kHeight);
        // The picture sampler is never set and so keeps its initial value of 0. The atlas must
        // therefore be bound while texture unit 0 is the active one.
        glBindTexture(GL_TEXTURE_2D, gl().atlas->handle());
        // The vertices are worked out again each frame although the pictures stand still, so this
        // case also pays for turning rectangles into vertices. Clearing keeps the reserved memory,
        // so no frame allocates.
        vertices.clear();
        for (const auto& p : placed) {
            float l = p.dest.x, r = l + p.dest.width, b = p.dest.y, t = b + p.dest.height;
            float u0 = p.uv.x, u1 = u0 + p.uv.width, v0 = p.uv.y, v1 = v0 + p.uv.height;
            // Corners go top left, top right, bottom left, bottom right, the order the indices
            // expect. Screen y grows upwards here while v0 is the cell's first row, so v0 goes
            // with the top edge.
            vertices.insert(vertices.end(), {l, t, u0, v0, r, t, u1, v0, l, b, u0, v1, r, b, u1, v1});
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
        glDrawElements(GL_TRIANGLES, kPictures * 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    glDeleteBuffers(1, &ibo);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_PlainGl)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRuns);

// SDL's software 2D renderer into memory, as the app drew its headless pictures before.
void BM_SdlSoftware(benchmark::State& state) {
    auto placed = layout();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    auto pixels = atlasPixels();
    // The surface uses the pixel memory in place without copying it, so pixels must stay alive and
    // unchanged until atlasSurface is freed.
    SDL_Surface* atlasSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kAtlas, kAtlas, 32, kAtlas * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* atlas = SDL_CreateTextureFromSurface(renderer, atlasSurface);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        // The GL cases' background in bytes: 0.98, 0.97 and 0.94 times 255 round to 250, 247 and
        // 240.
        SDL_SetRenderDrawColor(renderer, 250, 247, 240, 255);
        SDL_RenderClear(renderer);
        for (const auto& p : placed) {
            SDL_Rect from{static_cast<int>(p.uv.x * kAtlas), static_cast<int>(p.uv.y * kAtlas), kCell, kCell};
            // SDL counts y downwards from the top, so the rectangle is turned over: a picture at y
            // = 0 gets 1280 - 0 - 64 = 1216 and rests on the bottom edge. The casts drop
            // fractions, so pictures land on whole pixels.
            SDL_Rect to{static_cast<int>(p.dest.x), static_cast<int>(kHeight - p.dest.y - p.dest.height), kCell, kCell};
            SDL_RenderCopy(renderer, atlas, &from, &to);
        }
        // SDL may batch its copies; flushing makes it carry them out within the measured frame.
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyTexture(atlas);
    SDL_FreeSurface(atlasSurface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlSoftware)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRuns);

// (b): 4,167 cubes in a grid, 50,004 triangles in one mesh, lit by one light.
engine::MeshData manyCubes() {
    engine::MeshData all;
    engine::MeshData cube = engine::MeshShapes::cube(0.3f);
    for (int i = 0; i < 4167; ++i) {
        // Each layer is 17 across and 15 high, 255 cubes, and lies 0.5 behind the one before. Cube
        // 300 is in column 11, row 2, layer 1, so it stands at (3, -5, -0.5).
        glm::vec3 at(static_cast<float>(i % 17) - 8, static_cast<float>((i / 17) % 15) - 7, -static_cast<float>(i / 255) * 0.5f);
        // Taken before this cube's vertices are added, so that its indices, which count from 0,
        // can be shifted to point at its own copy.
        auto base = static_cast<std::uint32_t>(all.positions.size());
        for (std::size_t c = 0; c < cube.positions.size(); ++c) {
            all.positions.push_back(cube.positions[c] + at);
            all.normals.push_back(cube.normals[c]);
            all.uvs.push_back(cube.uvs[c]);
        }
        for (auto index : cube.indices) all.indices.push_back(base + index);
    }
    return all;
}

glm::mat4 sceneView() { return glm::lookAt(glm::vec3(3, 4, 14), glm::vec3(0, 0, -4), glm::vec3(0, 1, 0)); }

void BM_Renderer3D(benchmark::State& state) {
    gl();
    std::string error;
    auto renderer = engine::Renderer3D::create(error);
    auto mesh = engine::Mesh::upload(manyCubes(), error);
    engine::Camera3D camera;
    camera.clearColour = engine::Color{0.6f, 0.8f, 1, 1};
    camera.view = sceneView();
    engine::MeshDraw draw;
    // The draw holds a plain pointer, so mesh has to outlive the loop. The video case does the
    // same with its quad and its texture.
    draw.mesh = mesh.get();
    draw.baseColour = {1, 0.7f, 0.3f, 1};
    std::vector<engine::MeshDraw> draws{draw};
    for (auto _ : state) {
        gl().target->bind();
        renderer->render(camera, draws, {}, kWidth, kHeight);
        glFinish();
    }
}
BENCHMARK(BM_Renderer3D)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRuns);

void BM_PlainGl3D(benchmark::State& state) {
    gl();
    // The locations must match the attributes of the engine's Mesh, since this case draws through
    // the same class: 0 is position and 1 is normal here, and the video shader reads uv from 2.
    const char* vertexSource = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 viewProjection;
out vec3 vNormal;
void main() { vNormal = normal; gl_Position = viewProjection * vec4(position, 1.0); }
)";
    // A face turned away from the light keeps the 0.35 ambient share. One facing straight up gets
    // 0.35 + 0.81 = 1.16 times the base colour, so its red is clamped to 1.
    const char* fragmentSource = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
uniform vec3 toLight;
out vec4 colour;
void main() { colour = vec4(vec3(1.0, 0.7, 0.3) * (0.35 + max(dot(normalize(vNormal), toLight), 0.0)), 1.0); }
)";
    std::string error;
    auto program = engine::ShaderProgram::build(vertexSource, fragmentSource, error);
    auto mesh = engine::Mesh::upload(manyCubes(), error);
    glm::mat4 viewProjection =
        glm::perspective(glm::radians(60.0f), float(kWidth) / float(kHeight), 0.3f, 1000.0f) * sceneView();
    for (auto _ : state) {
        gl().target->bind();
        glClearColor(0.6f, 0.8f, 1, 1);
        // Depth must be cleared too. Under GL's default test a fragment has to be nearer than the
        // stored one, so the same scene drawn over its own old depths would be rejected.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        program->use();
        glUniformMatrix4fv(program->uniform("viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        // Normalised so that the dot product in the shader is the cosine of the angle to the
        // light.
        glUniform3fv(program->uniform("toLight"), 1, glm::value_ptr(glm::normalize(glm::vec3(0.4f, 1, 0.6f))));
        mesh->draw();
        // The context is shared, so the depth test is switched off again rather than left on for
        // whichever case runs next.
        glDisable(GL_DEPTH_TEST);
        glFinish();
    }
}
BENCHMARK(BM_PlainGl3D)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRuns);

// (c): a 1280 x 720 frame's planes, with a decoder's padded rows.
struct VideoFrame {
    // Each luma row holds 1,280 visible bytes and 64 of padding. The chroma planes are halved both
    // ways: 640 visible bytes in rows of 672, and 360 rows.
    static constexpr int kVideoWidth = 1280, kVideoHeight = 720, kStride = 1344;
    std::vector<std::uint8_t> y = std::vector<std::uint8_t>(std::size_t(kStride) * kVideoHeight, 120);
    std::vector<std::uint8_t> u = std::vector<std::uint8_t>(std::size_t(kStride / 2) * kVideoHeight / 2, 100);
    std::vector<std::uint8_t> v = std::vector<std::uint8_t>(std::size_t(kStride / 2) * kVideoHeight / 2, 160);
};

engine::Camera3D videoCamera() {
    engine::Camera3D camera = {};
    camera.projection = engine::Camera3D::Projection::Orthographic;
    camera.orthographicSize = 8;
    camera.clearColour = engine::Color{0, 0, 0, 1};
    camera.view = glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    return camera;
}

void BM_VideoFrame(benchmark::State& state) {
    gl();
    std::string error;
    auto renderer = engine::Renderer3D::create(error);
    // The height works out to 16, so the quad is 9 by 16, the same shape as the 720 by 1280
    // target.
    auto quad = engine::Mesh::upload(engine::MeshShapes::quad(9, 16.0f * 9 / 16 * 16 / 9), error);
    VideoFrame frame;
    engine::YuvTexture texture(VideoFrame::kVideoWidth, VideoFrame::kVideoHeight);
    engine::MeshDraw draw;
    draw.mesh = quad.get();
    draw.video = &texture;
    draw.lit = false;
    std::vector<engine::MeshDraw> draws{draw};
    for (auto _ : state) {
        // The upload is part of the measured frame. The strides are passed along because rows are
        // longer than the picture is wide.
        texture.update(frame.y, VideoFrame::kStride, frame.u, VideoFrame::kStride / 2, frame.v, VideoFrame::kStride / 2);
        gl().target->bind();
        renderer->render(videoCamera(), draws, {}, kWidth, kHeight);
        glFinish();
    }
}
BENCHMARK(BM_VideoFrame)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRuns);

void BM_PlainGlVideo(benchmark::State& state) {
    gl();
    const char* vertexSource = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
uniform mat4 viewProjection;
out vec2 vUv;
void main() { vUv = uv; gl_Position = viewProjection * vec4(position, 1.0); }
)";
    // Turns video-range YUV into RGB: luma starts at 16 and chroma is centred on one half. The
    // frame's 120, 100, 160 come out at about 0.68, 0.41, 0.26.
    const char* fragmentSource = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
out vec4 colour;
void main() {
    float y = (texture(planeY, vUv).r - 16.0 / 255.0) * 1.164;
    float u = texture(planeU, vUv).r - 0.5;
    float v = texture(planeV, vUv).r - 0.5;
    colour = vec4(y + 1.596 * v, y - 0.392 * u - 0.813 * v, y + 2.017 * u, 1.0);
}
)";
    std::string error;
    auto program = engine::ShaderProgram::build(vertexSource, fragmentSource, error);
    auto quad = engine::Mesh::upload(engine::MeshShapes::quad(9, 16.0f * 9 / 16 * 16 / 9), error);
    VideoFrame frame;
    GLuint planes[3];
    glGenTextures(3, planes);
    for (int i = 0; i < 3; ++i) {
        glBindTexture(GL_TEXTURE_2D, planes[i]);
        int w = i == 0 ? VideoFrame::kVideoWidth : VideoFrame::kVideoWidth / 2;
        int h = i == 0 ? VideoFrame::kVideoHeight : VideoFrame::kVideoHeight / 2;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, which these textures do not have; without
        // this line they would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    engine::Camera3D camera = videoCamera();
    // The projection comes from the same camera the engine case uses, so both contenders place the
    // quad alike.
    glm::mat4 viewProjection = camera.projectionMatrix(float(kWidth) / float(kHeight)) * camera.view;
    const std::vector<std::uint8_t>* data[3] = {&frame.y, &frame.u, &frame.v};
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            glBindTexture(GL_TEXTURE_2D, planes[i]);
            // Row length is counted in pixels, one byte each here, so GL reads 1,280 and skips the
            // other 64. Both 1,344 and 672 divide by 4, so the default row alignment adds nothing.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, i == 0 ? VideoFrame::kStride : VideoFrame::kStride / 2);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, i == 0 ? VideoFrame::kVideoWidth : VideoFrame::kVideoWidth / 2,
                            i == 0 ? VideoFrame::kVideoHeight : VideoFrame::kVideoHeight / 2, GL_RED, GL_UNSIGNED_BYTE,
                            data[i]->data());
        }
        // This setting belongs to the context, not the texture. Left at 672, it would make later
        // uploads read their rows at the wrong spacing.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl().target->bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program->use();
        glUniformMatrix4fv(program->uniform("viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, planes[i]);
        }
        // Back to unit 0, which the plain sprite case counts on when it binds the atlas.
        glActiveTexture(GL_TEXTURE0);
        // Samplers take texture unit numbers, not texture handles, and these follow the Y, U, V
        // order of the planes array.
        glUniform1i(program->uniform("planeY"), 0);
        glUniform1i(program->uniform("planeU"), 1);
        glUniform1i(program->uniform("planeV"), 2);
        quad->draw();
        glFinish();
    }
    glDeleteTextures(3, planes);
}
BENCHMARK(BM_PlainGlVideo)->Unit(benchmark::kMillisecond)->Repetitions(bench::kRuns);

}  // namespace

int main(int argc, char** argv) {
    // The quoted names must equal the registered function names, so renaming a benchmark means
    // changing them here too. The first name is the one being judged and the second its yardstick:
    // 6 ms against 5 ms is 1.2.
    return bench::runAndPrintRatios(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("BM_SpriteBatch", "BM_PlainGl",
                   std::to_string(kPictures) + " pictures of one atlas: sprite batch / plain GL (goal 1.2 at most)");
        reporter.printRatio("BM_SpriteBatch", "BM_SdlSoftware",
                   std::to_string(kPictures) + " pictures of one atlas: sprite batch / SDL's software renderer (goal below 1)");
        reporter.printRatio("BM_Renderer3D", "BM_PlainGl3D", "50,004 lit triangles: 3D renderer / plain GL (goal 1.2 at most)");
        reporter.printRatio("BM_VideoFrame", "BM_PlainGlVideo",
                   "a 720p YUV frame uploaded and drawn: 3D renderer / plain GL (goal 1.2 at most)");
    });
}
