#pragma once
// The floor under an engine frame of sprites: the same quads drawn by plain
// OpenGL calls, one draw per quad with its model matrix and blend colour,
// from a vertex buffer filled once, with the engine's program, textures,
// camera and window. Each frame first sets the little state it needs (plain
// alpha blending, no scissor, no line smoothing, no fixed-function
// texturing, the identity texture matrix), so nothing the engine's frame
// left on slows it too and hides the difference. The textures are the
// engine's, with the wrap mode its materials gave them.
#include "graphics/Camera2D.h"
#include "graphics/Shader.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace VRN::BenchSupport {

// One textured quad of the world, axis-aligned.
struct BareQuad {
    glm::vec2 centre;
    glm::vec2 size;
    uint32_t texture = 0;
};

class BareLoop {
public:
    // The quads in drawing order.
    explicit BareLoop(const std::vector<BareQuad>& quads)
    {
        std::vector<float> vertices;
        vertices.reserve(quads.size() * 16);
        for (const BareQuad& quad : quads) {
            const glm::vec2 half = 0.5f * quad.size;
            const float corners[16] = {-half.x, -half.y, 0.0f, 1.0f, -half.x, half.y, 0.0f, 0.0f,
                                       half.x,  -half.y, 1.0f, 1.0f, half.x,  half.y, 1.0f, 0.0f};
            vertices.insert(vertices.end(), corners, corners + 16);
            Face face;
            face.model[3] = glm::vec4(quad.centre, 0.0f, 1.0f);
            face.texture = quad.texture;
            m_faces.push_back(face);
        }
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~BareLoop() { glDeleteBuffers(1, &m_buffer); }
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    // Clears the camera's viewport and draws every quad through the camera
    // with the program (a world layer without parallax); the caller finishes
    // or presents the frame.
    void draw(const Camera2D& camera, const Shader& shader) const
    {
        const glm::ivec4& viewport = camera.viewport();
        glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(shader.program);
        glUniformMatrix4fv(shader.projectionMatrixUniform, 1, GL_FALSE, &camera.projection()[0][0]);
        glUniformMatrix4fv(shader.viewMatrixUniform, 1, GL_FALSE, &camera.view()[0][0]);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        GLuint bound = 0;
        const glm::vec4 white(1.0f);
        GLint first = 0;
        for (const Face& face : m_faces) {
            if (face.texture != bound) {
                glBindTexture(GL_TEXTURE_2D, face.texture);
                bound = face.texture;
            }
            glUniformMatrix4fv(shader.modelMatrixUniform, 1, GL_FALSE, &face.model[0][0]);
            glUniform4fv(shader.blendColorUniform, 1, &white[0]);
            glDrawArrays(GL_TRIANGLE_STRIP, first, 4);
            first += 4;
        }
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    struct Face {
        glm::mat4 model = glm::mat4(1.0f);
        GLuint texture = 0;
    };
    std::vector<Face> m_faces;
    GLuint m_buffer = 0;
};

} // namespace VRN::BenchSupport
