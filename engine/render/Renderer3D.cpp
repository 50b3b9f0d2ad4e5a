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
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in uvec4 joints;
layout(location = 4) in vec4 weights;
uniform mat4 model;
uniform mat4 viewProjection;
uniform bool skinned;
uniform mat4 palette[48];
out vec3 vNormal;
out vec2 vUv;
void main() {
    mat4 skin = mat4(1.0);
    if (skinned)
        skin = weights.x * palette[joints.x] + weights.y * palette[joints.y] + weights.z * palette[joints.z] +
               weights.w * palette[joints.w];
    mat4 placed = model * skin;
    vNormal = mat3(placed) * normal;
    vUv = uv;
    gl_Position = viewProjection * placed * vec4(position, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec2 vUv;
uniform int pictureKind;
uniform sampler2D picture;
uniform sampler2D planeU;
uniform sampler2D planeV;
uniform vec4 baseColour;
uniform bool lit;
uniform vec3 toLight;
uniform vec3 lightColour;
uniform vec3 ambient;
out vec4 colour;
vec4 pictureColour() {
    if (pictureKind == 1) {
        // BT.601, studio range: what video decoders give.
        float y = (texture(picture, vUv).r - 16.0 / 255.0) * 1.164;
        float u = texture(planeU, vUv).r - 0.5;
        float v = texture(planeV, vUv).r - 0.5;
        return vec4(y + 1.596 * v, y - 0.392 * u - 0.813 * v, y + 2.017 * u, 1.0);
    }
    return texture(picture, vUv);
}
void main() {
    vec4 c = pictureColour() * baseColour;
    if (lit) c.rgb *= ambient + lightColour * max(dot(normalize(vNormal), toLight), 0.0);
    colour = c;
}
)";

glm::vec3 rgb(Color c) { return {c.r, c.g, c.b}; }
}  // namespace

std::unique_ptr<Renderer3D> Renderer3D::create(std::string& error) {
    auto renderer = std::unique_ptr<Renderer3D>(new Renderer3D);
    renderer->program_ = ShaderProgram::build(kVertexShader, kFragmentShader, error);
    if (!renderer->program_) return nullptr;
    const ShaderProgram& p = *renderer->program_;
    renderer->uniforms_ = {p.uniform("model"),       p.uniform("viewProjection"), p.uniform("skinned"),
                           p.uniform("palette"),     p.uniform("pictureKind"),    p.uniform("picture"),
                           p.uniform("planeU"),      p.uniform("planeV"),         p.uniform("baseColour"),
                           p.uniform("lit"),         p.uniform("toLight"),        p.uniform("lightColour"),
                           p.uniform("ambient")};
    renderer->white_ = std::make_unique<GpuTexture>(0, 0, std::span<const std::uint8_t>());
    return renderer;
}

Renderer3D::~Renderer3D() = default;

std::vector<const Camera3D*> Renderer3D::drawingOrder(const std::vector<Camera3D>& cameras) {
    std::vector<const Camera3D*> order;
    for (const auto& camera : cameras) order.push_back(&camera);
    std::stable_sort(order.begin(), order.end(), [](const Camera3D* a, const Camera3D* b) { return a->depth < b->depth; });
    return order;
}

void Renderer3D::render(const Camera3D& camera, const std::vector<MeshDraw>& draws, const Lighting& lighting,
                        int targetWidth, int targetHeight) {
    stats_ = {};
    auto x = static_cast<GLint>(camera.viewport.x * static_cast<float>(targetWidth));
    auto y = static_cast<GLint>(camera.viewport.y * static_cast<float>(targetHeight));
    auto width = static_cast<GLsizei>(camera.viewport.width * static_cast<float>(targetWidth));
    auto height = static_cast<GLsizei>(camera.viewport.height * static_cast<float>(targetHeight));
    if (width <= 0 || height <= 0) return;
    glViewport(x, y, width, height);
    // Clearing keeps to the camera's own part of the target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    GLbitfield clear = camera.clearDepth ? GL_DEPTH_BUFFER_BIT : 0;
    if (camera.clearColour) {
        glClearColor(camera.clearColour->r, camera.clearColour->g, camera.clearColour->b, camera.clearColour->a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);
    glDisable(GL_SCISSOR_TEST);

    glm::mat4 viewProjection =
        camera.projectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * camera.view;
    program_->use();
    glUniformMatrix4fv(uniforms_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(uniforms_.toLight, 1, glm::value_ptr(glm::normalize(-lighting.direction)));
    glUniform3fv(uniforms_.lightColour, 1, glm::value_ptr(rgb(lighting.colour)));
    glUniform3fv(uniforms_.ambient, 1, glm::value_ptr(rgb(lighting.ambient)));
    glUniform1i(uniforms_.picture, 0);
    glUniform1i(uniforms_.planeU, 1);
    glUniform1i(uniforms_.planeV, 2);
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
    std::stable_sort(blended.begin(), blended.end(), [&](const MeshDraw* a, const MeshDraw* b) { return distance(a) < distance(b); });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const MeshDraw* draw : blended) drawOne(*draw);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

void Renderer3D::drawOne(const MeshDraw& draw) {
    glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, glm::value_ptr(draw.model));
    bool skinned = draw.mesh->skinned() && !draw.joints.empty();
    glUniform1i(uniforms_.skinned, skinned ? 1 : 0);
    if (skinned) {
        auto count = static_cast<GLsizei>(std::min(draw.joints.size(), kMaxJoints));
        glUniformMatrix4fv(uniforms_.palette, count, GL_FALSE, glm::value_ptr(draw.joints.front()));
    }
    glUniform4f(uniforms_.baseColour, draw.baseColour.r, draw.baseColour.g, draw.baseColour.b, draw.baseColour.a);
    glUniform1i(uniforms_.lit, draw.lit ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    if (draw.video) {
        glUniform1i(uniforms_.pictureKind, 1);
        for (int plane = 0; plane < 3; ++plane) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + plane));
            glBindTexture(GL_TEXTURE_2D, draw.video->plane(plane));
        }
        glActiveTexture(GL_TEXTURE0);
    } else {
        glUniform1i(uniforms_.pictureKind, 0);
        glBindTexture(GL_TEXTURE_2D, (draw.picture ? draw.picture : white_.get())->handle());
    }
    draw.mesh->draw();
    ++stats_.drawCalls;
    stats_.triangles += draw.mesh->triangles();
}

}  // namespace engine
