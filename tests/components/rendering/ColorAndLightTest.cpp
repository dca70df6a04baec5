// The colour-and-light components against the parameters of the material
// "pp_colorandlight": what each writes at level load, on a setter call and
// on activation and deactivation, in either state; the blackbody lookup;
// and a missing material or parameter.
#include "graphics/RenderFixture.h"

#include "components/rendering/shaders/ColorTemperature.h"
#include "components/rendering/shaders/Exposure.h"
#include "components/rendering/shaders/HueShiftLigthness.h"
#include "components/rendering/shaders/Noise.h"
#include "components/rendering/shaders/TonemapFilmic.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace VRN::RenderTests {
namespace {

// These are the float parameters the test shader declares and the checks iterate over. The write
// table may name only these; the vec3 "shiftColor" is checked separately.
const char* const floatParameters[] = {
    "exposure",          "offset",        "gamma",       "filmicTMShoulderStrength", "filmicTMLinearStrength",
    "filmicTMLinearAngle", "filmicTMToeStrength", "filmicTMToeNumerator", "filmicTMToeDenominator",
    "filmicTMLinearWhitePoint", "tonemap", "applyHSL", "saturation", "ligthness", "noiseFactor", "noiseStrength"};

// A parameter that still holds this mark after a moment was not written at that moment. No
// expected value in any table equals it.
constexpr float untouched = -7.0f;

// The fixture loads the standard materials, and each test then builds the post-process material
// and puts components on fresh nodes. The helpers share the members material and made.
class ColorAndLight : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // Tests start with the standard set but without "pp_colorandlight", which only
        // loadPostProcess creates.
        loadStandardMaterials();
    }

    // The post-process shader with every parameter of the contract but the
    // ones left out, and its material.
    Material* loadPostProcess(const std::vector<std::string>& leftOut = {})
    {
        const std::string folder = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/shaders/";
        Shader::Def shaderDef;
        shaderDef.vertexPath = FixedSymbolize((folder + "tint.vsh").c_str());
        shaderDef.fragmentPath = FixedSymbolize((folder + "tint.fsh").c_str());
        // This does a linear search of leftOut. With the default empty list every parameter is
        // kept, so only a caller passing names, such as "noiseStrength", drops any.
        auto keep = [&](const char* name) {
            for (const std::string& out : leftOut)
                if (out == name)
                    return false;
            return true;
        };
        // Every name in floatParameters is declared with the type symbol "f32", and "shiftColor"
        // with "V3f". markAll and value depend on these types when they cast to
        // Shader::Parameter<float> or Shader::Parameter<glm::vec3>.
        for (const char* name : floatParameters)
            if (keep(name))
                shaderDef.parameters.emplace(FixedSymbolize(name), FixedSymbolize("f32"));
        if (keep("shiftColor"))
            shaderDef.parameters.emplace(FixedSymbolize("shiftColor"), FixedSymbolize("V3f"));
        // This is non-fatal, so a failed shader load is reported but the material is still
        // requested and returned.
        EXPECT_NE(shaders()->load(FixedSymbolize("ppShader"), &shaderDef), nullptr);
        // The material is kept in the member so that markAll, value and shiftColor read the same
        // material the components write to.
        material = loadMaterial("pp_colorandlight", "ppShader");
        return material;
    }

    // Every parameter of the material to a value no writer uses.
    void markAll()
    {
        // Only f32 and V3f parameters get the mark. The cast follows each parameter's type tag,
        // and a parameter of any other type keeps its value.
        for (auto& [name, parameter] : material->parameterValues) {
            if (parameter->type == PropertyType::f32)
                static_cast<Shader::Parameter<float>*>(parameter)->value = untouched;
            else if (parameter->type == PropertyType::V3f)
                static_cast<Shader::Parameter<glm::vec3>*>(parameter)->value = glm::vec3(untouched);
        }
    }

    float value(const char* name) const
    {
        auto it = material->parameterValues.find(FixedSymbolize(name));
        EXPECT_NE(it, material->parameterValues.end()) << name;
        // A missing parameter gives NAN after a non-fatal failure that names it. NAN compares
        // unequal to every number, so the caller's comparison fails too instead of reading through
        // end().
        return it == material->parameterValues.end() ? NAN : static_cast<Shader::Parameter<float>*>(it->second)->value;
    }
    glm::vec3 shiftColor() const
    {
        auto it = material->parameterValues.find(FixedSymbolize("shiftColor"));
        // Unlike value, this raises no expectation of its own. A missing "shiftColor" shows only
        // as NAN, which fails every EXPECT_NEAR against an expected colour.
        return it == material->parameterValues.end() ? glm::vec3(NAN)
                                                     : static_cast<Shader::Parameter<glm::vec3>*>(it->second)->value;
    }

    // The component element on a node, built and taken to stage 3.
    Component* loadComponent(const std::string& element, bool nodeActive = true)
    {
        // ++made gives each node its own name (postprocessing1, postprocessing2, and so on), so
        // nodes from earlier cases never clash. nodeActive sets the node's active attribute, not
        // the component's.
        const std::string xml = std::string("<node name=\"postprocessing") + std::to_string(++made) + "\" active=\""
            + (nodeActive ? "true" : "false") + "\">" + element + "</node>";
        Node* node = load(xml.c_str());
        if (!node)
            return nullptr;
        // At this stage the components find the material and make their load-time writes. A
        // markAll done after this call therefore sees only what a later step writes.
        node->callInit(nullptr, INIT_LEVEL_LOADED);
        // Only the node's first component is returned. The result is null when the XML did not
        // load or produced no component.
        return node->components().empty() ? nullptr : node->components().front();
    }

    // Set by loadPostProcess. It stays null in tests that never call it, and there value,
    // shiftColor and markAll must not be used.
    Material* material = nullptr;
    // Counter behind the unique node names; it only grows within a test.
    int made = 0;
};

