#pragma once

#include <memory>
#include <string>

namespace engine {

// A linked pair of GLSL ES 3.00 shaders. A source that does not compile or link gives no
// program and the driver's message, never a crash.
class ShaderProgram {
public:
    [[nodiscard]] static std::unique_ptr<ShaderProgram> build(const std::string& vertexSource, const std::string& fragmentSource,
                                                              std::string& error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void use() const;
    // The location of a uniform, -1 when the program has none of that name.
    int uniform(const char* name) const;

private:
    explicit ShaderProgram(unsigned program) : program_(program) {}
    unsigned program_;
};

}  // namespace engine
