#include "components/rendering/BitmapFontLabel.h"

#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Font.h"
#include "graphics/FontManager.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"

#include <glm/vec2.hpp>

namespace VRN {

VRN_REGISTER_COMPONENT(BitmapFontLabel, SpriteRendererBase, UPDATE_RENDER)

void BitmapFontLabel::describe(ComponentRows<BitmapFontLabel>& rows)
{
    // The font after the texture it replaces; the text last, laid out with
    // the font.
    rows.settings<&BitmapFontLabel::m_settings>().bind<&Settings::centered>(PropertyType::boolType, "centered");
    rows.bind<&Def::font, &BitmapFontLabel::font, &BitmapFontLabel::setFont>(PropertyType::symbol, "font")
        .bind<&Def::text, &BitmapFontLabel::text, &BitmapFontLabel::setText>(PropertyType::string, "text");
}

void BitmapFontLabel::init(void* data, InitStage stage)
{
    // The render base's, not the sprite base's: a label keeps the size of
    // its text.
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_font = nullptr;
        clearTexture();
        m_settings.text.assign(1, ' '); // GCC 12 at -O3 misreads the literal assignment (-Wrestrict)
        m_settings.centered = false;
        m_dirty = true;
        m_cutReported = false;
        m_vertices.clear();
        m_indices.clear();
        m_vertexCount = 0;
        m_indexCount = 0;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, 4); // triangles
        RenderMask::setMaskValue(m_renderInfo.mask, RenderMask::SeparateBuffer, 1);
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    } else if (stage == INIT_DEF_APPLIED) {
        chooseMaterial(FloatsPerVertex, Symbols::font);
        generateRenderInfo();
    }
}

void BitmapFontLabel::deInit()
{
    m_font = nullptr;
    std::vector<float>().swap(m_vertices);
    std::vector<uint16_t>().swap(m_indices);
    m_vertexCount = 0;
    m_indexCount = 0;
    SpriteRendererBase::deInit();
}

void BitmapFontLabel::setText(std::string text)
{
    if (text != m_settings.text) {
        m_settings.text = std::move(text);
        m_cutReported = false;
    }
    generateRenderInfo();
}

void BitmapFontLabel::setFont(const char* name)
{
    m_font = Singleton<FontManager>::instance()->getFor({this, "font"}, name);
    m_dirty = true;
    // The page of the font the label got: for an unknown name that is the
    // default font's, not the texture manager's default picture. Without
    // any font nothing is drawn and the texture stays as it is.
    if (m_font && m_font->texture)
        setTexture(m_font->texture);
    else if (m_font)
        SpriteRendererBase::setTexture(name);
}

const char* BitmapFontLabel::font() const { return m_font ? m_font->name : nullptr; }

glm::vec2 BitmapFontLabel::center() const
{
    if (m_settings.centered)
        return glm::vec2(0.0f);
    const glm::vec2 block = size();
    return glm::vec2(0.5f * block.x, -0.5f * block.y);
}

void BitmapFontLabel::generateRenderInfo()
{
    if (!m_font || m_settings.text.empty())
        return;
    const uint32_t vertexRoom = Font::getNumVertices(m_settings.text);
    const uint32_t indexRoom = Font::getNumIndices(m_settings.text);
    m_vertices.resize(static_cast<std::size_t>(vertexRoom) * FloatsPerVertex);
    m_indices.resize(indexRoom);
    glm::vec2 blockSize(0.0f);
    // Glyphs beyond the 16-bit indices are left out by the font; said once
    // per text, however often it is laid out again.
    bool cut = false;
    auto* positions = reinterpret_cast<glm::vec2*>(m_vertices.data());
    const unsigned glyphs = m_font->renderIntoVertices(m_settings.text, positions, m_indices.data(), 0, &blockSize,
                                                       false, m_settings.centered, &cut);
    if (cut && !m_cutReported) {
        m_cutReported = true;
        VRN_COMPONENT_LOG(Warning, "a text of %zu bytes has more than %u glyphs; the rest is not drawn",
                          m_settings.text.size(), MaxGlyphs);
    }
    m_vertexCount = 4u * glyphs;
    m_indexCount = 6u * glyphs;
    setSize(blockSize);
}

void BitmapFontLabel::update(UpdateStage)
{
    if (m_settings.text.empty() || !visible())
        return;
    if (m_dirty) {
        generateRenderInfo();
        m_dirty = false;
    }
    // A material of another vertex layout would read past the glyph buffer.
    if (!m_font || m_vertexCount == 0 || RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex
        || !isInAnyCamera())
        return;
    Singleton<RenderManager>::instance()->registerFace(m_renderInfo, m_vertices.data(), m_vertexCount,
                                                       m_indices.data(), m_indexCount);
}

} // namespace VRN