// Row 20 (3000 K), row 40 (5000 K) of the blackbody table.
const glm::vec3 warm(1.0f, 0.4589f, 0.1483f);
// The same values appear in the published-rows test, so a change to those table rows fails both
// tests.
const glm::vec3 day(1.0f, 0.7792f, 0.618f);

// The step also decides whether the element starts active and whether the mark goes on before or
// after loading; see the loop.
enum class Step { LoadActive, LoadInactive, SetActive, SetInactive, Activate, Deactivate };

// One row of the write table. element is a printf format whose %s receives the component's active
// attribute.
struct WriteCase {
    const char* element;
    Step step;
    const char* property;                               // for the setter steps
    const char* text;                                   // its new value
    std::vector<std::pair<const char*, float>> written; // every float parameter written
    // When false, shiftColor is expected to keep the mark, and colour is not read.
    bool writesColour = false;
    glm::vec3 colour{0.0f};
};

// One table: writer x moment -> exactly the parameters stored; every other
// parameter keeps the mark it had before the moment.
TEST_F(ColorAndLight, EachWriterStoresExactlyItsParametersAtEachMoment)
{
    loadPostProcess();
    const char* temperature = "<ColorTemperature kelvin=\"3000\"%s/>";
    const char* exposure = "<Exposure exposure=\"2\" offset=\"0.1\" gamma=\"0.8\"%s/>";
    const char* filmic = "<TonemapFilmic applyFactor=\"0.5\" toeStrength=\"0.25\"%s/>";
    const char* hsl = "<HueShiftLigthness saturation=\"0.5\" ligthness=\"1.2\"%s/>";
    const char* noise = "<Noise noiseFactor=\"0.3\" noiseStrength=\"0.6\"%s/>";
    // These are the seven curve values filmic stores even while inactive, as its LoadInactive row
    // shows. The element gives only toeStrength, so the other six are the component's own values.
    const std::vector<std::pair<const char*, float>> curve = {
        {"filmicTMShoulderStrength", 0.22f}, {"filmicTMLinearStrength", 0.3f}, {"filmicTMLinearAngle", 0.1f},
        {"filmicTMToeStrength", 0.25f},      {"filmicTMToeNumerator", 0.01f},  {"filmicTMToeDenominator", 0.3f},
        {"filmicTMLinearWhitePoint", 11.2f}};
    // The list is taken by value, so curve is unchanged. with(curve, tonemap 0.5) is the
    // eight-entry list of the active load; curve alone is the seven of the inactive one.
    auto with = [](std::vector<std::pair<const char*, float>> list, std::pair<const char*, float> more) {
        list.push_back(more);
        return list;
    };

    // Load rows hold what stage three stores, Set rows what one setter call stores, and
    // Activate/Deactivate rows what a state change stores. An empty list means no float parameter
    // is written at that moment.
    const std::vector<WriteCase> cases = {
        {temperature, Step::LoadActive, nullptr, nullptr, {}, true, warm},
        {temperature, Step::LoadInactive, nullptr, nullptr, {}},
        {temperature, Step::SetActive, "kelvin", "5000", {}, true, day},
        {temperature, Step::SetInactive, "kelvin", "5000", {}},
        {temperature, Step::Activate, nullptr, nullptr, {}, true, warm},
        {temperature, Step::Deactivate, nullptr, nullptr, {}, true, glm::vec3(1.0f)},

        {exposure, Step::LoadActive, nullptr, nullptr, {{"exposure", 2.0f}, {"offset", 0.1f}, {"gamma", 0.8f}}},
        {exposure, Step::LoadInactive, nullptr, nullptr, {}},
        {exposure, Step::SetActive, "exposure", "3", {{"exposure", 3.0f}}},
        {exposure, Step::SetInactive, "exposure", "3", {}},
        {exposure, Step::Activate, nullptr, nullptr, {{"exposure", 2.0f}, {"offset", 0.1f}, {"gamma", 0.8f}}},
        {exposure, Step::Deactivate, nullptr, nullptr, {{"exposure", 1.0f}, {"offset", 0.0f}, {"gamma", 1.0f}}},

        {filmic, Step::LoadActive, nullptr, nullptr, with(curve, {"tonemap", 0.5f})},
        {filmic, Step::LoadInactive, nullptr, nullptr, curve},
        {filmic, Step::SetActive, "toeDenimonator", "0.4", {{"filmicTMToeDenominator", 0.4f}}},
        {filmic, Step::SetInactive, "toeDenimonator", "0.4", {{"filmicTMToeDenominator", 0.4f}}},
        {filmic, Step::SetActive, "applyFactor", "0.7", {{"tonemap", 0.7f}}},
        {filmic, Step::SetInactive, "applyFactor", "0.7", {}},
        {filmic, Step::Activate, nullptr, nullptr, {{"tonemap", 0.5f}}},
        {filmic, Step::Deactivate, nullptr, nullptr, {{"tonemap", 0.0f}}},

        {hsl, Step::LoadActive, nullptr, nullptr, {{"applyHSL", 1.0f}, {"saturation", 0.5f}, {"ligthness", 1.2f}}},
        {hsl, Step::LoadInactive, nullptr, nullptr, {{"applyHSL", 0.0f}, {"saturation", 0.0f}, {"ligthness", 0.0f}}},
        {hsl, Step::SetActive, "saturation", "0.7", {{"saturation", 0.7f}}},
        {hsl, Step::SetInactive, "saturation", "0.7", {{"saturation", 0.7f}}},
        {hsl, Step::Activate, nullptr, nullptr, {{"applyHSL", 1.0f}, {"saturation", 0.5f}, {"ligthness", 1.2f}}},
        {hsl, Step::Deactivate, nullptr, nullptr, {{"applyHSL", 0.0f}, {"saturation", 0.0f}, {"ligthness", 0.0f}}},

        {noise, Step::LoadActive, nullptr, nullptr, {{"noiseFactor", 0.3f}, {"noiseStrength", 0.6f}}},
        {noise, Step::LoadInactive, nullptr, nullptr, {}},
        {noise, Step::SetActive, "noiseStrength", "0.5", {{"noiseStrength", 0.5f}}},
        {noise, Step::SetInactive, "noiseStrength", "0.5", {}},
        // The strength is not brought back by an activation.
        {noise, Step::Activate, nullptr, nullptr, {{"noiseFactor", 0.3f}}},
        {noise, Step::Deactivate, nullptr, nullptr, {{"noiseFactor", 0.0f}}},
    };

    for (const WriteCase& c : cases) {
        // Deactivate needs an active component to switch off and Activate an inactive one. So the
        // active starts are the active load, the active setter and Deactivate.
        const bool startsActive = c.step == Step::LoadActive || c.step == Step::SetActive || c.step == Step::Deactivate;
        char element[256];
        // Inserts either nothing or the inactive attribute into the element's %s. The 256 bytes
        // hold the longest format plus that text.
        std::snprintf(element, sizeof element, c.element, startsActive ? "" : " active=\"false\"");
        // Each failure names the element, the step's enum number and any property=value.
        SCOPED_TRACE(std::string(element) + " step " + std::to_string(static_cast<int>(c.step))
                     + (c.property ? std::string(" ") + c.property + "=" + c.text : std::string()));
        // For load steps the mark goes on before the node is built, so the load's own writes show.
        // For the other steps it goes on after, so only the step's writes differ from the mark.
        const bool atLoad = c.step == Step::LoadActive || c.step == Step::LoadInactive;
        if (atLoad)
            markAll();
        Component* component = loadComponent(element);
        ASSERT_NE(component, nullptr);
        // Confirms the active attribute took effect before the step relies on it.
        ASSERT_EQ(component->active(), startsActive);
        if (!atLoad)
            markAll();
        switch (c.step) {
        case Step::SetActive:
        case Step::SetInactive:
            // A missing property fails the case here rather than crashing on the call below.
            ASSERT_NE(component->getProperty(c.property), nullptr);
            component->getProperty(c.property)->setString(component, c.text);
            break;
        case Step::Activate: component->setActive(true); break;
        case Step::Deactivate: component->setActive(false); break;
        default: break;
        }
        // Each float parameter must equal its listed value, or else the mark. If a name were
        // listed twice, the later entry would win.
        for (const char* name : floatParameters) {
            float expected = untouched;
            for (const auto& [written, v] : c.written)
                if (std::string(written) == name)
                    expected = v;
            EXPECT_FLOAT_EQ(value(name), expected) << name;
        }
        const glm::vec3 colour = c.writesColour ? c.colour : glm::vec3(untouched);
        // Channels are compared with the same 1.5e-4 tolerance the blackbody lookup test uses.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(shiftColor()[i], colour[i], 1.5e-4) << "shiftColor " << i;
        // Destroying the owner node takes the component with it, so it cannot write during the
        // next case's moment.
        nodes()->destroy(component->owner, false);
    }
}

