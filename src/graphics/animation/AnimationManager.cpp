/*
 * Turns animation XML into Animation::Def records and Animation resources, and manages bundles,
 * whose file elements become child animations of the parent that names them. createDefFromXml
 * reads an element's attributes, then each child element as a keyframe through readKeyframe; load
 * builds the animation from a Def, loads its bundle and registers it by name. A child sits in its
 * parent's children list and, when its composite name is still free, also in the registry. unload,
 * unloadAll and releaseChildren keep both in step, freeing a registered child through the registry
 * and any other child directly.
 */
#include "graphics/animation/AnimationManager.h"
#include "graphics/animation/SpriteSheetImporter.h"

#include "core/Symbols.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"
#include "platform/system/System.h"
#include "utils/Enum.h"
#include "utils/StringUtils.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace VRN {

// Level files request these as <animation> elements.
VRN_REGISTER_RESOURCE_KIND(AnimationManager, "animation", "animations/")

float NodeAnimatorFactors::jointSpeedFactor = 10.0f;
float NodeAnimatorFactors::torqueDampingFactor = 0.1f;

namespace {

// Exact, case-sensitive comparison of two texts.
bool is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// The value of an "AnimationType" label; anything else gives Transformation.
Animation::Type typeFromLabel(const char* text)
{
    const Enum* types = Enum::find(PropertyType::AnimationType);
    // A text that is no fixed symbol is no label either (and none is made).
    const char* label = FindFixedSymbol(text);
    if (types && label)
        for (const EnumVal& pair : types->values())
            if (pair.label == label)
                return static_cast<Animation::Type>(pair.value);
    return Animation::Transformation;
}

// A sprite keyframe's texture is set by name while the animation plays: a
// name that no texture has is said when the animation loads (textures load
// first), and not each time the keyframe comes round.
void checkKeyframeTextures(const Animation& animation)
{
    if (animation.type != Animation::Sprite)
        return;
    TextureManager* textures = Singleton<TextureManager>::instance();
    for (const Animation::Keyframe& keyframe : animation.keyframes)
        if (keyframe.sprite.texture && !textures->getIfLoaded(keyframe.sprite.texture))
            textures->getFor(ResourceAsker::named(nullptr, "texture"), keyframe.sprite.texture);
    // Bundle children are checked too, recursively.
    for (const Animation* child : animation.children)
        if (child)
            checkKeyframeTextures(*child);
}

} // namespace

void AnimationManager::init() { defaultName = FixedSymbolize("defaultAnimation"); }

Animation::Def* AnimationManager::createDefFromXml(const TiXmlElement* element, const char* /*folder*/)
{
    if (!element)
        return nullptr;
    // A new record on the heap; loadBundle frees it through a unique_ptr. lastState starts as
    // "any" and unknown attributes are ignored.
    auto* def = new Animation::Def();
    def->lastState = FixedSymbolize("any");
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* key = attribute->Name();
        const char* value = attribute->Value();
        if (is(key, "frameRate")) {
            StringUtils::to(&def->frameRate, value);
        } else if (is(key, "loopAt")) {
            int loopAt = -1;
            StringUtils::to(&loopAt, value);
            def->loopAt = loopAt;
        } else if (is(key, "type")) {
            def->type = typeFromLabel(value);
            // The warning is given only when the text maps to Transformation without being that
            // label, e.g. a misspelled "Spirte"; the animation still loads as Transformation.
            if (def->type == Animation::Transformation && !is(value, "Transformation"))
                VRN_LOG(Warning, "AnimationManager: unknown animation type \"%s\" (row %d); Transformation is used",
                                 value, XmlUtils::row(element));
        } else if (is(key, "state")) {
            def->state = Symbolize(value);
        } else if (is(key, "lastState")) {
            def->lastState = Symbolize(value);
        } else if (is(key, "nodeName")) {
            def->nodeName = Symbolize(value);
        } else if (is(key, "bundle")) {
            def->bundle = Symbolize(value);
        }
    }
    // The type is known by now, whatever the attribute order.
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Every child element becomes a keyframe whatever its tag, starting from the type's
        // default so attributes it lacks keep default values.
        Animation::Keyframe keyframe = Animation::defaultKeyframeFor(def->type);
        readKeyframe(child, def->type, keyframe);
        def->keyframes.push_back(keyframe);
    }
    return def;
}

