/*
 * Draws a list of meshes as one camera sees them, with a shader program picked for each draw.
 * render works out the camera's part of the target, clears it and stores the frame's shared values
 * in frame_, then hands opaque draws and after them sorted blended ones to drawOne. drawOne asks
 * variant for a program and sampler for a way of reading the picture, both made at first need and
 * kept. Skinned draws share one palette texture, filled again before each of them.
 */
#include "engine/render/Renderer3D.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GpuTexture.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/YuvTexture.h"

namespace engine {

namespace {
// One source for every kind of draw; each kind is compiled with only what it needs (a CPU
// rasteriser pays for every instruction of every pixel).
const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 model;
uniform mat4 viewProjection;
#if SKINNED
layout(location = 3) in uvec4 joints;
layout(location = 4) in vec4 weights;
// A joint's matrix a row of four texels; a joint past the last is the last.
uniform highp sampler2D palette;
uniform int jointCount;
mat4 joint(uint j) {
    int row = int(min(j, uint(jointCount - 1)));
    return mat4(texelFetch(palette, ivec2(0, row), 0), texelFetch(palette, ivec2(1, row), 0),
                texelFetch(palette, ivec2(2, row), 0), texelFetch(palette, ivec2(3, row), 0));
}
#endif
#if COLOURED
layout(location = 5) in vec4 colour;
out vec4 vColour;
#endif
#if PICTURE == 1
uniform mat3 uvTransform;
#endif
out vec3 vNormal;
out vec2 vUv;
void main() {
#if SKINNED
    mat4 placed = model * (weights.x * joint(joints.x) + weights.y * joint(joints.y) +
                           weights.z * joint(joints.z) + weights.w * joint(joints.w));
#else
    mat4 placed = model;
#endif
#if LIT
    vNormal = mat3(placed) * normal;
#endif
#if COLOURED
    vColour = colour;
#endif
#if PICTURE == 1
    vUv = (uvTransform * vec3(uv, 1.0)).xy;
#else
    vUv = uv;
#endif
    gl_Position = viewProjection * (placed * vec4(position, 1.0));
}
)";

// yuvSample and yuvColour come from the text that fragmentSource puts in front, so PICTURE 2 and 3
// share this body. The normal is normalised again because blending it across a triangle shortens
// it. The max keeps surfaces turned from the light at the ambient level instead of darkening them
// further; alpha is not lit.
const char* kFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
#if COLOURED
in vec4 vColour;
#endif
uniform vec4 baseColour;
#if PICTURE == 1
uniform sampler2D picture;
#elif PICTURE >= 2
uniform sampler2D picture;
uniform sampler2D planeU;
uniform sampler2D planeV;
#endif
#if LIT
uniform vec3 toLight;
uniform vec3 lightColour;
uniform vec3 ambient;
#endif
out vec4 colour;
void main() {
#if PICTURE == 1
    vec4 c = texture(picture, vUv) * baseColour;
#elif PICTURE >= 2
    vec3 yuv = vec3(yuvSample(picture, vUv), yuvSample(planeU, vUv), yuvSample(planeV, vUv));
    vec4 c = vec4(yuvColour(yuv), 1.0) * baseColour;
#else
    vec4 c = baseColour;
#endif
#if COLOURED
    c *= vColour;
#endif
#if LIT
    c.rgb *= ambient + lightColour * max(dot(normalize(vNormal), toLight), 0.0);
#endif
    colour = c;
}
)";

// The numbers are part of the variant key and are what the shaders test as PICTURE, and the `>= 2`
// tests need both YUV kinds to stay last.
enum Picture { kNoPicture = 0, kRgba = 1, kYuv = 2, kWideYuv = 3 };

