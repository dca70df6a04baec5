/*
 * Checks the Layer tables against fixed rows: each sampled value's label, parallax factor, screen
 * or world kind and pass; the bounds checks past the last value; the Layer enum's round trip
 * between values and labels, including the text conversion of layer properties; and clearing and
 * restoring the shared parallax factors, which the last test puts back so the table test still
 * finds main at 0.
 */
#include "core/Layer.h"

#include "core/Symbols.h"
#include "core/properties/PropertyType.h"
#include "utils/Enum.h"
#include "utils/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

using VRN::Layer;

namespace {

TEST(LayerTest, TableOfFactorsSpacesAndPasses)
{
    // One expected row per sampled layer value; the parallax is compared with exact float
    // equality, so each expected value must match the table's float bit for bit.
    struct Row {
        uint32_t value;
        const char* label;
        float parallax;
        bool screen;
        Layer::Pass pass;
    };
    using P = Layer::Pass;
    const Row rows[] = {
        {0, "back", 0, false, P::scene},
        {1, "backParallax10", 0.999f, false, P::scene},
        {10, "backParallax01", 0.15f, false, P::scene},
        {12, "back08.Parallax", 0.4f, false, P::scene},
        {22, "back03.Parallax", 0.15f, false, P::scene},
        {23, "back03", 0, false, P::scene},
        {26, "main", 0, false, P::scene},
        {35, "frontParallax01", -0.1f, false, P::scene},
        {37, "frontParallax03", -0.5f, false, P::scene},
        {38, "front", 0, false, P::scene},
        {39, "VarnelDirectorsCam.fb0", 0, true, P::display},
        {41, "camera2.fb0", 0, true, P::display},
        {42, "VarnelDirectorsCam.fb1", 0, true, P::never},
        {47, "camera2.fb2", 0, true, P::never},
        {48, "lighting", 0, false, P::window},
        {50, "UI world 1", 0, false, P::window},
        {52, "UI", 0, true, P::window},
        {54, "UI 2", 0, true, P::window},
        {55, "UI_EDITOR_WORLD", 0, false, P::window},
        {56, "UI_EDITOR", 0, true, P::never},
        {57, "none", 0, false, P::never},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_STREQ(Layer::label(r.value), r.label);
        EXPECT_EQ(Layer::parallaxFactors[r.value], r.parallax);
        EXPECT_EQ(Layer::isScreenLayer(r.value), r.screen);
        // Every value in range is asserted to be either screen or world, never both, so the world
        // check is the negation of the screen flag.
        EXPECT_EQ(Layer::isWorldLayer(r.value), !r.screen);
        EXPECT_EQ(Layer::pass(r.value), r.pass);
    }

    // Screen layers are exactly 39-47, 52-54 and 56; 19 factors are not 0.
    std::string screen;
    int withParallax = 0;
    // Scans every value below Layer::Count rather than only the sampled rows, pinning down the
    // whole screen set and the number of non-zero factors.
    for (uint32_t v = 0; v < Layer::Count; ++v) {
        if (Layer::isScreenLayer(v))
            screen += std::to_string(v) + " ";
        withParallax += Layer::parallaxFactors[v] != 0.0f;
    }
    EXPECT_EQ(screen, "39 40 41 42 43 44 45 46 47 52 53 54 56 ");
    EXPECT_EQ(withParallax, 19);

    // Out of range: no table read.
    EXPECT_EQ(Layer::label(58), nullptr);
    // parallaxFactor is the bounds-checked reader; indexing parallaxFactors directly with 1000
    // would read past the array.
    EXPECT_EQ(Layer::parallaxFactor(1000), 0.0f);
    EXPECT_FALSE(Layer::isScreenLayer(58));
    EXPECT_FALSE(Layer::isWorldLayer(58));
    EXPECT_EQ(Layer::pass(58), Layer::Pass::never);
}

TEST(LayerTest, TheLayerEnumReadsAndWritesTheLabels)
{
    // The enum is found by its property type, the same key the text conversion below uses, and
    // must hold one value for each of the 58 layers.
    const VRN::Enum* layers = VRN::Enum::find(VRN::PropertyType::Layer);
    ASSERT_NE(layers, nullptr);
    EXPECT_STREQ(layers->name(), "Layer");
    ASSERT_EQ(layers->values().size(), 58u);
    // Each label must lead back to its own value, both through the enum and through
    // Layer::fromLabel, which also shows that no two layers share a label.
    for (uint32_t v = 0; v < Layer::Count; ++v) {
        const char* label = layers->getLabel(v);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label, Layer::label(v));
        EXPECT_EQ(layers->getValue(label), v);
        EXPECT_EQ(Layer::fromLabel(label), v);
    }
    // getValue takes an interned symbol, so the labels are passed through FindFixedSymbol rather
    // than as plain strings.
    EXPECT_EQ(layers->getValue(VRN::FindFixedSymbol("UI 1")), 53u);
    EXPECT_EQ(layers->getValue(VRN::FindFixedSymbol("UI")), 52u);
    EXPECT_EQ(layers->getValue(VRN::FindFixedSymbol("UI_EDITOR_WORLD")), 55u);
    // An unknown label falls back to none, and a null label falls back to the default given as the
    // second argument.
    EXPECT_EQ(Layer::fromLabel("no such layer"), Layer::none);
    EXPECT_EQ(Layer::fromLabel(nullptr, Layer::main), Layer::main);

    // Through the text conversion of properties of tag 48.
    uint32_t value = 0;
    VRN::StringUtils::toType(&value, VRN::PropertyType::Layer, "back08.Parallax");
    EXPECT_EQ(value, uint32_t(Layer::back08Parallax));
    std::string text;
    value = Layer::UIWorld2;
    EXPECT_TRUE(VRN::StringUtils::fromType(text, &value, VRN::PropertyType::Layer));
    EXPECT_EQ(text, "UI world 2");
}

TEST(LayerTest, ParallaxFactorsCanBeClearedAndRestored)
{
    // The factors are shared static state: clearing sets every entry to zero, while
    // setParallaxFactors writes back only the entries of its own table.
    Layer::clearParallaxFactors();
    for (float f : Layer::parallaxFactors)
        EXPECT_EQ(f, 0.0f);
    Layer::parallaxFactors[Layer::main] = 0.5f; // not in the table: left as it is
    Layer::setParallaxFactors();
    EXPECT_EQ(Layer::parallaxFactors[Layer::backParallax01], 0.15f);
    EXPECT_EQ(Layer::parallaxFactors[Layer::frontParallax03], -0.5f);
    EXPECT_EQ(Layer::parallaxFactors[Layer::main], 0.5f);
    // Puts main back to zero so that tests run after this one see main at 0, as the table test
    // expects.
    Layer::parallaxFactors[Layer::main] = 0.0f;
}

} // namespace