// A component on an inactive node is switched off at stage 3, before the
// material is known: only its own stage-3 rule writes.
TEST_F(ColorAndLight, OnAnInactiveNodeOnlyTheRulesOfEitherStateWrite)
{
    loadPostProcess();
    markAll();
    Component* hsl = loadComponent("<HueShiftLigthness saturation=\"0.5\" ligthness=\"1.2\"/>", false);
    ASSERT_NE(hsl, nullptr);
    EXPECT_FALSE(hsl->active());
    // HueShiftLigthness stores zeros while inactive even at stage three, overwriting the mark, as
    // its LoadInactive row in the table also expects.
    EXPECT_EQ(value("applyHSL"), 0.0f);
    EXPECT_EQ(value("saturation"), 0.0f);
    EXPECT_EQ(value("ligthness"), 0.0f);
    // Exposure, by contrast, writes nothing while inactive, so "exposure" keeps the mark.
    Component* exposure = loadComponent("<Exposure exposure=\"2\"/>", false);
    ASSERT_NE(exposure, nullptr);
    EXPECT_EQ(value("exposure"), untouched);
    // Activated later, it writes its values.
    exposure->setActive(true);
    EXPECT_EQ(value("exposure"), 2.0f);
    // gamma was not given in the element, yet activation writes it, here as 1.
    EXPECT_EQ(value("gamma"), 1.0f);
}

