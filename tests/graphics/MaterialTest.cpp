// Materials and the material manager, with the GL layer recording (no
// window needed). Each test builds its own material manager, so slot numbers
// start from a fresh pool; shaders come from the shared shader manager.
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"

#include "Varnel.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "graphics/RenderMask.h"
#include "graphics/ShaderManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/OpenGL/RenderTarget.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

const std::string shaderFolder = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/shaders/";

// Returns the fixed symbol for the text. Lookups below use it as the key into parameter and
// resource maps.
const char* sym(const char* text) { return FixedSymbolize(text); }

glm::vec4 vec4Value(const Material* material, const char* name)
{
    // at() throws when the material has no such value, so a missing parameter fails the test
    // instead of reading past the map. The cast assumes the value was declared as a vec4.
    return static_cast<Shader::Parameter<glm::vec4>*>(material->parameterValues.at(sym(name)))->value;
}

class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shader manager is a shared singleton, so shaders from earlier tests are dropped
        // before this test's three are loaded.
        shaders->unloadAll();
        // The recorder hands out these fake uniform locations by name. Recorded calls can then be
        // matched to u_tint (3), u_gain (4) and time (5) by their first argument.
        gl.locations = {{"u_tint", 3}, {"u_gain", 4}, {"time", 5}};
        // A shader declaring no parameters is loaded as defaultShader, which a material with an
        // unknown shader name falls back to.
        loadShader("defaultShader", "");
        loadShader("tint", "u_tint='V4f' u_gain='f32' time='f32'");
        // other declares u_tint as color4f rather than V4f, so switching a material to it replaces
        // that value's type.
        loadShader("other", "u_gain='f32' u_tint='color4f'");
    }
    void TearDown() override
    {
        // Materials go first, while the shaders their shader pointers name are still loaded.
        materials.unloadAll();
        shaders->unloadAll();
    }

    void loadShader(const char* name, const std::string& parameters)
    {
        const std::string xml = "<shader vertexProgram='tint.vsh' fragmentProgram='tint.fsh' " + parameters + "/>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        std::unique_ptr<Shader::Def> record(shaders->createDefFromXml(document.RootElement(), shaderFolder.c_str()));
        // An ASSERT inside a void helper only returns from the helper; the calling test carries
        // on.
        ASSERT_NE(shaders->load(sym(name), record.get()), nullptr) << name;
    }

    std::unique_ptr<Material::Def> def(const std::string& attributes)
    {
        const std::string xml = "<material " + attributes + "/>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        // Checks that the attribute text parsed; RootElement is null when it did not.
        EXPECT_NE(document.RootElement(), nullptr) << xml;
        return std::unique_ptr<Material::Def>(materials.createDefFromXml(document.RootElement()));
    }

    Material* load(const char* name, const std::string& attributes)
    {
        // The parsed record lives only until load returns.
        return materials.load(sym(name), def(attributes).get());
    }

    GLRecorder gl;
    ShaderManager* shaders = Singleton<ShaderManager>::instance();
    MaterialManager materials;
};

TEST_F(MaterialTest, AnElementWithOnlyAShaderGetsTheDefaults)
{
    Material* material = load("plain", "name='plain' shader='tint'");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader, shaders->getIfLoaded(sym("tint")));
    EXPECT_STREQ(material->shaderName(), "tint");
    EXPECT_TRUE(material->enableBlending);
    EXPECT_EQ(material->srcBlendFactor, 770u);
    EXPECT_EQ(material->dstBlendFactor, 771u);
    EXPECT_EQ(material->textureScale, glm::vec2(1, 1));
    EXPECT_EQ(material->wrapMode, 10496u);
    EXPECT_EQ(material->pointSize, 1.0f);
    EXPECT_EQ(material->lineWidth, 1.0f);
    EXPECT_FALSE(material->rtt);
    EXPECT_FALSE(material->persistent);

    Material* unknownShader = load("lost", "shader='noSuchShader'");
    // With the requested shader missing, the material takes defaultShader, which declares nothing,
    // so it holds no parameter values.
    EXPECT_EQ(unknownShader->shader, shaders->getIfLoaded(sym("defaultShader")));
    EXPECT_TRUE(unknownShader->parameterValues.empty());
}

