/*
 * Answers questions about the 58 draw layers from one constant table giving each layer's data
 * label, parallax factor, screen-space flag and camera pass. Lookups by value check the range
 * before indexing, and fromLabel searches the table by text. The parallax factors are the only
 * mutable part. They live in a separate array that starts all zero. preMain registers the layer
 * enum and fills that array, and clearParallaxFactors and setParallaxFactors switch the factors
 * off and back on.
 */
#include "core/Layer.h"

#include "core/Initializer.h"
#include "core/properties/PropertyType.h"
#include "utils/Enum.h"

#include <cstring>

namespace VRN {

namespace {

// One row per layer, in value order. Parallax 0 means the layer gets no parallax, and screen marks
// layers drawn without the view transform.
struct LayerInfo {
    const char* label;
    float parallax;
    bool screen;
    Layer::Pass pass;
};

using P = Layer::Pass;

// Value order. Layers 39-47 carry the names of the cameras' post-process
// framebuffers: the render manager puts each framebuffer texture on the
// scene node of the same name, which lies on the layer of that name.
constexpr LayerInfo table[Layer::Count] = {
    {"back", 0.0f, false, P::scene},
    {"backParallax10", 0.999f, false, P::scene},
    {"backParallax09", 0.95f, false, P::scene},
    {"backParallax08", 0.85f, false, P::scene},
    {"backParallax07", 0.75f, false, P::scene},
    {"backParallax06", 0.65f, false, P::scene},
    {"backParallax05", 0.55f, false, P::scene},
    {"backParallax04", 0.45f, false, P::scene},
    {"backParallax03", 0.35f, false, P::scene},
    {"backParallax02", 0.25f, false, P::scene},
    {"backParallax01", 0.15f, false, P::scene},
    {"back09", 0.0f, false, P::scene},
    {"back08.Parallax", 0.4f, false, P::scene},
    {"back08", 0.0f, false, P::scene},
    {"back07.Parallax", 0.35f, false, P::scene},
    {"back07", 0.0f, false, P::scene},
    {"back06.Parallax", 0.3f, false, P::scene},
    {"back06", 0.0f, false, P::scene},
    {"back05.Parallax", 0.25f, false, P::scene},
    {"back05", 0.0f, false, P::scene},
    {"back04.Parallax", 0.2f, false, P::scene},
    {"back04", 0.0f, false, P::scene},
    {"back03.Parallax", 0.15f, false, P::scene},
    {"back03", 0.0f, false, P::scene},
    {"back02", 0.0f, false, P::scene},
    {"back01", 0.0f, false, P::scene},
    {"main", 0.0f, false, P::scene},
    {"triggers", 0.0f, false, P::scene},
    {"particles", 0.0f, false, P::scene},
    {"front01", 0.0f, false, P::scene},
    {"front02", 0.0f, false, P::scene},
    {"front03", 0.0f, false, P::scene},
    {"front04", 0.0f, false, P::scene},
    {"front05", 0.0f, false, P::scene},
    {"front06", 0.0f, false, P::scene},
    {"frontParallax01", -0.1f, false, P::scene},
    {"frontParallax02", -0.3f, false, P::scene},
    {"frontParallax03", -0.5f, false, P::scene},
    {"front", 0.0f, false, P::scene},
    {"VarnelDirectorsCam.fb0", 0.0f, true, P::display},
    {"camera1.fb0", 0.0f, true, P::display},
    {"camera2.fb0", 0.0f, true, P::display},
    {"VarnelDirectorsCam.fb1", 0.0f, true, P::never},
    {"camera1.fb1", 0.0f, true, P::never},
    {"camera2.fb1", 0.0f, true, P::never},
    {"VarnelDirectorsCam.fb2", 0.0f, true, P::never},
    {"camera1.fb2", 0.0f, true, P::never},
    {"camera2.fb2", 0.0f, true, P::never},
    {"lighting", 0.0f, false, P::window},
    {"UI world", 0.0f, false, P::window},
    {"UI world 1", 0.0f, false, P::window},
    {"UI world 2", 0.0f, false, P::window},
    {"UI", 0.0f, true, P::window},
    {"UI 1", 0.0f, true, P::window},
    {"UI 2", 0.0f, true, P::window},
    {"UI_EDITOR_WORLD", 0.0f, false, P::window},
    {"UI_EDITOR", 0.0f, true, P::never},
    {"none", 0.0f, false, P::never},
};

} // namespace

// Stays zero until preMain or setParallaxFactors runs, so before start-up every layer reads as
// having no parallax.
float Layer::parallaxFactors[Layer::Count] = {};

float Layer::parallaxFactor(uint32_t layer)
{
    return layer < Count ? parallaxFactors[layer] : 0.0f;
}

bool Layer::isScreenLayer(uint32_t layer)
{
    // True for the post-process framebuffer layers and for "UI", "UI 1", "UI 2" and "UI_EDITOR".
    // Any value at or past Count reads false.
    return layer < Count && table[layer].screen;
}

Layer::Pass Layer::pass(uint32_t layer)
{
    return layer < Count ? table[layer].pass : Pass::never;
}

const char* Layer::label(uint32_t layer)
{
    return layer < Count ? table[layer].label : nullptr;
}

Layer::Value Layer::fromLabel(const char* text, Value fallback)
{
    if (!text)
        return fallback;
    // Linear strcmp over every label, where the first match wins. Identifier spellings such as
    // "back08Parallax" do not equal the label "back08.Parallax", so they give the fallback.
    for (uint32_t i = 0; i < Count; ++i)
        if (std::strcmp(table[i].label, text) == 0)
            return static_cast<Value>(i);
    return fallback;
}

void Layer::preMain()
{
    // Each enum value pairs a layer's number with its data label, so names in data resolve to the
    // same numbers as Value.
    EnumVal values[Count];
    for (uint32_t i = 0; i < Count; ++i)
        values[i] = {i, table[i].label};
    new Enum("Layer", PropertyType::Layer, Count, values);
    setParallaxFactors();
}

void Layer::setParallaxFactors()
{
    // Only non-zero table entries are written. Slots whose table factor is 0 keep whatever they
    // hold, which after clearParallaxFactors is 0.
    for (uint32_t i = 0; i < Count; ++i)
        if (table[i].parallax != 0.0f)
            parallaxFactors[i] = table[i].parallax;
}

void Layer::clearParallaxFactors()
{
    for (float& factor : parallaxFactors)
        factor = 0.0f;
}

} // namespace VRN
