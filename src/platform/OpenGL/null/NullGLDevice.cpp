/*
 * Hands out names from counters and remembers, per shader and per linked program, which standard
 * attribute names the source mentions. attribLocation can then answer like a program whose
 * attributes were bound at 0, 1 and 2.
 */
#include "platform/OpenGL/null/NullGLDevice.h"

#include <cstring>
#include <string_view>

namespace VRN {

namespace {

// The attributes linking binds, at their locations.
constexpr const char* standardAttributes[] = {"a_position", "a_texcoord", "a_color"};

} // namespace

NullGLDevice& NullGLDevice::instance()
{
    static NullGLDevice device;
    return device;
}

void NullGLDevice::genTextures(int32_t count, uint32_t* names)
{
    // The counter wraps: the 1023rd texture gets 1023 and the 1024th gets 1 again.
    for (int32_t i = 0; i < count; ++i)
        names[i] = m_nextTexture = m_nextTexture % 1023 + 1;
}

uint32_t NullGLDevice::loadShader(uint32_t, int32_t count, const char* const* sources, const int32_t* lengths)
{
    uint8_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!sources[i])
            continue;
        // A null lengths array or a negative length means a null-terminated source, as
        // glShaderSource reads it.
        const std::string_view text(sources[i], lengths && lengths[i] >= 0 ? static_cast<std::size_t>(lengths[i])
                                                                          : std::strlen(sources[i]));
        // A plain substring match, so a comment naming a_color sets that bit too.
        for (unsigned a = 0; a < 3; ++a)
            if (text.find(standardAttributes[a]) != std::string_view::npos)
                found = static_cast<uint8_t>(found | (1u << a));
    }
    const uint32_t shader = ++m_nextObject;
    m_attributes[shader] = found;
    return shader;
}

uint32_t NullGLDevice::linkShaders(uint32_t vertexShader, uint32_t, bool& linked, std::string*)
{
    linked = true;
    // Programs cycle through 1 to 255; only the vertex shader's bits are copied, and an unknown
    // vertex shader gives none.
    const uint32_t program = m_nextProgram = m_nextProgram % 255 + 1;
    auto it = m_attributes.find(vertexShader);
    m_programAttributes[program] = it == m_attributes.end() ? 0 : it->second;
    return program;
}

int32_t NullGLDevice::attribLocation(uint32_t program, const char* name)
{
    auto it = m_programAttributes.find(program);
    if (!name || it == m_programAttributes.end())
        return -1;
    for (unsigned a = 0; a < 3; ++a)
        if ((it->second & (1u << a)) && std::strcmp(name, standardAttributes[a]) == 0)
            return static_cast<int32_t>(a);
    return -1;
}

uint32_t NullGLDevice::createFramebuffer(uint32_t, uint32_t, uint32_t, uint32_t& status)
{
    status = 0;
    return ++m_nextObject;
}

} // namespace VRN
