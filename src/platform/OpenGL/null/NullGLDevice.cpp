#include "platform/OpenGL/null/NullGLDevice.h"

namespace VRN {

NullGLDevice& NullGLDevice::instance()
{
    static NullGLDevice device;
    return device;
}

void NullGLDevice::genTextures(int32_t count, uint32_t* names)
{
    for (int32_t i = 0; i < count; ++i)
        names[i] = newName();
}

uint32_t NullGLDevice::linkShaders(uint32_t, uint32_t, bool& linked, std::string*)
{
    linked = true;
    return newName();
}

uint32_t NullGLDevice::createFramebuffer(uint32_t, uint32_t, uint32_t, uint32_t& status)
{
    status = 0;
    return newName();
}

} // namespace VRN
