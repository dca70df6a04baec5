// Shader definitions, parameters and the shader manager, with the GL layer
// recording instead of compiling (no window needed). Real compiles run in
// the GL suite.
#include "graphics/Shader.h"
#include "graphics/ShaderManager.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <string>

using namespace VRN;

namespace {

// Folder that def() passes to createDefFromXml. The expected paths below are this prefix joined
// directly to the attribute value, so it has to end in a slash.
const std::string shaderFixtures = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/shaders/";

const char* shaderSymbol(const char* text) { return FixedSymbolize(text); }

// Each test shares the ShaderManager singleton. The GLRecorder member takes the place of the GL
// layer, so loads only record their calls.
class ShaderTest : public ::testing::Test {
protected:
    // The singleton outlives each fixture, so unloading before and after every test keeps a shader
    // such as "defaultShader" from carrying over. TearDown runs before the members are destroyed,
    // so its unloads are still recorded by gl.
    void SetUp() override { shaders->unloadAll(); }
    void TearDown() override { shaders->unloadAll(); }

    // The caller owns the returned record. A parse failure is flagged by the EXPECT, but the null
    // root is still passed to createDefFromXml.
    std::unique_ptr<Shader::Def> def(const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        EXPECT_NE(document.RootElement(), nullptr) << xml;
        return std::unique_ptr<Shader::Def>(shaders->createDefFromXml(document.RootElement(), shaderFixtures.c_str()));
    }

    // The record from def() is destroyed when this statement ends, so only the returned Shader
    // pointer is used afterwards.
    Shader* load(const char* name, const std::string& attributes)
    {
        return shaders->load(shaderSymbol(name),
                             def("<shader name='" + std::string(name) + "' " + attributes + "/>").get());
    }

