/*
 * Checks a mesh's lists, uploads each into its own buffer and draws them as indexed triangles. A
 * vertex array records the attribute layout and the index buffer once, at upload, so a draw binds
 * only that. Positions and normals can be rewritten later in place, but the number of corners and
 * the triangles stay as uploaded.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine {

namespace {
template <class T>
void attribute(GLuint buffer, GLuint location, const std::vector<T>& values, GLint components, GLenum type, bool integer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(T)), values.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    if (integer) glVertexAttribIPointer(location, components, type, 0, nullptr);
    else glVertexAttribPointer(location, components, type, GL_FALSE, 0, nullptr);
}

// An empty result means the data is good. Picture coordinates, colours and joints with weights may
// be missing, but a list that is there needs one entry per corner.
std::string checkData(const MeshData& data) {
    std::size_t corners = data.positions.size();
    if (corners == 0 || data.indices.empty() || data.indices.size() % 3 != 0) return "the mesh has no whole triangles";
    if (data.normals.size() != corners) return "the mesh has a normal list of another length";
    if (!data.uvs.empty() && data.uvs.size() != corners) return "the mesh has picture coordinates of another length";
    if (!data.colours.empty() && data.colours.size() != corners) return "the mesh has a colour list of another length";
    if (data.joints.size() != data.weights.size() || (!data.joints.empty() && data.joints.size() != corners))
        return "the mesh's joints and weights do not match its corners";
    // Corners count from 0, so with 3 corners the index 3 is already refused. The emptiness test
    // above ensures that there is a largest index to read.
    if (*std::max_element(data.indices.begin(), data.indices.end()) >= corners) return "a triangle names a corner past the last";
    return {};
}
}  // namespace

std::unique_ptr<Mesh> Mesh::upload(const MeshData& data, std::string& error) {
    error = checkData(data);
    if (!error.empty()) return nullptr;
    auto mesh = std::unique_ptr<Mesh>(new Mesh);
    glGenVertexArrays(1, &mesh->vertexArray_);
    glBindVertexArray(mesh->vertexArray_);
    glGenBuffers(7, mesh->buffers_);
    attribute(mesh->buffers_[0], 0, data.positions, 3, GL_FLOAT, false);
    attribute(mesh->buffers_[1], 1, data.normals, 3, GL_FLOAT, false);
    // Without picture coordinates the array stays disabled and the shader reads a constant, which
    // GL keeps in the context and not in the vertex array.
    if (!data.uvs.empty()) attribute(mesh->buffers_[2], 2, data.uvs, 2, GL_FLOAT, false);
    else glVertexAttrib2f(2, 0, 0);
    mesh->coloured_ = !data.colours.empty();
    if (mesh->coloured_) attribute(mesh->buffers_[6], 5, data.colours, 4, GL_FLOAT, false);
    mesh->skinned_ = !data.joints.empty();
    if (mesh->skinned_) {
        attribute(mesh->buffers_[3], 3, data.joints, 4, GL_UNSIGNED_SHORT, true);
        attribute(mesh->buffers_[4], 4, data.weights, 4, GL_FLOAT, false);
    }
    // The vertex array also records the index buffer, so this binding belongs before the vertex
    // array is released below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->buffers_[5]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    mesh->indexCount_ = data.indices.size();
    mesh->corners_ = data.positions.size();
    glBindVertexArray(0);
    return mesh;
}

// Writes over the start of the existing buffers, at most as many corners as were uploaded: of 120
// values for 100 corners the last 20 are ignored. With fewer values the remaining corners keep
// their old ones.
void Mesh::updateCorners(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals) {
    auto bytes = [this](const std::vector<glm::vec3>& values) {
        return static_cast<GLsizeiptr>(std::min(values.size(), corners_) * sizeof(glm::vec3));
    };
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(positions), positions.data());
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(normals), normals.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Mesh::~Mesh() {
    glDeleteBuffers(7, buffers_);
    glDeleteVertexArrays(1, &vertexArray_);
}

void Mesh::draw() const {
    glBindVertexArray(vertexArray_);
    // The null pointer is an offset of 0 into the index buffer that the vertex array recorded.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount_), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace engine
