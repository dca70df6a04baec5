#pragma once
// Base of every render component. It keeps the one RenderInfo it files its
// draws with: the render key (its material part kept in step with the
// component's material, its layer part written by the node manager), the
// model transform (the node's world transform, or the identity) and the
// blend colour. Renderers file their draws in update stage 512, and only
// while they are visible and some active camera sees their node.
#include "components/spatial/Spatial2d.h"
#include "graphics/RenderInfo.h"

#include <glm/vec4.hpp>

#include <cstdint>

namespace VRN {

class Material;

class RenderBase2D : public Spatial2d, public RenderHook {
    VRN_COMPONENT(RenderBase2D)
    static void staticInitialise();
public:
    struct Settings {
        bool visible = true;
        bool useNodeTransform = true;
        bool needsCamera = true;
    };
    // The layer order lives in the render key, the material with the
    // material manager, the blend colour in the render info: only the record
    // holds them as fields.
    struct Def : Spatial2d::Def, Settings {
        Def();
        uint8_t layerZ = 8;
        const char* material = nullptr; // "defaultMaterial": the renderer's own default
        glm::vec4 blendColor{1.0f, 1.0f, 1.0f, 1.0f};
    };

    // Stage 0: no material, the default render info.
    void init(void* data, InitStage stage) override;
    // The private material goes back to the material manager.
    void deInit() override;

    // The renderer calls onPreRender and onPostRender (RenderHook) around a
    // draw that carries this component.

    RenderInfo& renderInfo() { return m_renderInfo; }
    const RenderInfo& renderInfo() const { return m_renderInfo; }

    // Order inside the layer; stored in the key's 4 bits (above 15 gives 15).
    uint8_t layerZ() const;
    void setLayerZ(uint8_t z);
    bool visible() const { return m_settings.visible; }
    void setVisible(bool visible) { m_settings.visible = visible; }
    // The base material's name (the name asked for while none is loaded,
    // or only the built-in stand-in); a private clone does not change it.
    const char* material() const;
    // Drops the private clone; the named material, or the material manager's
    // default for an unknown name, into the key; makes sure its vertex
    // bucket exists.
    void setMaterial(const char* name);
    Material* materialObject() const { return m_material; }
    // The stage-1 choice every renderer makes: the material set stays when
    // it was named (not "defaultMaterial") and its vertices have the
    // renderer's floats per vertex; otherwise the renderer's own default.
    void chooseMaterial(uint32_t floatsPerVertex, const char* defaultName);
    // A private clone of the base material, named
    // "<material>.<node path>.<pool slot>", into the key. Its shader
    // parameters start from the shader's values. Null (logged) when the
    // clone cannot be made; an existing clone is returned as it is.
    Material* createCustomMaterial();
    Material* customMaterial() const { return m_customMaterial; }
    // Unloads the clone and puts the base material back into the key.
    void resetMaterial();
    const glm::vec4& blendColor() const { return m_renderInfo.blendColor; }
    void setBlendColor(const glm::vec4& colour) { m_renderInfo.blendColor = colour; }
    // With the node transform the model transform follows the node's world
    // transform; without it, it is the identity (from the next node update).
    bool useNodeTransform() const { return m_settings.useNodeTransform; }
    void setUseNodeTransform(bool use);

    // Worth drawing this frame: visible, and on an interface or display
    // layer, or not needing a camera, or seen by an active camera.
    bool isInAnyCamera() const;
    // The same, each camera's view first scaled about its centre by margin.
    bool isInAnyCamera(float margin) const;
    bool needsCamera() const { return m_settings.needsCamera; }
    void setNeedsCamera(bool needs) { m_settings.needsCamera = needs; }
    // The node lies on a layer above "front" (interface and display layers).
    bool isOnUILayer() const;

    const Settings& settings() const { return m_settings; }

protected:
    RenderInfo m_renderInfo;
    Material* m_material = nullptr; // the material manager's
    Material* m_customMaterial = nullptr; // the material manager's, made for this component
    const char* m_materialName = nullptr;

private:
    Settings m_settings;
};

} // namespace VRN
