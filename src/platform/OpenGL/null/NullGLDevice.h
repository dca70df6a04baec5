#pragma once
// The GL device of a run without a display: no driver is called, object names
// come from counters, shaders compile and link. A program reports the
// standard attributes its vertex source names, at the locations linking
// binds them to, so materials keep their vertex layouts; other queries
// answer "none".
#include "platform/OpenGL/GLDevice.h"

#include <unordered_map>

namespace VRN {

class NullGLDevice final : public GLDevice {
public:
    static NullGLDevice& instance();

    void unbindArrayBuffer() override {}
    void setScissorTest(bool) override {}
    void setBlendingEnabled(bool) override {}
    void setBlending(uint32_t, uint32_t) override {}
    void setRTTBlending() override {}
    void setLineWidth(float) override {}
    void setLineDrawing(bool) override {}
    void setCurrentColour(const float[4]) override {}
    void setMaterial(const GLMaterialState&) override {}

    void setTexturingEnabled(bool) override {}
    void setTexture(uint32_t) override {}
    void bindTexture(uint32_t, uint32_t) override {}
    void texImage2D(uint32_t, const GLImage&) override {}
    void texParameteri(uint32_t, uint32_t, int32_t) override {}
    void genTextures(int32_t count, uint32_t* names) override;
    void deleteTextures(int32_t, const uint32_t*) override {}

    uint32_t loadShader(uint32_t kind, int32_t count, const char* const* sources, const int32_t* lengths) override;
    uint32_t linkShaders(uint32_t, uint32_t, bool& linked, std::string*) override;
    bool shaderCompiled(uint32_t, std::string*) override { return true; }
    bool programLinked(uint32_t, std::string*) override { return true; }
    void deleteShader(uint32_t shader) override { m_attributes.erase(shader); }
    void deleteShaderProgram(uint32_t program) override { m_programAttributes.erase(program); }
    void setShaderProgram(uint32_t) override {}
    void releaseRecycledNames() override {}
    std::size_t recycledNameCount() override { return 0; }

    void setVertexAttribEnabled(uint32_t, bool) override {}
    void vertexAttribOffset(uint32_t, int32_t, int32_t, int32_t) override {}
    int32_t attribLocation(uint32_t program, const char* name) override;
    int32_t uniformLocation(uint32_t, const char*) override { return -1; }
    int32_t activeAttribCount(uint32_t) override { return 0; }
    int32_t activeUniformCount(uint32_t) override { return 0; }
    bool activeName(uint32_t, uint32_t, bool, char*, std::size_t) override { return false; }
    void uniform(GLUniform, int32_t, int32_t, bool, const void*) override {}

    uint32_t createFramebuffer(uint32_t, uint32_t, uint32_t, uint32_t& status) override;
    void deleteFramebuffer(uint32_t) override {}
    void activateFramebuffer(uint32_t, const int32_t[4]) override {}
    void activatePrimary(const int32_t[4]) override {}
    void clear(const float[4]) override {}

    uint32_t createBuffer() override { return ++m_nextObject; }
    void deleteBuffer(uint32_t) override {}
    void bindBuffer(uint32_t) override {}
    void uploadBuffer(uint32_t, uint32_t, uint32_t, const float*, uint32_t) override {}
    void drawArrays(uint32_t, int32_t, int32_t) override {}
    void drawElements(uint32_t, int32_t, const uint16_t*) override {}

    unsigned takeError() override { return 0; }

private:
    // Texture and program names stay within the render key's fields.
    uint32_t m_nextTexture = 0;
    uint32_t m_nextProgram = 0;
    uint32_t m_nextObject = 0;
    // Bits 0 to 2: "a_position", "a_texcoord", "a_color" appear; by shader
    // and by program.
    std::unordered_map<uint32_t, uint8_t> m_attributes;
    std::unordered_map<uint32_t, uint8_t> m_programAttributes;
};

} // namespace VRN
