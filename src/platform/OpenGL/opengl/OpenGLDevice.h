/*
 * Declares the device that sends the GL layer's calls to a real driver, as a final GLDevice. The
 * overrides are grouped as fixed-function state, texturing, shaders and programs, attributes and
 * uniforms, framebuffers, vertex buffers and error reporting. The class's only own state is two
 * flags about line drawing.
 */
#pragma once
// The GL device over the driver: OpenGL 2.1 (compatibility profile) with
// framebuffer objects and GLSL 1.20. Texture, shader and program names are
// recycled (see OpenGLDevice.cpp).
#include "platform/OpenGL/GLDevice.h"

namespace VRN {

// Final, so no further layer can override these entry points; code selects it through the GLDevice
// interface.
class OpenGLDevice final : public GLDevice {
public:
    void unbindArrayBuffer() override;
    void setScissorTest(bool enabled) override;
    void setBlendingEnabled(bool enabled) override;
    void setBlending(uint32_t source, uint32_t destination) override;
    void setRTTBlending() override;
    // Setting a width also turns on m_smoothLines, which stays set for the rest of the device's
    // life.
    void setLineWidth(float width) override;
    // Called with true and then false to bracket line drawing; m_drawingLines records whether a
    // bracket is open.
    void setLineDrawing(bool lines) override;
    void setCurrentColour(const float colour[4]) override;
    void setMaterial(const GLMaterialState& state) override;

    void setTexturingEnabled(bool enabled) override;
    void setTexture(uint32_t name) override;
    void bindTexture(uint32_t target, uint32_t name) override;
    void texImage2D(uint32_t target, const GLImage& image) override;
    void texParameteri(uint32_t target, uint32_t name, int32_t value) override;
    void genTextures(int32_t count, uint32_t* names) override;
    void deleteTextures(int32_t count, const uint32_t* names) override;

    uint32_t loadShader(uint32_t kind, int32_t count, const char* const* sources, const int32_t* lengths) override;
    uint32_t linkShaders(uint32_t vertexShader, uint32_t fragmentShader, bool& linked, std::string* log) override;
    bool shaderCompiled(uint32_t shader, std::string* log) override;
    bool programLinked(uint32_t program, std::string* log) override;
    void deleteShader(uint32_t shader) override;
    void deleteShaderProgram(uint32_t program) override;
    void setShaderProgram(uint32_t program) override;
    // Frees the names held for reuse; recycledNameCount reports how many are held at the moment.
    void releaseRecycledNames() override;
    std::size_t recycledNameCount() override;

    void setVertexAttribEnabled(uint32_t index, bool enabled) override;
    void vertexAttribOffset(uint32_t index, int32_t size, int32_t stride, int32_t offset) override;
    int32_t attribLocation(uint32_t program, const char* name) override;
    int32_t uniformLocation(uint32_t program, const char* name) override;
    int32_t activeAttribCount(uint32_t program) override;
    int32_t activeUniformCount(uint32_t program) override;
    bool activeName(uint32_t program, uint32_t index, bool attribute, char* buffer, std::size_t size) override;
    void uniform(GLUniform kind, int32_t location, int32_t count, bool transpose, const void* values) override;

    // The driver's completeness status comes back through `status`, next to the new framebuffer's
    // name.
    uint32_t createFramebuffer(uint32_t colourTexture, uint32_t width, uint32_t height, uint32_t& status) override;
    void deleteFramebuffer(uint32_t framebuffer) override;
    void activateFramebuffer(uint32_t framebuffer, const int32_t viewport[4]) override;
    void activatePrimary(const int32_t viewport[4]) override;
    void clear(const float colour[4]) override;

    uint32_t createBuffer() override;
    void deleteBuffer(uint32_t name) override;
    void bindBuffer(uint32_t name) override;
    void uploadBuffer(uint32_t name, uint32_t count, uint32_t stride, const float* data, uint32_t usage) override;
    void drawArrays(uint32_t mode, int32_t first, int32_t count) override;
    void drawElements(uint32_t mode, int32_t count, const uint16_t* indices) override;

    // Returns the layer's pending error code; the recorder's version of this call reads the code
    // and then clears it.
    unsigned takeError() override;

private:
    // A line width was set: lines are smoothed from then on.
    bool m_smoothLines = false;
    // Between the brackets of setLineDrawing.
    bool m_drawingLines = false;
};

} // namespace VRN
