/*
 * Drives a framebuffer object entirely through GLDevice::current(), so an installed recording
 * device sees every call. The colour texture is passed in as a driver name and is neither made nor
 * deleted here.
 */
#include "platform/OpenGL/GLFramebuffer.h"

#include "platform/Logger.h"
#include "platform/OpenGL/GLDevice.h"

namespace VRN {

GLFramebuffer::~GLFramebuffer() { destroy(); }

void GLFramebuffer::create(uint32_t width, uint32_t height, uint32_t divisor, uint32_t colourTexture,
                           const char* name)
{
    // Any earlier object is released first. As in Framebuffer, a divisor of 0 is taken as 1; for
    // example, 800 x 600 with divisor 4 asks for 200 x 150.
    destroy();
    m_width = width;
    m_height = height;
    m_divisor = divisor ? divisor : 1;
    const uint32_t w = width / m_divisor;
    const uint32_t h = height / m_divisor;
    uint32_t status = 0;
    m_framebuffer = GLDevice::current().createFramebuffer(colourTexture, w, h, status);
    if (status != 0)
        VRN_LOG(Error, "Framebuffer \"%s\" (%u x %u) is incomplete: status 0x%04X", name ? name : "(null)", w, h,
                         status);
}

void GLFramebuffer::activate(const int32_t viewport[4])
{
    const int32_t divisor = static_cast<int32_t>(m_divisor);
    // As in Framebuffer::activate, the position is kept and only width and height are divided.
    const int32_t divided[4] = {viewport[0], viewport[1], viewport[2] / divisor, viewport[3] / divisor};
    GLDevice::current().activateFramebuffer(m_framebuffer, divided);
}

void GLFramebuffer::activatePrimary(const int32_t viewport[4]) { GLDevice::current().activatePrimary(viewport); }

void GLFramebuffer::clear(const float colour[4]) { GLDevice::current().clear(colour); }

void GLFramebuffer::destroy()
{
    // Zero marks that there is no object, so calling this a second time, or from create or the
    // destructor, does nothing.
    if (m_framebuffer == 0)
        return;
    GLDevice::current().deleteFramebuffer(m_framebuffer);
    m_framebuffer = 0;
}

} // namespace VRN
