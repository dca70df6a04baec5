#include "components/rendering/SpriteRenderer.h"

#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"

#include <cstring>

namespace VRN {

VRN_REGISTER_COMPONENT(SpriteRenderer, SpriteRendererBase, UPDATE_RENDER)

void SpriteRenderer::describe(ComponentRows<SpriteRenderer>& rows)
{
    rows.objectTable().callback<&SpriteRenderer::show>("show").callback<&SpriteRenderer::hide>("hide");
}

namespace {

// Sprites whose material has the wrong vertex layout, said once each (a slot
// that is allocated again may say it again).
LogOnce layoutReported;

} // namespace

void SpriteRenderer::init(void* data, InitStage stage)
{
    SpriteRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        layoutReported.forget(this);
        std::memset(m_vertices, 0, sizeof m_vertices);
        m_size = glm::vec2(1.0f);
        updateVertices();
    } else if (stage == INIT_DEF_APPLIED) {
        chooseMaterial(FloatsPerVertex, Symbols::textured);
    }
}

void SpriteRenderer::setSize(const glm::vec2& size)
{
    SpriteRendererBase::setSize(size);
    updateVertices();
}

void SpriteRenderer::updateVertices() { quadPositions(m_vertices, m_size); }

void SpriteRenderer::setFrame(uint32_t frame)
{
    SpriteRendererBase::setFrame(frame);
    updateTexCoords();
}

void SpriteRenderer::updateTexCoords() { quadTexCoords(m_vertices); }

void SpriteRenderer::update(UpdateStage)
{
    if (!m_texture || !isInAnyCamera())
        return;
    // The quad holds four floats a vertex; a key of another layout (no
    // material loaded) would read past it or draw it wrong.
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex) {
        if (layoutReported.first(this)) {
            const char* name = material();
            VRN_COMPONENT_LOG(Warning, "material \"%s\" has %u floats a vertex, not 4; it is not drawn",
                              name ? name : "", RenderMask::getVertexSize(m_renderInfo.mask));
        }
        return;
    }
    Singleton<RenderManager>::instance()->registerFace(m_renderInfo, static_cast<const float*>(m_vertices),
                                                       VertexCount);
}

} // namespace VRN
