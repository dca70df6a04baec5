// Animations and keyframes: the kinds and their default keyframes, the
// reflected keyframe properties, the blend colour's byte form and keyframe
// editing.
#include "graphics/animation/Animation.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "utils/Enum.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace VRN;

namespace {

TEST(AnimationTest, TypeLabelsAreRegistered)
{
    // The animation kinds are registered as an enum looked up by property type.
    const Enum* types = Enum::find(PropertyType::AnimationType);
    ASSERT_NE(types, nullptr);
    EXPECT_STREQ(types->name(), "AnimationType");
    const char* labels[] = {"Transformation", "Physics", "Sprite", "Any"};
    ASSERT_EQ(types->values().size(), 4u);
    // Labels follow the numeric order of the kinds, and getValue maps each label symbol back to
    // its number.
    for (uint32_t value = 0; value < 4; ++value) {
        EXPECT_STREQ(Animation::typeLabel(value), labels[value]);
        EXPECT_EQ(types->getValue(FixedSymbolize(labels[value])), value);
    }
    // A value past the last kind has no label.
    EXPECT_EQ(Animation::typeLabel(4), nullptr);
}

TEST(AnimationTest, DefaultKeyframesPerKind)
{
    // Each kind has its own default keyframe, returned by reference.
    const Animation::Keyframe& t = Animation::defaultKeyframeFor(Animation::Transformation);
    EXPECT_EQ(t.index, 0u);
    EXPECT_EQ(t.position(), glm::vec2(0, 0));
    EXPECT_EQ(t.scale(), glm::vec2(1, 1));
    EXPECT_EQ(t.shear(), glm::vec2(0, 0));
    EXPECT_EQ(t.rotation(), 0.0f);

    const Animation::Keyframe& p = Animation::defaultKeyframeFor(Animation::Physics);
    EXPECT_EQ(p.target(), 0.0f);
    EXPECT_EQ(p.lowerLimit(), 0.0f);
    EXPECT_EQ(p.upperLimit(), 0.0f);
    EXPECT_EQ(p.speed(), 0.0f);
    // Physics keyframes start with a motor torque of 200, not 0.
    EXPECT_EQ(p.maxMotorTorque(), 200.0f);
    EXPECT_FALSE(p.limitEnabled());

    const Animation::Keyframe& s = Animation::defaultKeyframeFor(Animation::Sprite);
    EXPECT_EQ(s.texture(), nullptr);
    EXPECT_EQ(s.frame(), -1);
    EXPECT_TRUE(s.visible());
    EXPECT_FALSE(s.useBlendColor());
    EXPECT_EQ(s.blendColor(), glm::vec4(1.0f));

    // Any reads the physics attributes, so it starts from their defaults.
    EXPECT_EQ(Animation::defaultKeyframeFor(Animation::Any).maxMotorTorque(), 200.0f);
}

TEST(AnimationTest, BlendColourIsStoredAsBytes)
{
    // Each case pairs the colour written with the four bytes expected.
    struct Case {
        glm::vec4 written;
        uint8_t bytes[4];
    };
    // The bytes match value * 255 + 0.5 truncated toward zero and cut to 8 bits: 0.002 gives 1.01,
    // so 1; -1 gives -254.5, truncated to -254, whose low 8 bits are 2.
    const Case cases[] = {
        {{1, 0.5f, 0, 1}, {255, 128, 0, 255}},
        {{0.2f, 0.002f, 0.998f, 0}, {51, 1, 254, 0}},
        // No clamping: the low 8 bits of the rounded value.
        {{2.0f, -0.5f, 1.5f, -1.0f}, {254, 129, 127, 2}},
    };
    for (const Case& c : cases) {
        Animation::Keyframe keyframe = Animation::defaultKeyframeFor(Animation::Sprite);
        keyframe.setBlendColor(c.written);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(keyframe.sprite.blendColor[i], c.bytes[i]) << "channel " << i << " of " << c.written[i];
    }
    // Reading back divides each byte by 255, so a written 0.5 returns 128 / 255 ≈ 0.50196.
    Animation::Keyframe keyframe;
    keyframe.setBlendColor({1, 0.5f, 0, 1});
    EXPECT_NEAR(keyframe.blendColor().g, 0.50196f, 1e-5f);
}

TEST(AnimationTest, KeyframePropertiesInTheirOrder)
{
    std::vector<PropertyBase*> properties;
    // Keyframe properties are registered under the class name "Animation::Keyframe".
    const char* className = FindFixedSymbol("Animation::Keyframe");
    ASSERT_NE(className, nullptr);
    Singleton<PropertyManager>::instance()->getClassProperties(&properties, className);
    // Registration order groups the fields: physics first, then sprite, then transformation.
    const std::vector<std::string> expected = {"lowerLimit",    "upperLimit", "limitEnabled", "maxMotorTorque",
                                               "speed",         "target",     "texture",      "frame",
                                               "useBlendColor", "blendColor", "position",     "scale",
                                               "shear",         "rotation"};
    std::vector<std::string> names;
    for (const PropertyBase* property : properties)
        names.push_back(property->name());
    EXPECT_EQ(names, expected);

    auto property = [](const char* name) {
        return Singleton<PropertyManager>::instance()->get("Animation::Keyframe", name);
    };
    // The registered defaults are not a new keyframe's values.
    Animation::Keyframe physics = Animation::defaultKeyframeFor(Animation::Physics);
    // Both maxMotorTorque and limitEnabled differ from their registered defaults, even though the
    // keyframe holds its kind's own defaults.
    EXPECT_FALSE(property("maxMotorTorque")->isDefault(&physics));
    EXPECT_FALSE(property("limitEnabled")->isDefault(&physics));
    EXPECT_TRUE(property("lowerLimit")->isDefault(&physics));
    Animation::Keyframe transformation = Animation::defaultKeyframeFor(Animation::Transformation);
    EXPECT_FALSE(property("scale")->isDefault(&transformation));
    Animation::Keyframe sprite = Animation::defaultKeyframeFor(Animation::Sprite);
    EXPECT_FALSE(property("frame")->isDefault(&sprite));
    EXPECT_TRUE(property("blendColor")->isDefault(&sprite));

    // Text goes through the setters.
    property("target")->setString(&physics, "1.25");
    EXPECT_EQ(physics.target(), 1.25f);
    property("blendColor")->setString(&sprite, "1 0.5 0 1");
    EXPECT_EQ(sprite.sprite.blendColor[1], 128);
    property("texture")->setString(&sprite, "bird");
    EXPECT_STREQ(sprite.texture(), "bird");
}

TEST(AnimationTest, FromDefCopiesEveryField)
{
    Animation::Def def;
    def.scope = FixedSymbolize("project");
    def.type = Animation::Sprite;
    def.loopAt = 2;
    def.frameRate = 12.0f;
    def.bundle = FixedSymbolize("b");
    def.state = FixedSymbolize("fly");
    def.lastState = FixedSymbolize("walk");
    def.nodeName = FixedSymbolize("body.wing");
    def.keyframes.assign(3, Animation::defaultKeyframeFor(Animation::Sprite));
    def.keyframes[1].setFrame(4);

    Animation animation;
    // fromDef copies every field, keyframes included, but the Def carries no children.
    animation.fromDef(&def);
    EXPECT_EQ(animation.scope, def.scope);
    EXPECT_EQ(animation.type, Animation::Sprite);
    EXPECT_EQ(animation.loopAt, 2);
    EXPECT_EQ(animation.frameRate, 12.0f);
    EXPECT_EQ(animation.bundle, def.bundle);
    EXPECT_EQ(animation.state, def.state);
    EXPECT_EQ(animation.lastState, def.lastState);
    EXPECT_EQ(animation.nodeName, def.nodeName);
    ASSERT_EQ(animation.keyframes.size(), 3u);
    EXPECT_EQ(animation.keyframes[1].frame(), 4);
    EXPECT_TRUE(animation.children.empty());
}

TEST(AnimationTest, AddAndRemoveKeyframes)
{
    Animation physics;
    physics.type = Animation::Physics;
    // Position 0 in an empty list: the new keyframe starts from the default for the animation's
    // type and takes index 5.
    ASSERT_TRUE(physics.addKeyframeAt(0, 5));
    ASSERT_EQ(physics.keyframes.size(), 1u);
    EXPECT_EQ(physics.keyframes[0].index, 5u);
    EXPECT_EQ(physics.keyframes[0].maxMotorTorque(), 200.0f) << "an empty list starts from the type's default";
    EXPECT_EQ(physics.keyframes[0].speed(), 0.0f);
    EXPECT_FALSE(physics.keyframes[0].limitEnabled());

    physics.keyframes[0].setTarget(1.0f);
    // A position equal to the count is allowed and appends.
    ASSERT_TRUE(physics.addKeyframeAt(1, 10)); // copies the keyframe before it
    physics.keyframes[1].setTarget(2.0f);
    // These insertions give indices 0, 5, 7 and 10. The one at position 0 copies the first
    // keyframe (target 1.0); the one at position 2 copies position 1, also 1.0.
    ASSERT_TRUE(physics.addKeyframeAt(0, 0)); // copies the first one
    ASSERT_TRUE(physics.addKeyframeAt(2, 7)); // copies position 1
    std::vector<std::pair<uint32_t, float>> got;
    for (const auto& keyframe : physics.keyframes)
        got.emplace_back(keyframe.index, keyframe.target());
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, float>>{{0, 1.0f}, {5, 1.0f}, {7, 1.0f}, {10, 2.0f}}));

    // Any position greater than the count is refused and the list stays unchanged.
    EXPECT_FALSE(physics.addKeyframeAt(5, 99)) << "beyond the count";
    ASSERT_EQ(physics.keyframes.size(), 4u);
    ASSERT_TRUE(physics.removeKeyframeAt(1));
    EXPECT_EQ(physics.keyframes[1].index, 7u) << "later keyframes move down";
    // Position 3 is past the last of the three remaining keyframes.
    EXPECT_FALSE(physics.removeKeyframeAt(3));
    EXPECT_EQ(physics.keyframes.size(), 3u);
}

TEST(AnimationTest, LoopSettings)
{
    struct Case {
        int32_t loopAt;
        std::size_t count;
        bool valid;
    };
    // Any negative loopAt is valid, even with no keyframes. Otherwise loopAt must name an existing
    // keyframe, so 0 with none and 3 with three are invalid.
    const Case cases[] = {
        {-1, 0, true}, {-1, 3, true}, {0, 0, false}, {0, 1, true}, {2, 3, true}, {3, 3, false}, {-5, 0, true},
    };
    for (const Case& c : cases) {
        Animation animation;
        animation.loopAt = c.loopAt;
        animation.keyframes.resize(c.count);
        EXPECT_EQ(animation.validateLoopSettings(), c.valid)
            << "loopAt " << c.loopAt << ", " << c.count << " keyframes";
    }
}

} // namespace