// The blackbody lookup: clamped to the table's ends, blended between rows,
// the temperature stored as given.
TEST_F(ColorAndLight, KelvinTurnsIntoTheBlackbodyColour)
{
    loadPostProcess();
    // 500 must give the same as 1000, and 50000 the same as 40000. 6550 lies halfway between the
    // listed 6500 and 6600 rows: red (1 + 0.9917) / 2 = 0.99585, green (0.9445 + 0.9458) / 2 =
    // 0.94515, blue (0.9853 + 1) / 2 = 0.99265.
    const struct {
        float kelvin;
        glm::vec3 colour;
    } cases[] = {
        {500.0f, {1.0f, 0.0401f, 0.0f}},      {1000.0f, {1.0f, 0.0401f, 0.0f}},
        {1050.0f, {1.0f, 0.0516f, 0.0f}},     {5000.0f, {1.0f, 0.7792f, 0.618f}},
        {6500.0f, {1.0f, 0.9445f, 0.9853f}},  {6550.0f, {0.99585f, 0.94515f, 0.99265f}},
        {40000.0f, {0.3277f, 0.5022f, 1.0f}}, {50000.0f, {0.3277f, 0.5022f, 1.0f}},
    };
    // The element has no kelvin. Every temperature is then set through setKelvin while the
    // component is active, so each call also writes shiftColor.
    auto* component = static_cast<ColorTemperature*>(loadComponent("<ColorTemperature/>"));
    ASSERT_NE(component, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kelvin);
        component->setKelvin(c.kelvin);
        // The stored temperature is the one given, not clamped: 500 reads back as 500.
        EXPECT_EQ(component->kelvin(), c.kelvin);
        // One unit of the fourth decimal: the table is computed, the values
        // here are the published table's.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(component->color()[i], c.colour[i], 1.5e-4) << i;
            EXPECT_NEAR(shiftColor()[i], c.colour[i], 1.5e-4) << i;
        }
    }
    std::string text;
    // The last case set 50000, and the property's text must parse back to it, still unclamped.
    ASSERT_TRUE(component->getProperty("kelvin")->getString(component, text));
    EXPECT_EQ(std::stof(text), 50000.0f);

    // Deactivated, the colour reads white; set while inactive, it stays
    // white until the activation computes it from the stored temperature.
    component->setActive(false);
    EXPECT_EQ(component->color(), glm::vec3(1.0f));
    EXPECT_EQ(shiftColor(), glm::vec3(1.0f));
    component->setKelvin(1000.0f);
    EXPECT_EQ(component->color(), glm::vec3(1.0f));
    // Only the call's success is checked here; the text is not compared.
    ASSERT_TRUE(component->getProperty("color")->getString(component, text));
    component->setActive(true);
    // Activation recomputes from the stored 1000 K, whose green is the first row's 0.0401.
    EXPECT_NEAR(component->color().g, 0.0401f, 1.5e-4);

    // The table's rules.
    for (unsigned i = 1; i < ColorTemperature::TableRows; ++i) {
        // Starting at row 1, each row is compared with the one before: red must never rise and
        // blue never fall as the rows go on.
        EXPECT_LE(ColorTemperature::TABLE[i].r, ColorTemperature::TABLE[i - 1].r) << i;
        EXPECT_GE(ColorTemperature::TABLE[i].b, ColorTemperature::TABLE[i - 1].b) << i;
    }
}

