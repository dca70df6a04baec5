/*
 * Keeps an off-screen target whose colour texture is owned by the texture manager singleton and
 * whose framebuffer object belongs to this instance. create gets a persistent texture under the
 * symbolized name, then sets up the object. Each method checks for a current GLRecorder first:
 * when there is one, it records the step under its name and returns without calling OpenGL.
 * destroy deletes only the framebuffer object and never the texture.
 */
#include "platform/OpenGL/Framebuffer.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/GLRecorder.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace VRN {

Framebuffer::Framebuffer(uint32_t width, uint32_t height, uint32_t divisor, const char* name)
{
    create(width, height, divisor, name);
}

Framebuffer::~Framebuffer() { destroy(); }

void Framebuffer::create(uint32_t width, uint32_t height, uint32_t divisor, const char* name)
{
    // Any earlier object is released first, so the same instance can be created again, for example
    // after a window resize.
    destroy();
    m_width = width;
    m_height = height;
    // For example, 1280 x 720 with divisor 2 gives a 640 x 360 texture. A divisor of 0 would
    // divide by zero, so it is taken as 1.
    m_divisor = divisor ? divisor : 1;

    Texture::Def def;
    def.rows = 1;
    def.cols = 1;
    def.numChannels = 4;
    def.width = static_cast<uint16_t>(width / m_divisor);
    def.height = static_cast<uint16_t>(height / m_divisor);
    def.preMultiplyAlpha = false;

    TextureManager* textures = Singleton<TextureManager>::instance();
    const char* textureName = FixedSymbolize(name);
    // A texture left by an earlier framebuffer of this name with another
    // size (the window was resized) is made anew.
    if (Texture* old = textures->getIfLoaded(textureName)) {
        // Only a size mismatch forces the unload. A loaded texture of the same name and size is
        // left in the manager.
        if (old->width != def.width || old->height != def.height)
            textures->unload(textureName);
    }
    m_texture = textures->load(textureName, &def);
    if (m_texture)
        m_texture->persistent = true;
    // When the load fails, texture name 0 is attached, and the status check below reports the
    // result.
    const uint32_t textureGLName = m_texture ? m_texture->glTexture : 0;

    if (GLRecorder* gl = GLRecorder::current()) {
        m_framebuffer = gl->newName();
        gl->record("Framebuffer::create", m_framebuffer, textureGLName, def.width, def.height);
        return;
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    m_framebuffer = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureGLName, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The window's framebuffer is bound again, so creating a target never leaves the new object
    // bound for later draws.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        logger.logFormat("Framebuffer \"%s\" (%u x %u) is incomplete: status 0x%04X", name ? name : "(null)",
                         def.width, def.height, status);
}

void Framebuffer::activate(const int32_t viewport[4])
{
    // Only the size is divided and the origin stays as given. For example, {0, 0, 1280, 720} with
    // divisor 2 sets the viewport and scissor box to 0, 0, 640, 360.
    const int32_t w = viewport[2] / static_cast<int32_t>(m_divisor);
    const int32_t h = viewport[3] / static_cast<int32_t>(m_divisor);
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("Framebuffer::activate", m_framebuffer, viewport[0], viewport[1], w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(viewport[0], viewport[1], w, h);
    glScissor(viewport[0], viewport[1], w, h);
}

void Framebuffer::activatePrimary(const int32_t viewport[4])
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("Framebuffer::activatePrimary", viewport[0], viewport[1], viewport[2], viewport[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void Framebuffer::clear(const float colour[4])
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("Framebuffer::clear", colour[0], colour[1], colour[2], colour[3]);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Framebuffer::destroy()
{
    // Zero means no object exists, so calling this before any create, a second time, or from
    // create does nothing.
    if (m_framebuffer == 0)
        return;
    if (GLRecorder* gl = GLRecorder::current()) {
        gl->record("Framebuffer::destroy", m_framebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLuint framebuffer = m_framebuffer;
        glDeleteFramebuffers(1, &framebuffer);
    }
    m_framebuffer = 0;
}

} // namespace VRN
