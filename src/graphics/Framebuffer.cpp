/*
 * Builds a renderer framebuffer. create first calls destroy, then asks the texture manager for an
 * RGBA texture sized by the divisor. It reuses a loaded texture of the same name and size, and
 * hands that texture's GL handle to the GL layer's create.
 */
#include "graphics/Framebuffer.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

namespace VRN {

Framebuffer::Framebuffer(uint32_t width, uint32_t height, uint32_t divisor, const char* name)
{
    create(width, height, divisor, name);
}

void Framebuffer::create(uint32_t width, uint32_t height, uint32_t divisor, const char* name)
{
    destroy();
    // Example: a divisor of 2 on a 1920 x 1080 window gives a 960 x 540 texture, while the GL
    // layer still receives 1920, 1080 and 2.
    const uint32_t d = divisor ? divisor : 1;
    Texture::Def def;
    def.rows = 1;
    def.cols = 1;
    def.numChannels = 4;
    def.width = static_cast<uint16_t>(width / d);
    def.height = static_cast<uint16_t>(height / d);
    def.preMultiplyAlpha = false;

    TextureManager* textures = Singleton<TextureManager>::instance();
    const char* textureName = FixedSymbolize(name);
    // A texture left by an earlier framebuffer of this name with another
    // size (the window was resized) is made anew.
    if (Texture* old = textures->getIfLoaded(textureName)) {
        if (old->width != def.width || old->height != def.height)
            textures->unload(textureName);
    }
    m_texture = textures->load(textureName, &def);
    if (m_texture)
        m_texture->persistent = true;
    // A texture that failed to load is passed on as handle 0.
    GLFramebuffer::create(width, height, d, m_texture ? m_texture->glTexture : 0, name);
}

} // namespace VRN
