#include "EngineTypes.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "components/ComponentTypeLists.h"
#include "components/geometry/ForceGridResourceManager.h"
#include "componentsystem/Component.h"
#include "core/Layer.h"
#include "core/Node.h"
#include "core/ResourceKinds.h"
#include "core/TypeList.h"
#include "graphics/Camera2D.h"
#include "graphics/FontManager.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/Animation.h"
#include "graphics/animation/AnimationManager.h"
#include "resources/LanguageManager.h"
#include "utils/Enum.h"

namespace VRN {

// Defined in the managers' sources (VRN_REGISTER_RESOURCE_KIND).
template <>
void registerResourceKind<TextureManager>();
template <>
void registerResourceKind<AnimationManager>();
template <>
void registerResourceKind<FontManager>();
template <>
void registerResourceKind<SoundManager>();
template <>
void registerResourceKind<ShaderManager>();
template <>
void registerResourceKind<MaterialManager>();
template <>
void registerResourceKind<ForceGridResourceManager>();
template <>
void registerResourceKind<LanguageManager>();

// The engine's registrations in the order they run. Component types take
// their ids in this order, which is their update order within a stage: a
// type that must see another's work of the same stage comes after it. The
// game's list follows this one (VarnelGame::registerTypes).
void engineTypes(TypeList& list)
{
    // The kernel: the layer enumeration and parallax factors, the node's
    // properties, every action class, the properties every component
    // inherits, the kernel's enumerations.
    list.add<Layer>();
    list.add<Node>();
    actionTypes(list);
    list.add<Component>();
    list.add<Enum>();

    // The resource kinds level files request; ResourceKinds.cpp keeps them
    // in their load order.
    list.add(&registerResourceKind<TextureManager>);
    list.add(&registerResourceKind<AnimationManager>);
    list.add(&registerResourceKind<FontManager>);
    list.add(&registerResourceKind<SoundManager>);
    list.add(&registerResourceKind<ShaderManager>);
    list.add(&registerResourceKind<MaterialManager>);
    list.add(&registerResourceKind<ForceGridResourceManager>);
    list.add(&registerResourceKind<LanguageManager>);

    // The renderer's enumerations and properties, materials, animations and
    // cameras; the music manager; the force-grid resource.
    list.add<RenderMask>();
    list.add<RenderManager>();
    list.add<Material>();
    list.add<Animation>();
    list.add<Camera2D>();
    list.add<MusicManager>();
    list.add<ForceGridResource>();

    // Component types. The spatial and render bases, then the outline (a
    // spatial type that fixtures and renderers read) and the grid of
    // control points.
    spatialBaseTypes(list);
    renderBaseTypes(list);
    outlineTypes(list);
    // The pulser writes its renderers' alpha in stage 512 before they file
    // their faces; the blinker has no stage.
    renderEffectTypes(list);
    // The timer, then the countdown that writes its notches into the
    // progress circle in the render stage, before the circle files them.
    timerTypes(list);
    // Render components in update order, the sprite animator and camera
    // control.
    rendererTypes(list);
    // The colour-and-light post-process parameters.
    shadersTypes(list);
    // Sound and music components.
    audioTypes(list);
    // Physics: the world manager with the bodies and fixtures it builds,
    // then what reads contacts and drives bodies.
    bodyTypes(list);
    // The area sensor and the camera-triggered events.
    triggerTypes(list);
    // Joints between the bodies.
    jointTypes(list);
    // The tick interpolator, animation, spinning, sizing and movers.
    movementTypes(list);
    // Menu widgets: the knob's options before the knob.
    knobTypes(list);
    spawnerTypes(list);
    // The wind field and the path-finding grid.
    gridTypes(list);
    // The grid search steps at stage 8 before anything reads its answers.
    searchTypes(list);
    // Event logic that data wires; the capacitor leaks at stage 4.
    eventLogicTypes(list);
    // The button turns input into node events.
    buttonTypes(list);
    // Interface layout, once the level has loaded.
    layoutTypes(list);
    // Particle systems: emitters, their affectors and renderers.
    particleSystemsTypes(list);
}

} // namespace VRN