// Unpacks what variantKey packed: key 11 is binary 1011, so SKINNED 1, LIT 1, COLOURED 0 and
// PICTURE 1. GLSL wants #version before anything else, so this goes at the very front of both
// sources.
std::string variantHeader(int key) {
    return "#version 300 es\n#define SKINNED " + std::to_string(key & 1) + "\n#define LIT " + std::to_string((key >> 1) & 1) +
           "\n#define COLOURED " + std::to_string((key >> 2) & 1) + "\n#define PICTURE " + std::to_string(key >> 3) + "\n";
}

// The order matters: GLSL ES gives fragment floats no default precision, so that line precedes any
// code, and the YUV functions must be declared before the main that calls them.
std::string fragmentSource(int key) {
    int picture = key >> 3;
    std::string colourShader = picture >= kYuv ? YuvTexture::colourShader(picture == kWideYuv) : std::string();
    return variantHeader(key) + "precision mediump float;\n" + colourShader + kFragmentShader;
}

GLint wrapMode(TextureSampling::Wrap wrap) {
    switch (wrap) {
        case TextureSampling::Wrap::Repeat: return GL_REPEAT;
        case TextureSampling::Wrap::MirroredRepeat: return GL_MIRRORED_REPEAT;
        default: return GL_CLAMP_TO_EDGE;
    }
}

GLint minifyMode(TextureSampling::Minify minify) {
    switch (minify) {
        case TextureSampling::Minify::Nearest: return GL_NEAREST;
        case TextureSampling::Minify::Linear: return GL_LINEAR;
        case TextureSampling::Minify::NearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
        case TextureSampling::Minify::LinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
        case TextureSampling::Minify::NearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
        default: return GL_LINEAR_MIPMAP_LINEAR;
    }
}

glm::vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
}  // namespace

std::unique_ptr<Renderer3D> Renderer3D::create(std::string& error) {
    auto renderer = std::unique_ptr<Renderer3D>(new Renderer3D);
    // The plainest kind is built at once: a driver that cannot build it cannot build any.
    if (!renderer->variant(variantKey(false, true, false, kNoPicture), &error)) return nullptr;
    // One texture serves every skinned draw: a row for each joint and a texel for each column of
    // its matrix. Only the storage is made here; drawOne fills in the rows.
    glGenTextures(1, &renderer->palette_);
    glBindTexture(GL_TEXTURE_2D, renderer->palette_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4, static_cast<GLsizei>(kMaxJoints), 0, GL_RGBA, GL_FLOAT, nullptr);
    // The default minifying filter expects mipmaps, which this texture lacks, and would leave it
    // incomplete. Float texels of this size are not filterable in plain ES 3.0 either, hence
    // nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return renderer;
}

// Three flag bits with the picture kind above them: skinned, lit, uncoloured and RGBA gives 1 + 2
// + 0 + 8 = 11. variantHeader must read the same layout.
int Renderer3D::variantKey(bool skinned, bool lit, bool coloured, int picture) {
    return (skinned ? 1 : 0) | (lit ? 2 : 0) | (coloured ? 4 : 0) | (picture << 3);
}

