#pragma once
// A stand-in for the driver. While one is installed, every call of the GL
// layer (RenderTarget, Framebuffer, VBO) is recorded here instead of reaching
// OpenGL, and object names come from a counter. Resource and renderer logic
// can then run, and be checked call by call, without a window.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VRN {

class GLRecorder {
public:
    struct Call {
        const char* function; // the layer function's name, a literal
        std::array<double, 5> args;
    };

    // Installs itself; the destructor puts back the recorder it replaced.
    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    // The installed recorder, or null (calls then go to OpenGL).
    static GLRecorder* current() { return s_current; }

    void record(const char* function, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0)
    {
        calls.push_back({function, {a, b, c, d, e}});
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
    // What compile and link status queries answer, with this info log.
    bool compileSucceeds = true;
    bool linkSucceeds = true;
    std::string infoLog;
    // The error GLCheckError reads next (then 0 again).
    unsigned pendingError = 0;

private:
    GLRecorder* m_previous;
    static GLRecorder* s_current;
};

} // namespace VRN