    // Holds the settings the tests steer outcomes with: compileSucceeds, linkSucceeds, infoLog,
    // locations and nextName. calls lists every GL call in order, with its arguments and any float
    // values.
    GLRecorder gl;
    ShaderManager* shaders = Singleton<ShaderManager>::instance();
};

TEST_F(ShaderTest, ReadsPathsAndParameterDeclarations)
{
    // Any attribute other than the three path attributes and "name" declares a parameter, mapping
    // its name symbol to its type-name symbol. The child element adds nothing, and gshShader fills
    // geometryPath.
    auto record = def("<shader name='tint' vertexProgram='tint.vsh' fragmentProgram='tint.fsh' gshShader='g.gsh' "
                      "u_tint='V4f' u_gain='f32'><child u_x='f32'/></shader>");
    EXPECT_STREQ(record->vertexPath, (shaderFixtures + "tint.vsh").c_str());
    EXPECT_STREQ(record->fragmentPath, (shaderFixtures + "tint.fsh").c_str());
    EXPECT_STREQ(record->geometryPath, (shaderFixtures + "g.gsh").c_str());
    ASSERT_EQ(record->parameters.size(), 2u) << "\"name\" and child elements declare nothing";
    EXPECT_EQ(record->parameters.at(shaderSymbol("u_tint")), shaderSymbol("V4f"));
    EXPECT_EQ(record->parameters.at(shaderSymbol("u_gain")), shaderSymbol("f32"));
}

// Each type name: its initial value as text and the call that uploads it.
TEST_F(ShaderTest, TheTenParameterClassesStartAndUploadAsDeclared)
{
    // Each row gives the text right after creation, the GL function that configure() must call, a
    // text to set, and what a clone of the set parameter reads back.
    const struct {
        PropertyType type;
        const char* initial;
        const char* upload;
        const char* text; // set, then read back
        const char* readBack;
    } cases[] = {
        {PropertyType::boolType, "false", "setUniform1i", "true", "true"},
        {PropertyType::i32, "0", "setUniform1i", "-7", "-7"},
        {PropertyType::f32, "0.0", "setUniform1f", "2.5", "2.5"},
        {PropertyType::V2f, "1.0 1.0", "setUniform2f", "3 4", "3.0 4.0"},
        {PropertyType::V3f, "1.0 1.0 1.0", "setUniform3f", "1 2 3", "1.0 2.0 3.0"},
        {PropertyType::V4f, "1.0 1.0 1.0 1.0", "setUniform4f", "1 0 0 1", "1.0 0.0 0.0 1.0"},
        {PropertyType::color4f, "1.0 1.0 1.0 1.0", "setUniform4f", "1 0 0 1", "1.0 0.0 0.0 1.0"},
        {PropertyType::M33f, "1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0", "setUniformMatrix3fv",
         "2 0 0 0 2 0 0 0 2", "2.0 0.0 0.0 0.0 2.0 0.0 0.0 0.0 2.0"},
        {PropertyType::M44f, "", "setUniformMatrix4fv", "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 2", ""},
        {PropertyType::V2fArray, "0.0 0.0", "setUniform2fv", "1 2, 3 4", "1.0 2.0, 3.0 4.0"},
        {PropertyType::f32Array, "1.0", "setUniform1fv", "1, 2, 3", "1.0, 2.0, 3.0"},
    };
    // Every class goes through the same steps: initial text, one upload at a hand-set location,
    // then set, clone, and reset the original.
    for (const auto& c : cases) {
        std::unique_ptr<Shader::ParameterBase> parameter(Shader::createParameter(c.type));
        ASSERT_NE(parameter, nullptr) << tagOf(c.type);
        EXPECT_EQ(parameter->type, c.type);
        // The buffer starts empty, so a getString that writes nothing reads as "". The M44f row
        // expects exactly that for both texts.
        char buffer[Shader::ParameterBase::TextSize] = "";
        EXPECT_STREQ(parameter->getString(buffer), c.initial) << tagOf(c.type);

        // No program is linked here, so the location is set by hand. The recorded call's first
        // argument must echo it.
        parameter->location = 7;
        gl.clear();
        // configure() gets null for both arguments. Every class still records exactly one upload.
        parameter->configure(nullptr, nullptr);
        ASSERT_EQ(gl.calls.size(), 1u);
        EXPECT_STREQ(gl.calls[0].function, c.upload) << tagOf(c.type);
        EXPECT_EQ(gl.calls[0].args[0], 7);

        // The read-back column shows whole numbers coming back with one decimal, for example "3 4"
        // becoming "3.0 4.0". List elements stay separated by ", ".
        parameter->setString(c.text);
        std::unique_ptr<Shader::ParameterBase> copy(parameter->clone());
        char copied[Shader::ParameterBase::TextSize] = "";
        EXPECT_STREQ(copy->getString(copied), c.readBack) << tagOf(c.type);
        EXPECT_EQ(copy->type, c.type);
        EXPECT_EQ(copy->location, 7);
        // Resetting the original after cloning checks that the clone has its own storage rather
        // than sharing the value.
        parameter->setString(c.initial);
        EXPECT_STREQ(copy->getString(copied), c.readBack) << "a clone holds its own value";
    }

    // The lists upload their length and every element.
    std::unique_ptr<Shader::ParameterBase> list(Shader::createParameter(PropertyType::f32Array));
    list->setString("1, 2, 3");
    gl.clear();
    list->configure(nullptr, nullptr);
    // For "1, 2, 3" the second argument is the element count, 3, and values holds the three
    // floats.
    EXPECT_EQ(gl.calls[0].args[1], 3) << "count";
    EXPECT_EQ(gl.calls[0].values, (std::vector<double>{1, 2, 3}));

    std::unique_ptr<Shader::ParameterBase> points(Shader::createParameter(PropertyType::V2fArray));
    points->setString("1 2, 3 4, 5 6");
    gl.clear();
    points->configure(nullptr, nullptr);
    EXPECT_STREQ(gl.calls[0].function, "setUniform2fv");
    // The count is in vec2 units, so three pairs give 3, not 6. The values are flattened as 1
    // through 6.
    EXPECT_EQ(gl.calls[0].args[1], 3) << "three vec2";
    EXPECT_EQ(gl.calls[0].values, (std::vector<double>{1, 2, 3, 4, 5, 6}));

    // A matrix reads its sixteen numbers column after column and uploads them so.
    std::unique_ptr<Shader::ParameterBase> matrix(Shader::createParameter(PropertyType::M44f));
    matrix->setString("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    // Column-major reading puts the thirteenth number at value[3][0], which is column 3, row 0.
    // The upload then sends 1..16 in that same order with a transpose argument of 0.
    EXPECT_EQ(static_cast<Shader::Parameter<glm::mat4>*>(matrix.get())->value[3][0], 13.0f);
    gl.clear();
    matrix->configure(nullptr, nullptr);
    std::vector<double> columns(16);
    for (int i = 0; i < 16; ++i)
        columns[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(gl.calls[0].values, columns);
    EXPECT_EQ(gl.calls[0].args[2], 0) << "not transposed";

    for (PropertyType other : {PropertyType::u8, PropertyType::f64, PropertyType::M23f, PropertyType::symbol})
        EXPECT_EQ(Shader::createParameter(other), nullptr) << tagOf(other);
}

TEST_F(ShaderTest, DeclaredParametersGetTheirLocationsOrMinusOne)
{
    // The recorder answers a location query by name. Any name missing from this table comes back
    // as -1.
    gl.locations = {{"a_position", 0}, {"a_texcoord", 1}, {"u_modelMtx", 4}, {"u_tint", 9}, {"u_gain", 10}};
    LogCapture log;
    // u_absent has no location in the table. "float4" is not a type name, and u8 is a type name
    // but has no class (createParameter gives null), so only tint, gain and absent survive.
    Shader* shader = load("tint", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh' u_tint='color4f' "
                                  "u_gain='f32' u_absent='V4f' u_bad='float4' u_small='u8'");
    ASSERT_NE(shader, nullptr) << log.text();
    EXPECT_EQ(shader->positionAttribute, 0);
    EXPECT_EQ(shader->texcoordAttribute, 1);
    // The fixed attribute and uniform slots are looked up as well. Names absent from the table,
    // such as the color attribute and the view matrix, stay -1.
    EXPECT_EQ(shader->colorAttribute, -1);
    EXPECT_EQ(shader->modelMatrixUniform, 4);
    EXPECT_EQ(shader->viewMatrixUniform, -1);

    ASSERT_EQ(shader->parameters.size(), 3u);
    EXPECT_EQ(shader->parameters.at(shaderSymbol("u_tint"))->location, 9);
    EXPECT_EQ(shader->parameters.at(shaderSymbol("u_absent"))->location, -1) << "kept without a uniform";
    EXPECT_EQ(shader->parameterType(shaderSymbol("u_tint")), PropertyType::color4f);
    EXPECT_EQ(shader->parameterType(shaderSymbol("u_absent")), PropertyType::V4f);
    char text[] = "u_tint";
    EXPECT_EQ(shader->parameterType(text), PropertyType::none) << "lookups are by symbol identity";
    EXPECT_EQ(shader->parameterType(shaderSymbol("u_bad")), PropertyType::none);

    EXPECT_TRUE(log.contains(" > tint Adding parameter u_tint at location 9")) << log.text();
    EXPECT_TRUE(log.contains(" > tint Adding parameter u_absent at location -1")) << log.text();
    EXPECT_TRUE(log.contains("parameter \"u_bad\" has the unknown type \"float4\"; skipped")) << log.text();
    EXPECT_TRUE(log.contains("parameter \"u_small\" has type 7, which has no parameter class; skipped"))
        << log.text();

    // A shader with no declarations has an empty map, and every parameterType lookup on it gives
    // none.
    Shader* plain = load("plain", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh'");
    EXPECT_TRUE(plain->parameters.empty());
    EXPECT_EQ(plain->parameterType(shaderSymbol("u_tint")), PropertyType::none);
}

TEST_F(ShaderTest, ShadersThatDoNotBuildAreLoggedAndTheDefaultStays)
{
    // Loaded first, under the name the manager falls back to when another shader fails to load.
    Shader* fallback = load("defaultShader", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh'");
    ASSERT_NE(fallback, nullptr);

    const struct {
        const char* what;
        const char* attributes;
        bool compiles;
        bool links;
        std::vector<std::string> lines;
        std::size_t handed; // shaders handed to the driver
    } cases[] = {
        {"missing vertex file", "vertexProgram='nothing.vsh' fragmentProgram='tint.fsh'", true, true,
         {"Shader \"broken\": cannot read the vertex source \"" + shaderFixtures + "nothing.vsh\""}, 0},
        {"missing fragment attribute", "vertexProgram='tint.vsh'", true, true,
         {"Shader \"broken\": cannot read the fragment source \"(null)\""}, 0},
        {"compile error", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh'", false, true,
         {"Shader \"broken\": the fragment shader \"" + shaderFixtures + "tint.fsh\" does not compile: 0:1(1): error: "
                                                                         "driver says no"},
         2},
        {"link error", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh'", true, false,
         {"Link log: 0:1(1): error: driver says no", "Shader \"broken\": \"" + shaderFixtures + "tint.vsh\" and \"" +
                                                         shaderFixtures + "tint.fsh\" do not link"},
         2},
    };
    // Each case resets the recorder and sets its compile and link outcomes. The shared infoLog
    // text must then appear in the compile or link message.
    for (const auto& c : cases) {
        gl.clear();
        gl.compileSucceeds = c.compiles;
        gl.linkSucceeds = c.links;
        gl.infoLog = "0:1(1): error: driver says no";
        LogCapture log;
        EXPECT_EQ(load("broken", c.attributes), nullptr) << c.what;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.contains(line)) << c.what << ": " << log.text();
        EXPECT_TRUE(log.contains("shader \"broken\" is not loaded; \"defaultShader\" stands in for it")) << c.what;
        // A missing source stops the load before any shader reaches the driver, so the count is 0.
        // In the compile and link cases both shaders are loaded, so it is 2.
        EXPECT_EQ(gl.count("loadFragmentShader") + gl.count("loadVertexShader"), c.handed) << c.what;
        // Whatever was made is given back.
        EXPECT_EQ(gl.count("deleteShader"), c.handed) << c.what;
        // A program deletion is recorded only when linking fails. The compile-error case records
        // none.
        EXPECT_EQ(gl.count("deleteShaderProgram"), c.links ? 0u : 1u) << c.what;
        EXPECT_EQ(shaders->getIfLoaded(shaderSymbol("broken")), nullptr) << c.what;
        // get() returns the fallback for a name that failed, while getIfLoaded() returns null.
        EXPECT_EQ(shaders->get(shaderSymbol("broken")), fallback) << c.what;
    }
}

TEST_F(ShaderTest, ABuiltShaderIsKeptWhenRequestedAgainAndFreedInOrder)
{
    const std::string files = "vertexProgram='tint.vsh' fragmentProgram='tint.fsh'";
    // release() hands the record to the request, and the test never frees it. processRequests()
    // then performs the queued load.
    shaders->requestResource(shaderSymbol("kept"), def("<shader " + files + "/>").release());
    shaders->processRequests();
    Shader* kept = shaders->getIfLoaded(shaderSymbol("kept"));
    ASSERT_NE(kept, nullptr);

    gl.clear();
    // A second request for a loaded name is ignored. No link happens and the u_tint declaration is
    // never applied.
    shaders->requestResource(shaderSymbol("kept"), def("<shader " + files + " u_tint='V4f'/>").release());
    shaders->processRequests();
    EXPECT_EQ(shaders->getIfLoaded(shaderSymbol("kept")), kept);
    EXPECT_TRUE(kept->parameters.empty()) << "the new record is discarded";
    EXPECT_EQ(gl.count("linkShaders"), 0u);

    // The names are read before unload; kept is not used after it.
    const uint32_t program = kept->program, vertex = kept->vertexShader, fragment = kept->fragmentShader;
    gl.clear();
    shaders->unload(shaderSymbol("kept"));
    // Unload makes exactly three calls: the program is deleted first, then the fragment shader,
    // then the vertex shader.
    ASSERT_EQ(gl.calls.size(), 3u);
    EXPECT_STREQ(gl.calls[0].function, "deleteShaderProgram");
    EXPECT_EQ(gl.calls[0].args[0], program);
    EXPECT_EQ(gl.calls[1].args[0], fragment);
    EXPECT_EQ(gl.calls[2].args[0], vertex);
}

TEST_F(ShaderTest, AProgramBeyondTheRenderKeyIsLogged)
{
    // The recorder hands out names upward from this value, so the vertex shader gets 254, the
    // fragment shader 255 and the program 256.
    gl.nextName = 254; // vertex 254, fragment 255... then the program
    LogCapture log;
    Shader* shader = load("late", "vertexProgram='tint.vsh' fragmentProgram='tint.fsh'");
    // The out-of-range name is only logged; the shader still loads.
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->program, 256u);
    EXPECT_TRUE(log.contains("Shader \"late\": OpenGL program 256 is beyond the render key's program field"))
        << log.text();
}

} // namespace
