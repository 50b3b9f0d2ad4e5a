/*
 * Turns a vertex and a fragment source into a linked GL program and owns its handle until
 * destruction. build compiles both stages, then links them; the first step to fail ends it, with
 * what was made so far deleted and the driver's message left in `error`. A GL context must be
 * current throughout, the destructor included.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The length GL reports counts the closing zero. With no log the buffer still holds one zero byte,
// so it reads as an empty string.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    return excerpt(text.data(), 400);
}

// The caller owns the shader returned. GL never gives 0 to a real shader, so 0 can stand for
// failure.
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + infoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}
}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::build(const std::string& vertexSource, const std::string& fragmentSource,
                                                    std::string& error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return nullptr;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; it goes when the program does, so the program's
    // handle is all that is left to keep.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        error = "linking: " + infoLog(program, true);
        glDeleteProgram(program);
        return nullptr;
    }
    return std::unique_ptr<ShaderProgram>(new ShaderProgram(program));
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(program_); }

void ShaderProgram::use() const { glUseProgram(program_); }

int ShaderProgram::uniform(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace engine