TEST_F(MaterialTest, ReadsBlendingWrapAndSizesFromLabels)
{
    const struct {
        const char* attributes;
        uint32_t src, dst, wrap;
        const char* logLine; // empty: nothing logged
    } cases[] = {
        {"srcBlendFactor='one' dstBlendFactor='one'", 1, 1, 10496, ""},
        {"srcBlendFactor='dst color' dstBlendFactor='zero' wrapMode='repeat'", 774, 0, 10497, ""},
        {"wrapMode='clampToEdge'", 770, 771, 33071, ""},
        {"srcBlendFactor='additive'", 0, 771, 10496, "Material: unknown srcBlendFactor \"additive\"; \"zero\" is used"},
        {"wrapMode='mirror'", 770, 771, 10496, "Material: unknown wrapMode \"mirror\"; \"clamp\" is used"},
        {"wrapMode='Repeat'", 770, 771, 10496, "Material: unknown wrapMode \"Repeat\""},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto record = def(std::string("shader='tint' ") + c.attributes);
        EXPECT_EQ(record->srcBlendFactor, c.src) << c.attributes;
        EXPECT_EQ(record->dstBlendFactor, c.dst) << c.attributes;
        EXPECT_EQ(record->wrapMode, c.wrap) << c.attributes;
        if (*c.logLine)
            EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        else
            EXPECT_EQ(log.text(), "") << c.attributes;
    }

    auto sizes = def("textureScale='2 0.5' enableBlending='false' pointSize='3' lineWidth='2.5' rtt='true' "
                     "filename='x'");
    EXPECT_EQ(sizes->textureScale, glm::vec2(2, 0.5f));
    EXPECT_FALSE(sizes->enableBlending);
    EXPECT_EQ(sizes->pointSize, 3.0f);
    EXPECT_EQ(sizes->lineWidth, 2.5f);
    EXPECT_FALSE(sizes->rtt) << "rtt is never read from data";
    EXPECT_EQ(sizes->parameterValues.size(), 2u) << "rtt and filename are carried as parameter texts";
    // The record's shader stays null; it is resolved only when a material is loaded from the
    // record.
    EXPECT_EQ(sizes->shader, nullptr);
}