// The rows the published blackbody table lists are its values as they
// stand; the computed rows between them keep within a unit of rounding.
TEST(ColorTemperatureTable, ListedRowsHoldThePublishedValues)
{
    const struct {
        int kelvin;
        glm::vec3 colour;
    } rows[] = {
        {1000, {1, 0.0401f, 0}},         {1500, {1, 0.1515f, 0}},         {1900, {1, 0.2272f, 0}},
        {2000, {1, 0.2484f, 0.0061f}},   {2500, {1, 0.3577f, 0.064f}},    {3000, {1, 0.4589f, 0.1483f}},
        {3500, {1, 0.5515f, 0.252f}},    {4000, {1, 0.6354f, 0.3684f}},   {4500, {1, 0.7111f, 0.4919f}},
        {5000, {1, 0.7792f, 0.618f}},    {5500, {1, 0.8403f, 0.7437f}},   {6000, {1, 0.8952f, 0.8666f}},
        {6500, {1, 0.9445f, 0.9853f}},   {6600, {0.9917f, 0.9458f, 1}},   {7000, {0.9102f, 0.9f, 1}},
        {7500, {0.8289f, 0.8527f, 1}},   {8000, {0.7644f, 0.8139f, 1}},   {8500, {0.7123f, 0.7815f, 1}},
        {9000, {0.6693f, 0.7541f, 1}},   {9500, {0.6335f, 0.7308f, 1}},   {10000, {0.6033f, 0.7106f, 1}},
        {12000, {0.5187f, 0.6519f, 1}},  {15000, {0.4493f, 0.6007f, 1}},  {20000, {0.3928f, 0.5565f, 1}},
        {25000, {0.3642f, 0.5331f, 1}},  {30000, {0.3471f, 0.5188f, 1}},  {35000, {0.3357f, 0.5091f, 1}},
        {40000, {0.3277f, 0.5022f, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kelvin);
        // Integer division; every listed kelvin is a multiple of 100. For example, 1000 reads row
        // 0, 6600 row 56, and 40000 row 390.
        const glm::vec3& table = ColorTemperature::TABLE[(row.kelvin - 1000) / 100];
        // EXPECT_FLOAT_EQ allows only four ULPs, so listed rows must match to float precision,
        // unlike the 1.5e-4 used for the lookup.
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(table[i], row.colour[i]) << i;
    }
}

// Without the material nothing is written anywhere, the plain lookup's
// stand-in included; a parameter the material lacks is skipped.
TEST_F(ColorAndLight, AMissingMaterialOrParameterIsSkippedWithALogLine)
{
    // Captures log output for the whole test. It is cleared before the second half, so that check
    // sees only the missing-parameter line.
    LogCapture log;
    // loadPostProcess has not run, so "pp_colorandlight" does not exist. The fallback material
    // must not gain parameters from any writer.
    Material* fallback = materials()->getIfLoaded(FixedSymbolize("defaultMaterial"));
    ASSERT_NE(fallback, nullptr);
    const std::size_t before = fallback->parameterValues.size();
    // Noise gets a factor so it has a value it could write.
    const char* elements[] = {"<ColorTemperature/>", "<Exposure/>", "<TonemapFilmic/>", "<HueShiftLigthness/>",
                              "<Noise noiseFactor=\"0.5\"/>"};
    for (const char* element : elements) {
        SCOPED_TRACE(element);
        Component* component = loadComponent(element);
        ASSERT_NE(component, nullptr);
        // Switching off and on again runs the deactivation and activation writers on top of the
        // stage-three one.
        component->setActive(false);
        component->setActive(true);
        EXPECT_EQ(static_cast<ColorAndLightShader*>(component)->postProcessMaterial(), nullptr);
    }
    EXPECT_EQ(fallback->parameterValues.size(), before);
    EXPECT_TRUE(log.contains("no material \"pp_colorandlight\""));

    log.clear();
    // Now the material lacks only "noiseStrength", and markAll afterwards marks all the rest.
    loadPostProcess({"noiseStrength"});
    markAll();
    // A write to a missing parameter must not create it, so the count after the load and the
    // setter must equal this.
    const std::size_t count = material->parameterValues.size();
    auto* noise = static_cast<Noise*>(loadComponent("<Noise noiseFactor=\"0.5\" noiseStrength=\"0.2\"/>"));
    ASSERT_NE(noise, nullptr);
    noise->setNoiseStrength(0.3f);
    // The component's other writes still reach the material.
    EXPECT_EQ(value("noiseFactor"), 0.5f);
    EXPECT_EQ(material->parameterValues.size(), count);
    EXPECT_TRUE(log.contains("has no parameter \"noiseStrength\""));
}

} // namespace
} // namespace VRN::RenderTests
