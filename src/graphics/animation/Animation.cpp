/*
 * Builds the default keyframe of each concrete type, converts sprite blend colours between bytes
 * and 0-to-1 floats, registers the reflected AnimationType enumeration and keyframe properties,
 * and edits an animation's keyframe list. The default table is filled by static initialisation and
 * again at the end of preMain. typeLabel finds nothing until preMain has created the enumeration.
 * A keyframe added to an empty list, or read from a file by the animation manager, starts from
 * defaultKeyframeFor.
 */
#include "graphics/animation/Animation.h"

#include "core/Initializer.h"
#include "core/properties/Property.h"
#include "utils/Enum.h"

#include <cmath>

namespace VRN {

namespace {

// Writes only the union member the type uses; any value other than Physics or Sprite gets the
// transformation layout: no offset, unit scale, no shear, no rotation.
Animation::Keyframe makeDefaultKeyframe(uint32_t type)
{
    Animation::Keyframe keyframe;
    switch (type) {
    case Animation::Physics:
        // Target, both limits and speed 0, maximum motor torque 200, limit switched off.
        keyframe.physics = {0.0f, 0.0f, 0.0f, 0.0f, 200.0f, 0u};
        break;
    case Animation::Sprite:
        // No texture and frame -1 leave the sprite's own; visible; blend colour opaque white but
        // not used.
        keyframe.sprite = {nullptr, -1, true, false, {255, 255, 255, 255}};
        break;
    default:
        keyframe.transformation = {glm::vec2(0.0f), glm::vec2(1.0f), glm::vec2(0.0f), 0.0f};
        break;
    }
    return keyframe;
}

// Low 8 bits of the integer part, for any finite value (a plain cast to an
// integer is undefined beyond its range).
uint8_t lowByte(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Examples: 300.7 truncates to 300, giving 44; -1.2 truncates to -1, and -1 + 256 gives 255;
    // NaN and infinities give 0.
    double whole = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    if (whole < 0.0)
        whole += 256.0;
    return static_cast<uint8_t>(whole);
}

} // namespace

Animation::Keyframe Animation::defaultKeyframe[3] = {
    makeDefaultKeyframe(Animation::Transformation),
    makeDefaultKeyframe(Animation::Physics),
    makeDefaultKeyframe(Animation::Sprite),
};

glm::vec4 Animation::Keyframe::blendColor() const
{
    return glm::vec4(sprite.blendColor[0], sprite.blendColor[1], sprite.blendColor[2], sprite.blendColor[3]) /
           255.0f;
}

void Animation::Keyframe::setBlendColor(glm::vec4 value)
{
    for (int i = 0; i < 4; ++i)
        sprite.blendColor[i] = lowByte(value[i] * 255.0f + 0.5f);
}

const Animation::Keyframe& Animation::defaultKeyframeFor(uint32_t type)
{
    // Example: type 7 is out of range and falls back to Transformation (0).
    return defaultKeyframe[type == Any ? Physics : (type < 3 ? type : Transformation)];
}

const char* Animation::typeLabel(uint32_t type)
{
    const Enum* labels = Enum::find(PropertyType::AnimationType);
    // Null while the enumeration has not been created yet.
    return labels ? labels->getLabel(type) : nullptr;
}

void Animation::preMain()
{
    // Labels first: animation definitions are read by label.
    new Enum("AnimationType", PropertyType::AnimationType,
             {{Transformation, "Transformation"}, {Physics, "Physics"}, {Sprite, "Sprite"}, {Any, "Any"}});

    // The registered defaults are what isDefault compares with, not what a
    // new keyframe holds (that is defaultKeyframe).
    using K = Keyframe;
    PropertyTable<K>("Animation::Keyframe")
        .readWrite<&K::lowerLimit, &K::setLowerLimit>(PropertyType::f32, "lowerLimit", 0.0f, "")
        .readWrite<&K::upperLimit, &K::setUpperLimit>(PropertyType::f32, "upperLimit", 0.0f, "")
        .readWrite<&K::limitEnabled, &K::setLimitEnabled>(PropertyType::boolType, "limitEnabled", true, "")
        .readWrite<&K::maxMotorTorque, &K::setMaxMotorTorque>(PropertyType::f32, "maxMotorTorque", 15.0f, "")
        .readWrite<&K::speed, &K::setSpeed>(PropertyType::f32, "speed", 15.0f, "")
        .readWrite<&K::target, &K::setTarget>(PropertyType::f32, "target", 15.0f, "")
        .readWrite<&K::texture, &K::setTexture>(PropertyType::symbol, "texture", nullptr, "")
        .readWrite<&K::frame, &K::setFrame>(PropertyType::i16, "frame", static_cast<short>(0), "")
        .readWrite<&K::useBlendColor, &K::setUseBlendColor>(PropertyType::boolType, "useBlendColor", false, "")
        .readWrite<&K::blendColor, &K::setBlendColor>(PropertyType::color4f, "blendColor", glm::vec4(1.0f), "")
        .readWrite<&K::position, &K::setPosition>(PropertyType::V2f, "position", glm::vec2(0.0f), "")
        .readWrite<&K::scale, &K::setScale>(PropertyType::V2f, "scale", glm::vec2(0.0f), "")
        .readWrite<&K::shear, &K::setShear>(PropertyType::V2f, "shear", glm::vec2(0.0f), "")
        .readWrite<&K::rotation, &K::setRotation>(PropertyType::f32, "rotation", 0.0f, "");

    // Overwrites whatever was stored in the table since static initialisation with fresh defaults.
    for (uint32_t type = 0; type < 3; ++type)
        defaultKeyframe[type] = makeDefaultKeyframe(type);
}

void Animation::fromDef(const Def* def)
{
    // A null record leaves the animation unchanged; name, children and bundleParent are not set
    // here.
    if (!def)
        return;
    scope = def->scope;
    type = def->type;
    loopAt = def->loopAt;
    frameRate = def->frameRate;
    keyframes = def->keyframes;
    bundle = def->bundle;
    state = def->state;
    lastState = def->lastState;
    nodeName = def->nodeName;
}

bool Animation::addKeyframeAt(unsigned position, uint32_t index)
{
    if (position > keyframes.size())
        return false;
    // Example with three keyframes: position 0 copies the first and inserts before it, position 3
    // copies the last and appends, position 4 is refused.
    Keyframe keyframe = keyframes.empty() ? defaultKeyframeFor(type) : keyframes[position == 0 ? 0 : position - 1];
    keyframe.index = index;
    keyframes.insert(keyframes.begin() + position, keyframe);
    return true;
}

bool Animation::removeKeyframeAt(unsigned position)
{
    if (position >= keyframes.size())
        return false;
    keyframes.erase(keyframes.begin() + position);
    return true;
}

bool Animation::validateLoopSettings() const
{
    // Signed so an empty list gives -1 instead of wrapping: loopAt -1 always passes, and with
    // three keyframes 2 passes and 3 fails.
    return static_cast<int64_t>(keyframes.size()) - 1 >= static_cast<int64_t>(loopAt);
}

} // namespace VRN