// A sampler bound to a unit overrides the texture's own settings, so one picture can be read in
// different ways by different draws. The handles stay owned by samplers_ until the destructor.
unsigned Renderer3D::sampler(const TextureSampling& sampling) {
    for (const auto& [made, handle] : samplers_)
        if (made == sampling) return handle;
    GLuint handle = 0;
    glGenSamplers(1, &handle);
    glSamplerParameteri(handle, GL_TEXTURE_WRAP_S, wrapMode(sampling.wrapS));
    glSamplerParameteri(handle, GL_TEXTURE_WRAP_T, wrapMode(sampling.wrapT));
    glSamplerParameteri(handle, GL_TEXTURE_MAG_FILTER, sampling.magnify == TextureSampling::Magnify::Nearest ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(handle, GL_TEXTURE_MIN_FILTER, minifyMode(sampling.minify));
    samplers_.emplace_back(sampling, handle);
    return handle;
}

// The entry is made before the build, so a kind that failed stays in the map without a program and
// is not compiled again for each draw. The error is filled only by the call that tried the build.
// The returned pointer stays good as kinds are added, since a map does not move its entries.
const Renderer3D::Variant* Renderer3D::variant(int key, std::string* error) {
    if (auto it = variants_.find(key); it != variants_.end()) return it->second.program ? &it->second : nullptr;
    Variant& made = variants_[key];
    std::string why;
    std::string header = variantHeader(key);
    made.program = ShaderProgram::build(header + kVertexShader, fragmentSource(key), why);
    if (!made.program) {
        if (error) *error = why;
        return nullptr;
    }
    const ShaderProgram& p = *made.program;
    // Filled by position, so this order must match the fields of Uniforms. A name that a kind does
    // not use gives -1, which the glUniform calls ignore.
    made.uniforms = {p.uniform("model"),   p.uniform("viewProjection"), p.uniform("palette"), p.uniform("jointCount"),
                     p.uniform("picture"), p.uniform("planeU"),         p.uniform("planeV"),  p.uniform("baseColour"),
                     p.uniform("toLight"), p.uniform("lightColour"),    p.uniform("ambient"), p.uniform("uvTransform")};
    return &made;
}

// The programs in variants_ delete themselves after this body, so the context must stay current
// until the members are gone too.
Renderer3D::~Renderer3D() {
    for (const auto& entry : samplers_) glDeleteSamplers(1, &entry.second);
    glDeleteTextures(1, &palette_);
}

// The pointers lead into `cameras`, which must outlive the result and not be resized meanwhile.
std::vector<const Camera3D*> Renderer3D::drawingOrder(const std::vector<Camera3D>& cameras) {
    std::vector<const Camera3D*> order;
    for (const auto& camera : cameras) order.push_back(&camera);
    std::stable_sort(order.begin(), order.end(), [](const Camera3D* a, const Camera3D* b) { return a->depth < b->depth; });
    return order;
}

void Renderer3D::render(const Camera3D& camera, const std::vector<MeshDraw>& draws, const Lighting& lighting, int targetWidth,
                        int targetHeight) {
    stats_ = {};
    // The viewport is in fractions of the target: x 0.5 and width 0.5 of 1280 pixels give a start
    // of 640 and a width of 640. The casts drop any part of a pixel.
    auto x = static_cast<GLint>(camera.viewport.x * static_cast<float>(targetWidth));
    auto y = static_cast<GLint>(camera.viewport.y * static_cast<float>(targetHeight));
    auto width = static_cast<GLsizei>(camera.viewport.width * static_cast<float>(targetWidth));
    auto height = static_cast<GLsizei>(camera.viewport.height * static_cast<float>(targetHeight));
    // A camera without area draws nothing and leaves the statistics at zero; this also keeps a
    // zero height out of the division for the aspect ratio below.
    if (width <= 0 || height <= 0) return;
    glViewport(x, y, width, height);
    // Clearing keeps to the camera's own part of the target.
    glEnable(GL_SCISSOR_TEST);
    // glClear heeds the scissor box but not the viewport.
    glScissor(x, y, width, height);
    GLbitfield clear = camera.clearDepth ? GL_DEPTH_BUFFER_BIT : 0;
    if (camera.clearColour) {
        glClearColor(camera.clearColour->r, camera.clearColour->g, camera.clearColour->b, camera.clearColour->a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    // With depth writes off, glClear would leave the depth buffer as it was.
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);
    glDisable(GL_SCISSOR_TEST);

    // The aspect ratio is that of the camera's own part, not of the whole target.
    frame_ = {camera.projectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * camera.view, lighting};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);

    glDisable(GL_BLEND);
    std::vector<const MeshDraw*> blended;
    for (const auto& draw : draws) {
        if (!draw.mesh) continue;
        if (draw.blended) blended.push_back(&draw);
        else drawOne(draw);
    }
    // Far to near, as seen by this camera, so each blends over what lies behind it.
    auto distance = [&](const MeshDraw* d) { return (camera.view * d->model * glm::vec4(0, 0, 0, 1)).z; };
    // View space looks down negative z, so ascending order puts -10 before -2. Only the model's
    // origin is measured, not its triangles or joints, and equal distances keep the order given.
    std::stable_sort(blended.begin(), blended.end(), [&](const MeshDraw* a, const MeshDraw* b) { return distance(a) < distance(b); });
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 × 0.5
    // = 0.75, and an opaque target stays at 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended draws are still hidden by nearer opaque ones, but do not hide one another.
    glDepthMask(GL_FALSE);
    for (const MeshDraw* draw : blended) drawOne(*draw);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // A picture's own settings hold again for whoever draws next.
    glBindSampler(0, 0);
}

// A video frame wins over a picture when both are set. A skinned mesh given no joints is placed by
// its model matrix alone, and a draw whose program cannot be built is left out and not counted.
void Renderer3D::drawOne(const MeshDraw& draw) {
    bool skinned = draw.mesh->skinned() && !draw.joints.empty();
    int picture = draw.video ? (draw.video->wide() ? kWideYuv : kYuv) : draw.picture ? kRgba : kNoPicture;
    const Variant* kind = variant(variantKey(skinned, draw.lit, draw.mesh->coloured(), picture), nullptr);
    if (!kind) return;
    const Uniforms& u = kind->uniforms;
    kind->program->use();
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(frame_.viewProjection));
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(draw.model));
    glUniform4f(u.baseColour, draw.baseColour.r, draw.baseColour.g, draw.baseColour.b, draw.baseColour.a);
    if (skinned) {
        auto count = static_cast<GLsizei>(std::min(draw.joints.size(), kMaxJoints));
        // Units 0 to 2 are for the picture or video planes, so the palette takes unit 3.
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, palette_);
        // Each matrix is 16 floats in a row, just four RGBA texels, so the joints upload as they
        // lie in memory. Rows past `count` keep older matrices, which the shader avoids by holding
        // its index below jointCount.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, count, GL_RGBA, GL_FLOAT, glm::value_ptr(draw.joints.front()));
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(u.palette, 3);
        glUniform1i(u.jointCount, count);
    }
    if (draw.lit) {
        // The shader wants the way towards the light, hence the minus; the direction must not have
        // zero length.
        glUniform3fv(u.toLight, 1, glm::value_ptr(glm::normalize(-frame_.lighting.direction)));
        glUniform3fv(u.lightColour, 1, glm::value_ptr(rgb(frame_.lighting.colour)));
        glUniform3fv(u.ambient, 1, glm::value_ptr(rgb(frame_.lighting.ambient)));
    }
    if (draw.video) {
        glUniform1i(u.picture, 0);
        glUniform1i(u.planeU, 1);
        glUniform1i(u.planeV, 2);
        for (int plane = 0; plane < 3; ++plane) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + plane));
            glBindTexture(GL_TEXTURE_2D, draw.video->plane(plane));
        }
        glActiveTexture(GL_TEXTURE0);
        // An earlier RGBA draw may have left its sampler on unit 0, where it would override the
        // settings of the first plane's texture.
        glBindSampler(0, 0);
        draw.video->setUniforms(*kind->program);
    } else if (draw.picture) {
        glUniform1i(u.picture, 0);
        glUniformMatrix3fv(u.uvTransform, 1, GL_FALSE, glm::value_ptr(draw.uvTransform));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, draw.picture->handle());
        // A picture drawn with halved copies it lacks would read as nothing.
        TextureSampling sampling = draw.sampling;
        // Only this local copy changes, and before the lookup, so the sampler made is the one for
        // the settings really used.
        if (sampling.usesMipmaps() && !draw.picture->hasMipmaps()) sampling.minify = TextureSampling::Minify::Linear;
        glBindSampler(0, sampler(sampling));
    }
    draw.mesh->draw();
    ++stats_.drawCalls;
    stats_.triangles += draw.mesh->triangles();
}

}  // namespace engine
