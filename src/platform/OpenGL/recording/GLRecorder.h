#pragma once
// The recording GL device: every call of the GL layer is kept here, with the
// contents its pointers lead to (uniform arrays, uploaded vertices, index
// ranges), instead of reaching a driver; object names come from a counter.
// Resource and renderer logic can then run, and be checked call by call,
// without a window.
#include "platform/OpenGL/GLDevice.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VRN {

class GLRecorder final : public GLDevice {
public:
    struct Call {
        const char* function; // the layer function's name, a literal
        std::array<double, 5> args;
        // What the call's pointer argument held: a uniform array's values,
        // the uploaded floats, the drawn indices.
        std::vector<double> values;
    };

    // Installs itself as the current device; the destructor puts back the
    // device it replaced.
    GLRecorder();
    ~GLRecorder() override;
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    // The current device when it is a recorder, else null.
    static GLRecorder* current();

    void record(const char* function, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0)
    {
        calls.push_back({function, {a, b, c, d, e}, {}});
    }
    uint32_t newName() { return nextName++; }

    // Number of recorded calls of the function, and the last one (null when
    // there was none).
    std::size_t count(const char* function) const;
    const Call* last(const char* function) const;
    void clear() { calls.clear(); }

    std::vector<Call> calls;
    // Names handed out by texture, buffer, framebuffer, shader and program
    // creation, upward.
    uint32_t nextName = 1;
    // Attribute and uniform locations a "linked program" reports, by name;
    // absent names answer -1.
    std::map<std::string, int32_t> locations;
    // With this set, a program instead reports the attributes and uniforms
    // its sources declare (a_position 0, a_texcoord 1, a_color 2, other
    // attributes from 3, uniforms from 10 in source order), so that real
    // shader files behave as they would in a driver; `locations` answers
    // for programs linked without it.
    bool locationsFromSources = false;
    // What compile and link status queries answer, with this info log.
    bool compileSucceeds = true;
    bool linkSucceeds = true;
    std::string infoLog;
    // The error takeError reads next (then 0 again).
    unsigned pendingError = 0;

    void unbindArrayBuffer() override;
    void setScissorTest(bool enabled) override;
    void setBlendingEnabled(bool enabled) override;
    void setBlending(uint32_t source, uint32_t destination) override;
    void setRTTBlending() override;
    void setLineWidth(float width) override;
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
    void releaseRecycledNames() override {}
    std::size_t recycledNameCount() override { return 0; }

    void setVertexAttribEnabled(uint32_t index, bool enabled) override;
    void vertexAttribOffset(uint32_t index, int32_t size, int32_t stride, int32_t offset) override;
    int32_t attribLocation(uint32_t program, const char* name) override;
    int32_t uniformLocation(uint32_t program, const char* name) override;
    int32_t activeAttribCount(uint32_t program) override;
    int32_t activeUniformCount(uint32_t program) override;
    bool activeName(uint32_t program, uint32_t index, bool attribute, char* buffer, std::size_t size) override;
    void uniform(GLUniform kind, int32_t location, int32_t count, bool transpose, const void* values) override;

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

    unsigned takeError() override;

private:
    GLDevice* m_previous;
    // Sources by shader name and declared locations by program name, kept
    // while locationsFromSources is on.
    std::map<uint32_t, std::string> m_sources;
    std::map<uint32_t, std::map<std::string, int32_t>> m_declared;
};

} // namespace VRN
