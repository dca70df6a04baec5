#pragma once
// Keyframe animations: a named list of keyframes of one kind with the
// settings to play them. Transformation keyframes pose a node, physics
// keyframes drive a joint motor, sprite keyframes change a sprite. The node
// animator plays one animation; a bundle parent lists child animations that
// an animation controller picks by state and node.
#include "core/Resource.h"

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_float4.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Animation : public Resource {
public:
    // Registered as the reflected enumeration "AnimationType".
    enum Type : uint32_t {
        Transformation = 0,
        Physics = 1,
        Sprite = 2,
        Any = 3,
    };

    // Frames per second of an animation that does not say otherwise.
    static constexpr float FRAMERATE = 30.0f;

    // One pose, applied at frame `index`. The three layouts share storage;
    // which one is meant is the owning animation's type.
    struct Keyframe {
        struct TransformationData {
            glm::vec2 position;
            glm::vec2 scale;
            glm::vec2 shear;
            float rotation; // radians
        };
        struct PhysicsData {
            float target;
            float lowerLimit;
            float upperLimit;
            float speed;
            float maxMotorTorque;
            uint32_t limitEnabled;
        };
        struct SpriteData {
            const char* texture; // texture name, null: leave the sprite's texture
            int16_t frame;       // -1: leave the sprite's frame
            bool visible;
            bool useBlendColor;
            uint8_t blendColor[4]; // R, G, B, A
        };

        uint32_t index = 0;
        union {
            TransformationData transformation{};
            PhysicsData physics;
            SpriteData sprite;
        };

        glm::vec2 position() const { return transformation.position; }
        void setPosition(glm::vec2 value) { transformation.position = value; }
        glm::vec2 scale() const { return transformation.scale; }
        void setScale(glm::vec2 value) { transformation.scale = value; }
        glm::vec2 shear() const { return transformation.shear; }
        void setShear(glm::vec2 value) { transformation.shear = value; }
        float rotation() const { return transformation.rotation; }
        void setRotation(float value) { transformation.rotation = value; }

        float target() const { return physics.target; }
        void setTarget(float value) { physics.target = value; }
        float lowerLimit() const { return physics.lowerLimit; }
        void setLowerLimit(float value) { physics.lowerLimit = value; }
        float upperLimit() const { return physics.upperLimit; }
        void setUpperLimit(float value) { physics.upperLimit = value; }
        float speed() const { return physics.speed; }
        void setSpeed(float value) { physics.speed = value; }
        float maxMotorTorque() const { return physics.maxMotorTorque; }
        void setMaxMotorTorque(float value) { physics.maxMotorTorque = value; }
        bool limitEnabled() const { return physics.limitEnabled != 0; }
        void setLimitEnabled(bool value) { physics.limitEnabled = value ? 1u : 0u; }

        const char* texture() const { return sprite.texture; }
        void setTexture(const char* value) { sprite.texture = value; }
        short frame() const { return sprite.frame; }
        void setFrame(short value) { sprite.frame = value; }
        bool visible() const { return sprite.visible; }
        void setVisible(bool value) { sprite.visible = value; }
        bool useBlendColor() const { return sprite.useBlendColor; }
        void setUseBlendColor(bool value) { sprite.useBlendColor = value; }
        // Each byte / 255.
        glm::vec4 blendColor() const;
        // Each channel c stored as the low 8 bits of the integer part of
        // c * 255 + 0.5 (no clamping).
        void setBlendColor(glm::vec4 value);
    };

    // What a resource element describes; the scene loader writes `scope`.
    struct Def {
        const char* scope = nullptr;
        Type type = Transformation;
        int32_t loopAt = -1;
        float frameRate = FRAMERATE;
        const char* bundle = nullptr;
        const char* state = nullptr;
        const char* lastState = nullptr;
        const char* nodeName = nullptr;
        std::vector<Keyframe> keyframes;
    };

    // The keyframe every new keyframe of a concrete type starts from, by
    // type value (0 to 2); filled by preMain.
    static Keyframe defaultKeyframe[3];
    // The starting keyframe for an animation of that type. Any reads the
    // physics attributes, so it starts from the physics default.
    static const Keyframe& defaultKeyframeFor(uint32_t type);
    // The "AnimationType" label of a type, or null.
    static const char* typeLabel(uint32_t type);

    // The "AnimationType" enumeration, the keyframe properties (class
    // "Animation::Keyframe"), then the default keyframes.
    static void preMain();

    Animation() = default;
    ~Animation() override = default;

    // Copies every field of the record, the keyframe list included.
    void fromDef(const Def* def);
    // Inserts at `position` (0 to the count) a copy of the keyframe before it
    // (of the first when position is 0, of the type's default when the list
    // is empty) with the given index. False, nothing changed, when position
    // is out of range.
    bool addKeyframeAt(unsigned position, uint32_t index);
    // False, nothing changed, when position is not below the count.
    bool removeKeyframeAt(unsigned position);
    // Whether loopAt is not beyond the last keyframe (count - 1 >= loopAt,
    // signed): playback loops only then.
    bool validateLoopSettings() const;

    const char* scope = nullptr;
    Type type = Transformation;
    // Position in `keyframes` that playback jumps back to; -1 plays once.
    int32_t loopAt = -1;
    float frameRate = FRAMERATE;
    std::vector<Keyframe> keyframes;
    // State the state machine must come from for a bundle child ("any").
    const char* lastState = nullptr;
    const char* state = nullptr;
    // Path of the animated node, relative to the animation controller's.
    const char* nodeName = nullptr;
    // Bundle file of child animations.
    const char* bundle = nullptr;
    // The bundle's children in file order; the animation manager owns them.
    std::vector<Animation*> children;
    // The bundle parent that lists this animation, kept by the animation
    // manager so that neither can outlive the other in the other's books.
    Animation* bundleParent = nullptr;
};

} // namespace VRN