TEST_F(MaterialTest, AParameterAttributeSetsOnlyADeclaredParameter)
{
    // u_unknown is dropped because tint declares no such parameter.
    Material* red = load("red", "shader='tint' u_tint='1 0 0 1' u_unknown='5'");
    Material* plain = load("plain", "shader='tint'");
    // defaultShader declares no u_tint, so the attribute has nowhere to go.
    Material* other = load("otherRed", "shader='defaultShader' u_tint='1 0 0 1'");

    EXPECT_EQ(vec4Value(red, "u_tint"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(red->parameterValues.count(sym("u_unknown")), 0u);
    EXPECT_EQ(vec4Value(plain, "u_tint"), glm::vec4(1, 1, 1, 1)) << "each material holds its own values";
    EXPECT_TRUE(other->parameterValues.empty()) << "the default shader declares no u_tint";

    // The shader's own parameter is untouched by the materials.
    const Shader* tint = shaders->getIfLoaded(sym("tint"));
    // Setting u_tint on red left the shader's declared value at (1, 1, 1, 1), so materials hold
    // separate parameter objects.
    EXPECT_EQ(static_cast<Shader::Parameter<glm::vec4>*>(tint->parameters.at(sym("u_tint")))->value, glm::vec4(1));
}

TEST_F(MaterialTest, ACloneStartsFromTheShadersValuesAndCopiesTheState)
{
    // Every field differs from its default and from its neighbours, so a copy
    // that mixes two fields up shows.
    Material* source = load("source", "shader='tint' u_tint='1 0 0 1' srcBlendFactor='one' "
                                      "dstBlendFactor='dst color' textureScale='2 3' wrapMode='repeat' pointSize='4' "
                                      "lineWidth='5'");
    source->rtt = true;
    source->enableBlending = false;
    source->persistent = true;

    // The clone gets a new slot and fresh parameter values from the shader's declarations. It
    // copies the render state but not persistent.
    Material* copy = materials.clone("source", "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, sym("copy"));
    EXPECT_EQ(materials.getIfLoaded(sym("copy")), copy);
    EXPECT_NE(copy->slot(), source->slot());
    EXPECT_EQ(vec4Value(copy, "u_tint"), glm::vec4(1)) << "the shader's declared value, not the source's";
    // Different pointers: the copy's values are new objects, not shared with the source.
    EXPECT_NE(copy->parameterValues.at(sym("u_tint")), source->parameterValues.at(sym("u_tint")));
    EXPECT_EQ(copy->shader, source->shader);
    EXPECT_FALSE(copy->enableBlending);
    EXPECT_EQ(copy->srcBlendFactor, 1u);
    EXPECT_EQ(copy->dstBlendFactor, 774u);
    EXPECT_EQ(copy->textureScale, glm::vec2(2, 3));
    EXPECT_EQ(copy->wrapMode, 10497u);
    EXPECT_EQ(copy->pointSize, 4.0f);
    EXPECT_EQ(copy->lineWidth, 5.0f);
    EXPECT_TRUE(copy->rtt);
    EXPECT_FALSE(copy->persistent);
    // The game time and the blend colour go to the copy's own values.
    ASSERT_NE(copy->timeValue, nullptr);
    EXPECT_EQ(copy->timeValue, copy->parameterValues.at(sym("time")));
    // The blend colour value stays null with this shader.
    EXPECT_EQ(copy->blendColorValue, nullptr);
    EXPECT_EQ(copy->parameterValues.size(), source->parameterValues.size());

    LogCapture log;
    // The refused clone leaves the existing "copy" in place.
    EXPECT_EQ(materials.clone("source", "copy"), nullptr);
    EXPECT_TRUE(log.contains("cannot clone \"source\" as \"copy\": that name is taken")) << log.text();
    EXPECT_EQ(materials.getIfLoaded(sym("copy")), copy);
    EXPECT_EQ(materials.clone("nowhere", "copy2"), nullptr);
    EXPECT_TRUE(log.contains("cannot clone \"nowhere\": it is not loaded")) << log.text();
    // Two: source and copy. Neither refusal added an entry.
    EXPECT_EQ(materials.liveCount(), 2u);
}

// Renderers clone by the base material's symbol and a name put together in
// a buffer: that path gives what the clone by texts gives, and its refusals
// intern no name.
TEST_F(MaterialTest, ACloneBySymbolMatchesACloneByText)
{
    Material* source = load("source", "shader='tint' u_tint='1 0 0 1' srcBlendFactor='one' textureScale='2 3' "
                                      "wrapMode='repeat' lineWidth='5'");
    source->rtt = true;
    Material* byText = materials.clone("source", "byText");
    // The name comes from a writable buffer. The clone interns it, so later writes to the buffer
    // cannot rename the material.
    char buffer[16] = "bySymbol";
    Material* bySymbol = materials.clone(Symbol::interned(source->name), buffer);
    ASSERT_NE(byText, nullptr);
    ASSERT_NE(bySymbol, nullptr);
    EXPECT_EQ(bySymbol->name, FindFixedSymbol("bySymbol")) << "the name is a fixed symbol, not the buffer";
    EXPECT_EQ(materials.getIfLoaded(bySymbol->name), bySymbol);
    EXPECT_NE(bySymbol->slot(), byText->slot());
    EXPECT_EQ(bySymbol->shader, byText->shader);
    EXPECT_EQ(bySymbol->srcBlendFactor, byText->srcBlendFactor);
    EXPECT_EQ(bySymbol->textureScale, byText->textureScale);
    EXPECT_EQ(bySymbol->wrapMode, byText->wrapMode);
    EXPECT_EQ(bySymbol->lineWidth, byText->lineWidth);
    EXPECT_TRUE(bySymbol->rtt);
    EXPECT_EQ(vec4Value(bySymbol, "u_tint"), glm::vec4(1));
    ASSERT_NE(bySymbol->timeValue, nullptr);
    EXPECT_EQ(bySymbol->timeValue, bySymbol->parameterValues.at(sym("time")));
    EXPECT_EQ(bySymbol->parameterValues.size(), byText->parameterValues.size());

    LogCapture log;
    EXPECT_EQ(materials.clone(Symbol::interned(source->name), "byText"), nullptr);
    EXPECT_TRUE(log.contains("cannot clone \"source\" as \"byText\": that name is taken")) << log.text();
    EXPECT_EQ(materials.clone(Symbol::fixed("nowhere"), "neverNamed"), nullptr);
    EXPECT_TRUE(log.contains("cannot clone \"nowhere\": it is not loaded")) << log.text();
    // A null Symbol is logged as "(null)" and refused like any name that is not loaded.
    EXPECT_EQ(materials.clone(Symbol(), "neverNamed"), nullptr);
    EXPECT_TRUE(log.contains("cannot clone \"(null)\": it is not loaded")) << log.text();
    // None of the refused clones created the symbol "neverNamed".
    EXPECT_EQ(FindSymbol("neverNamed"), nullptr);
    // Three: source, byText and bySymbol.
    EXPECT_EQ(materials.liveCount(), 3u);
}

// Unloading materials one after another from inside a walk of the table, as
// processRequests does, frees each slot and keeps the walk going.
TEST_F(MaterialTest, MaterialsNoLongerRequestedLoseTheirSlotsAndTheRestStay)
{
    const char* names[] = {"a", "b", "c", "d", "e"};
    std::vector<PoolHandle> handles;
    for (const char* name : names)
        handles.push_back(load(name, "")->handle);
    Material* clone = materials.clone("c", "c.clone");
    ASSERT_NE(clone, nullptr);
    const PoolHandle cloneHandle = clone->handle;
    // release gives up the unique_ptr's ownership, so the record outlives this line and is handed
    // to the manager.
    materials.requestResource(sym("b"), def("lineWidth='2'").release());
    materials.requestResource(sym("d"), def("lineWidth='4'").release());
    // Only b and d were requested. processRequests unloads a, c, e and the clone of c, and
    // rebuilds b and d from their new records.
    materials.processRequests();

    EXPECT_EQ(materials.liveCount(), 2u);
    EXPECT_EQ(materials.resources().size(), 2u);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        // Indices 1 and 3 are b and d, the two requested names.
        const bool kept = i == 1 || i == 3;
        EXPECT_EQ(materials.getIfLoaded(sym(names[i])) != nullptr, kept) << names[i];
        if (!kept)
            EXPECT_FALSE(materials.isValid(handles[i])) << names[i];
    }
    EXPECT_FALSE(materials.isValid(cloneHandle));
    EXPECT_EQ(materials.getIfLoaded(sym("d"))->lineWidth, 4.0f);
    // The following entry is found before b is unloaded, so it can be compared with what unload
    // returns.
    const auto following = std::next(materials.resources().find(sym("b")));
    EXPECT_TRUE(materials.unload(sym("b")) == following) << "unloading returns the entry that followed";
    // Unloading a name that is no longer loaded returns end().
    EXPECT_EQ(materials.unload(sym("b")), materials.end());
}

TEST_F(MaterialTest, SlotsAreHandedOutInOrderAndFreedSlotsFirst)
{
    Material* a = load("a", "");
    Material* b = load("b", "");
    Material* c = load("c", "");
    // A fresh manager hands out slots from 0 in load order.
    EXPECT_EQ(a->slot(), 0u);
    EXPECT_EQ(b->slot(), 1u);
    EXPECT_EQ(c->slot(), 2u);
    EXPECT_EQ(materials.materialAt(1), b);
    EXPECT_TRUE(materials.isValid(b->handle));
    const PoolHandle stale = b->handle;

    materials.unload(sym("b"));
    EXPECT_EQ(materials.materialAt(1), nullptr);
    EXPECT_FALSE(materials.isValid(stale));
    // d takes the slot b freed, not slot 3.
    Material* d = load("d", "");
    EXPECT_EQ(d->slot(), 1u);
    EXPECT_EQ(materials.materialAt(1), d);
    // The stale handle names slot 1 too, but its generation no longer matches, so it stays
    // invalid.
    EXPECT_FALSE(materials.isValid(stale)) << "a new generation in the same slot";
    EXPECT_TRUE(materials.isValid(d->handle));

    materials.unload(sym("nothing"));
    EXPECT_EQ(materials.liveCount(), 3u) << "an unknown name frees nothing";

    // The key carries the slot and the shader's program and attributes.
    uint64_t key = 0;
    // setMaterial returns true when it writes a material into the key; the key then carries slot 1
    // and the shader's program.
    EXPECT_TRUE(RenderMask::setMaterial(key, d));
    EXPECT_EQ(RenderMask::materialSlot(key), 1u);
    EXPECT_EQ(RenderMask::shaderProgram(key), d->shader->program);

    // Without a material nothing changes; without a shader there are no
    // vertex colours or texture coordinates.
    RenderMask::setUseVertexColors(key, true);
    RenderMask::setUseTexCoords(key, true);
    const uint64_t before = key;
    // A null material returns false and leaves every bit of the key as it was.
    EXPECT_FALSE(RenderMask::setMaterial(key, nullptr));
    EXPECT_EQ(key, before);
    RenderMask::setShaderAttributes(key, nullptr);
    EXPECT_EQ(RenderMask::getVertexSize(key), 2u);
    EXPECT_EQ(RenderMask::materialSlot(key), 1u) << "only the attribute fields change";
}

// A slot the render key cannot hold is logged with the slot whose state its
// draws take: the key's last slot, or, from 4096 on, where the handle's
// slot bits wrap, the slot they wrap to (clamped by the key in turn).
TEST_F(MaterialTest, ASlotBeyondTheRenderKeyIsLoggedWithTheSlotItsDrawsUse)
{
    std::unique_ptr<Material::Def> record = def("");
    // Fills every slot the key can hold, 0 to 2047, all from one shared record.
    for (uint32_t i = 0; i < MaterialManager::KeySlots; ++i)
        materials.load(sym(("m" + std::to_string(i)).c_str()), record.get());
    LogCapture log;
    Material* extra = materials.load(sym("extra"), record.get());
    ASSERT_NE(extra, nullptr) << "materials beyond the key still load";
    EXPECT_EQ(extra->slot(), 2048u);
    EXPECT_TRUE(log.contains("material \"extra\" has slot 2048; the render key holds slots up to 2047, so its "
                             "draws use the state of the material in slot 2047"))
        << log.text();

    struct Case {
        uint32_t slot;
        uint32_t used; // the key's slot
    } cases[] = {{4095, 2047}, {4096, 0}, {4097, 1}, {6143, 2047}, {6144, 2047}};
    // Slots follow load order, so the material loaded at step i has slot i. Each case is checked
    // when its slot comes up, with a capture holding only that load's log.
    for (uint32_t i = 2049; i <= 6144; ++i) {
        const std::string name = "w" + std::to_string(i);
        LogCapture each;
        Material* material = materials.load(sym(name.c_str()), record.get());
        ASSERT_NE(material, nullptr);
        for (const Case& c : cases) {
            if (material->slot() != c.slot)
                continue;
            uint64_t key = 0;
            RenderMask::setMaterial(key, material);
            EXPECT_EQ(RenderMask::materialSlot(key), c.used) << c.slot;
            EXPECT_TRUE(each.contains("has slot " + std::to_string(c.slot) + ";") &&
                        each.contains("material in slot " + std::to_string(c.used)))
                << each.text();
        }
    }
}

TEST_F(MaterialTest, ARequestedLoadedMaterialIsRebuilt)
{
    materials.requestResource(sym("lit"), def("shader='tint' u_tint='1 0 0 1'").release());
    materials.processRequests();
    Material* first = materials.getIfLoaded(sym("lit"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(vec4Value(first, "u_tint"), glm::vec4(1, 0, 0, 1));

    // Requesting a name that is loaded rebuilds the material from the new record. Values the new
    // record leaves unset go back to the shader's declarations.
    materials.requestResource(sym("lit"), def("shader='tint' u_gain='2' lineWidth='3'").release());
    materials.processRequests();
    Material* second = materials.getIfLoaded(sym("lit"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(vec4Value(second, "u_tint"), glm::vec4(1)) << "values come from the new record only";
    EXPECT_EQ(second->lineWidth, 3.0f);
    // The rebuild replaces the material in its slot instead of adding a second one.
    EXPECT_EQ(materials.liveCount(), 1u);
    EXPECT_EQ(materials.materialAt(second->slot()), second);
}

TEST_F(MaterialTest, ActivationWritesTheGameTimeAndUploadsEveryValue)
{
    Material* material = load("timed", "shader='tint' u_tint='1 0 0 1' u_gain='0.5'");
    ASSERT_NE(material->timeValue, nullptr);
    auto* time = static_cast<Shader::Parameter<float>*>(material->timeValue);
    // Set to -1 so the write by activation can be seen.
    time->value = -1.0f;
    // Calls recorded while loading are cleared, so only the uploads remain.
    gl.clear();
    material->activateShaderParameters();
    EXPECT_EQ(time->value, Singleton<Varnel>::instance()->currentTime());

    // Three calls, one per parameter tint declares, in any order. Each is matched by the location
    // set in SetUp.
    ASSERT_EQ(gl.calls.size(), 3u);
    for (const GLRecorder::Call& call : gl.calls) {
        if (call.args[0] == 3) {
            EXPECT_STREQ(call.function, "setUniform4f");
            // The first two components of (1, 0, 0, 1).
            EXPECT_EQ(call.args[1], 1);
            EXPECT_EQ(call.args[2], 0);
        } else if (call.args[0] == 4) {
            EXPECT_STREQ(call.function, "setUniform1f");
            EXPECT_EQ(call.args[1], 0.5);
        } else {
            EXPECT_EQ(call.args[0], 5) << call.function;
            EXPECT_EQ(call.args[1], time->value);
        }
    }
}

TEST_F(MaterialTest, ChangingTheShaderKeepsValuesButNotForeignLocations)
{
    // u_tint gets location 9 here, yet moved does not declare it. The -1 below therefore comes
    // from the shader's declarations, not from a location lookup.
    gl.locations = {{"u_gain", 8}, {"u_tint", 9}};
    loadShader("moved", "u_gain='f32'");
    Material* material = load("switch", "shader='tint' u_gain='0.5' u_tint='1 0 0 1'");
    material->setShaderName(sym("moved"));
    auto* gain = static_cast<Shader::Parameter<float>*>(material->parameterValues.at(sym("u_gain")));
    EXPECT_EQ(gain->value, 0.5f) << "an existing value stays";
    EXPECT_EQ(gain->location, 8) << "and goes to the new shader's uniform";
    EXPECT_EQ(material->parameterValues.at(sym("u_tint"))->location, -1) << "no uniform of the new shader";
    // The time value is kept, and timeValue still points at it, although moved does not declare
    // time.
    EXPECT_EQ(material->timeValue, material->parameterValues.at(sym("time")));

    // The reflected property drives the same setter.
    PropertyBase* property = Singleton<PropertyManager>::instance()->get("Material", "shader");
    ASSERT_NE(property, nullptr);
    // Switching to other, which declares u_tint as color4f, replaces the V4f value instead of
    // keeping it.
    property->setString(material, "other");
    EXPECT_STREQ(material->shaderName(), "other");
    EXPECT_EQ(material->parameterValues.at(sym("u_tint"))->type, PropertyType::color4f)
        << "a value of another type is replaced";
}

TEST_F(MaterialTest, TheFixedFunctionStateFollowsTheMaterial)
{
    Material* additive = load("additive", "shader='tint' srcBlendFactor='one' dstBlendFactor='one' lineWidth='2' "
                                          "textureScale='2 4' wrapMode='repeat'");
    gl.clear();
    // The material's fixed-function state is applied in one call; the recorder logs each piece of
    // state in order.
    RenderTarget::setMaterial(additive->fixedState());
    ASSERT_EQ(gl.calls.size(), 5u);
    EXPECT_STREQ(gl.calls[0].function, "setMaterial.textureScale");
    // The second component of textureScale, 4.
    EXPECT_EQ(gl.calls[0].args[1], 4);
    EXPECT_STREQ(gl.calls[1].function, "enableBlending");
    EXPECT_STREQ(gl.calls[2].function, "setBlending");
    EXPECT_EQ(gl.calls[2].args[0], 1);
    EXPECT_EQ(gl.calls[2].args[1], 1);
    EXPECT_STREQ(gl.calls[3].function, "setLineParameters");
    EXPECT_EQ(gl.calls[3].args[0], 2);
    // The wrap mode call is found by name, not by position.
    EXPECT_EQ(gl.last("setMaterial.wrapMode")->args[0], 10497);

    additive->rtt = true;
    additive->enableBlending = true;
    gl.clear();
    // With rtt set, blending goes through activateRTTBlending instead of setBlending.
    RenderTarget::setMaterial(additive->fixedState());
    EXPECT_EQ(gl.count("activateRTTBlending"), 1u);
    EXPECT_EQ(gl.count("setBlending"), 0u);

    additive->enableBlending = false;
    additive->wrapMode = 0; // set in code: not a wrap mode
    gl.clear();
    // With blending off, disableBlending is called, and neither line parameters nor the wrap mode
    // 0 are sent.
    RenderTarget::setMaterial(additive->fixedState());
    EXPECT_EQ(gl.count("disableBlending"), 1u);
    EXPECT_EQ(gl.count("setLineParameters"), 0u);
    EXPECT_EQ(gl.count("setMaterial.wrapMode"), 0u) << "never handed to OpenGL";
}

} // namespace