bool AnimationManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char* folder)
{
    return fileRequest(createDefFromXml(element, folder), name, scope);
}

void AnimationManager::readKeyframe(const TiXmlElement* element, Animation::Type type, Animation::Keyframe& keyframe)
{
    if (!element)
        return;
    // index is read for every type; the other attributes are matched by the animation type, so a
    // name the type does not use, such as a physics attribute on a transformation keyframe, has no
    // effect. Shear is not read from files.
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* key = attribute->Name();
        const char* value = attribute->Value();
        if (is(key, "index")) {
            unsigned index = 0;
            StringUtils::to(&index, value);
            keyframe.index = index;
            continue;
        }
        switch (type) {
        case Animation::Transformation:
            if (is(key, "position"))
                StringUtils::to(&keyframe.transformation.position, value);
            else if (is(key, "rotation"))
                StringUtils::to(&keyframe.transformation.rotation, value);
            else if (is(key, "scale"))
                StringUtils::to(&keyframe.transformation.scale, value);
            break;
        // Any keyframes read the physics attributes, matching defaultKeyframeFor's choice of the
        // physics default.
        case Animation::Physics:
        case Animation::Any:
            if (is(key, "angle") || is(key, "target")) {
                StringUtils::to(&keyframe.physics.target, value);
            } else if (is(key, "limits")) {
                // Both limits come from one two-value attribute, lower first, starting from the
                // current limits.
                glm::vec2 limits(keyframe.physics.lowerLimit, keyframe.physics.upperLimit);
                StringUtils::to(&limits, value);
                keyframe.physics.lowerLimit = limits.x;
                keyframe.physics.upperLimit = limits.y;
            } else if (is(key, "speed")) {
                StringUtils::to(&keyframe.physics.speed, value);
            } else if (is(key, "limitEnabled")) {
                bool enabled = false;
                StringUtils::to(&enabled, value);
                keyframe.setLimitEnabled(enabled);
            } else if (is(key, "maxMotorTorque")) {
                StringUtils::to(&keyframe.physics.maxMotorTorque, value);
            }
            break;
        case Animation::Sprite:
            if (is(key, "texture")) {
                keyframe.sprite.texture = Symbolize(value);
            } else if (is(key, "frame")) {
                short frame = -1;
                StringUtils::to(&frame, value);
                keyframe.sprite.frame = frame;
            } else if (is(key, "visible")) {
                StringUtils::to(&keyframe.sprite.visible, value);
            } else if (is(key, "useKeyColor")) {
                // The flag's attribute is "useKeyColor"; "useBlendColor" is not read.
                StringUtils::to(&keyframe.sprite.useBlendColor, value);
            } else if (is(key, "blendColor")) {
                // Round trip through floats: the stored bytes become 0-to-1 values, the attribute
                // is parsed into them and setBlendColor writes bytes back, e.g. 1, 0, 0, 1 becomes
                // 255, 0, 0, 255.
                glm::vec4 colour = keyframe.blendColor();
                StringUtils::to(&colour, value);
                keyframe.setBlendColor(colour);
            }
            break;
        }
    }
}

Animation* AnimationManager::load(const char* name, const Animation::Def* def)
{
    if (!name)
        return nullptr;
    // A loaded animation of the same name is unloaded first, together with its bundle children, so
    // loading again replaces it.
    if (getIfLoaded(name))
        unload(name);
    auto* animation = new Animation();
    animation->name = name;
    animation->fromDef(def);
    // The bundle is loaded before the parent is registered, so its children claim their names
    // first.
    if (animation->bundle)
        loadBundle(animation);
    checkKeyframeTextures(*animation);
    // A child may have taken the parent's own name: it stays the parent's.
    if (Animation* taken = getIfLoaded(name); taken && taken->bundleParent == animation)
        unregisterResource(name);
    return registerResource(name, animation);
}

void AnimationManager::reconfigure(const char* name, const Animation::Def* def)
{
    // load also unloads an existing name, so the second unload finds nothing and returns end().
    unload(name);
    load(name, def);
}

