/*
 * Holds the table behind the three GLUniform lookups and the current-device switch. install swaps
 * the pointer that current() reads, and openGL() returns a single OpenGL backend built on first
 * use.
 */
#include "platform/OpenGL/GLDevice.h"

#include "platform/OpenGL/opengl/OpenGLDevice.h"

namespace VRN {

namespace {

// Each row belongs to one GLUniform kind and is found by indexing with the enum's value. It gives
// the upload function's name, the values in one element (a 3x4 matrix holds 12), and whether those
// values are integers.
struct UniformInfo {
    const char* function;
    uint8_t components;
    bool integer;
};

// In the order of GLUniform.
constexpr UniformInfo uniformInfo[] = {
    {"setUniform1f", 1, false},          {"setUniform2f", 2, false},          {"setUniform3f", 3, false},
    {"setUniform4f", 4, false},          {"setUniform1i", 1, true},           {"setUniform2i", 2, true},
    {"setUniform3i", 3, true},           {"setUniform4i", 4, true},           {"setUniform1fv", 1, false},
    {"setUniform2fv", 2, false},         {"setUniform3fv", 3, false},         {"setUniform4fv", 4, false},
    {"setUniform1iv", 1, true},          {"setUniform2iv", 2, true},          {"setUniform3iv", 3, true},
    {"setUniform4iv", 4, true},          {"setUniformMatrix2fv", 4, false},   {"setUniformMatrix3fv", 9, false},
    {"setUniformMatrix4fv", 16, false},  {"setUniformMatrix2x3fv", 6, false}, {"setUniformMatrix3x2fv", 6, false},
    {"setUniformMatrix2x4fv", 8, false}, {"setUniformMatrix4x2fv", 8, false}, {"setUniformMatrix3x4fv", 12, false},
    {"setUniformMatrix4x3fv", 12, false}, {"setVertexUniformMatrix4fv", 16, false},
    {"setVertexUniform1f", 1, false},
};
// This only checks that there are as many rows as kinds (27). A row placed out of order would
// still compile and would report another kind's data.
static_assert(sizeof uniformInfo / sizeof uniformInfo[0] == static_cast<std::size_t>(GLUniform::Vertex1f) + 1);

} // namespace

GLDevice* GLDevice::s_current = nullptr;

unsigned GLUniformComponents(GLUniform kind) { return uniformInfo[static_cast<std::size_t>(kind)].components; }

bool GLUniformIsInteger(GLUniform kind) { return uniformInfo[static_cast<std::size_t>(kind)].integer; }

const char* GLUniformFunction(GLUniform kind) { return uniformInfo[static_cast<std::size_t>(kind)].function; }

GLDevice* GLDevice::install(GLDevice* device)
{
    // Returns the device being replaced, so a test can install a recorder and later put back
    // whatever was current.
    GLDevice* previous = s_current;
    s_current = device;
    return previous;
}

GLDevice& GLDevice::openGL()
{
    // Built on first use and kept until the program ends, so every call returns the same backend.
    static OpenGLDevice device;
    return device;
}

} // namespace VRN
