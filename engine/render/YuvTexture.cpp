#include "engine/render/YuvTexture.h"

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Verify.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

namespace {
// The luma weights of red and blue of each matrix.
glm::vec2 weights(VideoColour::Matrix matrix) {
    switch (matrix) {
        case VideoColour::Matrix::Bt709: return {0.2126f, 0.0722f};
        case VideoColour::Matrix::Bt2020: return {0.2627f, 0.0593f};
        default: return {0.299f, 0.114f};
    }
}

// Y, Cb and Cr (offsets taken away) to R'G'B', with the range's scaling folded in; `unit` is
// what a step of eight bits is worth on the sample's 0 to 1 (1/255 of a byte, 256/65535 of
// two).
glm::mat3 conversion(const VideoColour& colour, float unit) {
    glm::vec2 k = weights(colour.matrix);
    float kr = k.x, kb = k.y, kg = 1 - kr - kb;
    // Columns: what each of Y, Cb and Cr adds to R, G and B.
    glm::mat3 m(glm::vec3(1, 1, 1), glm::vec3(0, -2 * (1 - kb) * kb / kg, 2 * (1 - kb)),
                glm::vec3(2 * (1 - kr), -2 * (1 - kr) * kr / kg, 0));
    float luma = colour.fullRange ? 1.0f : 1.0f / (219.0f * unit);
    float chroma = colour.fullRange ? 1.0f : 1.0f / (224.0f * unit);
    return m * glm::mat3(glm::vec3(luma, 0, 0), glm::vec3(0, chroma, 0), glm::vec3(0, 0, chroma));
}

// BT.2020's primaries to the screen's (BT.709), in linear light.
const glm::mat3 kWideToScreen =
    glm::transpose(glm::mat3(1.6605f, -0.5876f, -0.0728f, -0.1246f, 1.1329f, -0.0083f, -0.0182f, -0.1006f, 1.1187f));

// A sample of two bytes is two channels filtered alike, so the pair's value is as filtered
// as a single byte's.
const char* kSampleShader = R"(
uniform highp vec2 yuvDepth;
float yuvSample(sampler2D plane, vec2 at) {
    return dot(texture(plane, at).rg, yuvDepth);
}
)";

const char* kPlainShader = R"(
uniform mat3 yuvMatrix;
uniform vec3 yuvOffset;
vec3 yuvColour(vec3 yuv) {
    return clamp(yuvMatrix * (yuv - yuvOffset), 0.0, 1.0);
}
)";

// Light, not its code: HDR's curves to the screen's white (203 cd/m2, where HDR puts the
// white of SDR), BT.2020's primaries to the screen's, highlights eased under white, and
// back to the screen's curve (gamma 2.4).
const char* kWideShader = R"(
uniform highp mat3 yuvMatrix;
uniform highp vec3 yuvOffset;
uniform highp mat3 yuvGamut;
uniform int yuvTransfer;
highp vec3 pqLight(highp vec3 e) {
    highp vec3 p = pow(max(e, 0.0), vec3(1.0 / 78.84375));
    return pow(max(p - 0.8359375, 0.0) / (18.8515625 - 18.6875 * p), vec3(1.0 / 0.1593017578125)) * (10000.0 / 203.0);
}
highp vec3 hlgLight(highp vec3 e) {
    e = max(e, 0.0);
    highp vec3 low = e * e / 3.0;
    highp vec3 high = (exp((e - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
    highp vec3 scene = mix(low, high, step(0.5, e));
    // The display's light for a 1000 cd/m2 peak, channel by channel.
    return pow(scene, vec3(1.2)) * (1000.0 / 203.0);
}
vec3 yuvColour(vec3 yuv) {
    highp vec3 code = clamp(yuvMatrix * (yuv - yuvOffset), 0.0, 1.0);
    highp vec3 light = yuvTransfer == 1 ? pqLight(code) : yuvTransfer == 2 ? hlgLight(code) : pow(code, vec3(2.4));
    light = max(yuvGamut * light, 0.0);
    highp float peak = max(max(light.r, light.g), light.b);
    if (peak > 0.8) light *= (0.8 + 0.2 * (1.0 - exp((0.8 - peak) / 0.2))) / peak;
    return pow(clamp(light, 0.0, 1.0), vec3(1.0 / 2.4));
}
)";

void uploadPlane(GLuint texture, int width, int height, int sampleBytes, std::span<const std::uint8_t> bytes, int stride) {
    int rowBytes = width * sampleBytes;
    NURA_VERIFY(stride >= rowBytes && stride % sampleBytes == 0 &&
                bytes.size() >=
                    static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(rowBytes));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / sampleBytes);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, sampleBytes == 2 ? GL_RG : GL_RED, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}
}  // namespace

YuvTexture::YuvTexture(int width, int height, int sampleBytes) : width_(width), height_(height), sampleBytes_(sampleBytes == 2 ? 2 : 1) {
    glGenTextures(3, planes_);
    for (int i = 0; i < 3; ++i) {
        int w = i == 0 ? width : (width + 1) / 2;
        int h = i == 0 ? height : (height + 1) / 2;
        glBindTexture(GL_TEXTURE_2D, planes_[i]);
        if (sampleBytes_ == 2) glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
        else glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

YuvTexture::~YuvTexture() { glDeleteTextures(3, planes_); }

std::string YuvTexture::colourShader(bool wide) { return std::string(kSampleShader) + (wide ? kWideShader : kPlainShader); }

void YuvTexture::setUniforms(const ShaderProgram& program) const {
    float unit = sampleBytes_ == 2 ? 256.0f / 65535.0f : 1.0f / 255.0f;
    glm::mat3 matrix = conversion(colour_, unit);
    float black = colour_.fullRange ? 0.0f : 16.0f * unit;
    glm::vec3 offset(black, 128.0f * unit, 128.0f * unit);
    glUniformMatrix3fv(program.uniform("yuvMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform3fv(program.uniform("yuvOffset"), 1, glm::value_ptr(offset));
    // A byte's 0 to 1 is the sample's; of two, the low byte is 1/257 of the high one's worth.
    glm::vec2 depth = sampleBytes_ == 2 ? glm::vec2(255.0f / 65535.0f, 255.0f * 256.0f / 65535.0f) : glm::vec2(1, 0);
    glUniform2fv(program.uniform("yuvDepth"), 1, glm::value_ptr(depth));
    if (!wide()) return;
    glm::mat3 gamut = colour_.widePrimaries ? kWideToScreen : glm::mat3(1.0f);
    glUniformMatrix3fv(program.uniform("yuvGamut"), 1, GL_FALSE, glm::value_ptr(gamut));
    glUniform1i(program.uniform("yuvTransfer"), static_cast<int>(colour_.transfer));
}

void YuvTexture::update(std::span<const std::uint8_t> y, int yStride, std::span<const std::uint8_t> u, int uStride,
                        std::span<const std::uint8_t> v, int vStride) {
    int chromaWidth = (width_ + 1) / 2, chromaHeight = (height_ + 1) / 2;
    uploadPlane(planes_[0], width_, height_, sampleBytes_, y, yStride);
    uploadPlane(planes_[1], chromaWidth, chromaHeight, sampleBytes_, u, uStride);
    uploadPlane(planes_[2], chromaWidth, chromaHeight, sampleBytes_, v, vStride);
}

}  // namespace engine