AnimationManager::iterator AnimationManager::unload(const char* name)
{
    // Not get(): an unknown name would answer the default animation.
    Animation* animation = getIfLoaded(name);
    if (!animation)
        return end();
    // Detaches from the bundle parent so the parent's list no longer holds this animation once it
    // is freed.
    if (Animation* parent = animation->bundleParent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), animation), siblings.end());
        animation->bundleParent = nullptr;
    }
    releaseChildren(animation);
    // Taken after the children are gone, so the caller's walk goes on from
    // a valid position.
    return ResourceManager<Animation>::unload(name);
}

void AnimationManager::unloadAll()
{
    std::vector<Animation*> unnamed;
    // Children registered under their own name are freed by the base unloadAll; the others,
    // including any whose name another animation holds, are reachable only through their parent
    // and are collected here.
    for (auto& [name, animation] : m_resources) {
        for (Animation* child : animation->children)
            if (getIfLoaded(child->name) != child)
                unnamed.push_back(child);
        // Cleared so no parent list keeps pointers to children the base class frees.
        animation->children.clear();
    }
    ResourceManager<Animation>::unloadAll();
    // Deleted after the registry is emptied, each once.
    for (Animation* child : unnamed)
        delete child;
}

void AnimationManager::releaseChildren(Animation* parent)
{
    std::vector<Animation*> children;
    // Moved out first, so the parent's list is already empty while its children go.
    children.swap(parent->children);
    for (Animation* child : children) {
        child->bundleParent = nullptr;
        // A child registered under its name goes through the base unload, which skips this class's
        // unload and its parent bookkeeping; an unregistered child is deleted here.
        if (getIfLoaded(child->name) == child)
            ResourceManager<Animation>::unload(child->name);
        else
            delete child;
    }
}

std::string AnimationManager::animationFolder(const char* scope)
{
    // Global when the scope is the global symbol itself or any string equal to "global"; a null
    // scope means project scope. A missing base path leaves just "animations/".
    const bool global = scope && (scope == Symbols::global || std::strcmp(scope, "global") == 0);
    const char* base = global ? System::globalResourcePath() : System::projectResourcePath();
    return std::string(base ? base : "") + "animations/";
}

std::string AnimationManager::childName(const char* bundle, const Animation& child)
{
    std::string name = bundle ? bundle : "";
    if (child.nodeName) {
        name += '.';
        name += child.nodeName;
    }
    // Example: bundle "hero", node "arm", lastState "any", state "walk", type Sprite gives
    // "hero.arm.any.walk.Sprite". A null part still adds its dot and ends the name, so with no
    // state it is "hero.arm.any.".
    for (const char* part : {child.lastState, child.state, Animation::typeLabel(child.type)}) {
        name += '.';
        if (!part)
            break;
        name += part;
    }
    return name;
}

void AnimationManager::loadBundle(Animation* parent)
{
    // Example: scope "global" and bundle "hero" read animations/hero.xml under the global resource
    // path.
    const std::string path = animationFolder(parent->scope) + parent->bundle + ".xml";
    TiXmlDocument document;
    if (!XmlUtils::loadDocument(&document, path.c_str())) // logged there
        return;
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        VRN_LOG(Warning, "AnimationManager: bundle \"%s\" has no root element", path.c_str());
        return;
    }
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        // Children are built here, not through load, so a child's own bundle attribute opens no
        // further file, and their textures are checked through the parent.
        std::unique_ptr<Animation::Def> def(createDefFromXml(element));
        def->scope = parent->scope;
        auto* child = new Animation();
        child->fromDef(def.get());
        child->persistent = true;
        child->bundleParent = parent;
        child->name = FixedSymbolize(childName(parent->bundle, *child).c_str());
        parent->children.push_back(child);
        // The first animation of a name keeps it; later ones stay unnamed
        // children of their parent only.
        if (child->name && !getIfLoaded(child->name))
            registerResource(child->name, child);
    }
}

void AnimationManager::importFennickAnimation(const char* characterName, const char* folder)
{
    SpriteSheetImporter::importForCurrentLevel(characterName, folder);
}

} // namespace VRN
