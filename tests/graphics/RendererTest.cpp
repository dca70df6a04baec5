// The per-camera renderer through the recording GL layer: grouping, state
// changes from the key's exclusive-or, matrices per layer and the passes
// with and without post-processing.
#include "RenderFixture.h"

#include "graphics/Framebuffer.h"
#include "support/LogCapture.h"

#include <glm/ext/matrix_transform.hpp>

#include <cstdint>
#include <string>

namespace VRN::RenderTests {
namespace {

class RendererTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        textured = materials()->getIfLoaded(FixedSymbolize("textured"));
        flat = materials()->getIfLoaded(FixedSymbolize("flat"));
        camera = addCamera();
        gl.clear();
    }

    // Draws the camera's passes and reports how many faces were drawn.
    std::size_t drawCamera()
    {
        gl.clear();
        camera->renderer()->resetStats();
        camera->renderer()->draw(*camera);
        return calls("VBO::drawArrays").size() + calls("VBO::drawElements").size();
    }

    // The whole matrices set at a location, in order.
    std::vector<glm::mat4> matrices(int32_t location) const
    {
        std::vector<glm::mat4> out;
        for (const GLRecorder::Call& call : calls("setVertexUniformMatrix4fv")) {
            if (call.args[0] != location)
                continue;
            EXPECT_EQ(call.values.size(), 16u);
            glm::mat4 m(0.0f);
            for (std::size_t i = 0; i < 16 && i < call.values.size(); ++i)
                m[i / 4][i % 4] = static_cast<float>(call.values[i]);
            out.push_back(m);
        }
        return out;
    }

    Material* textured = nullptr;
    Material* flat = nullptr;
    Camera2D* camera = nullptr;
};

TEST_F(RendererTest, FacesThatDifferOnlyInModeShareOneProgramOneBindAndDrawInFilingOrder)
{
    ASSERT_TRUE(file(key(textured, Layer::main, 5, 3)));
    ASSERT_TRUE(file(key(textured, Layer::main, 4, 3), 6));
    renderManager()->draw();

    EXPECT_EQ(gl.count("setShaderProgram"), 1u);
    EXPECT_EQ(gl.count("setTexture"), 1u);
    EXPECT_EQ(gl.last("setTexture")->args[0], 3);
    EXPECT_EQ(gl.count("enableTexturing"), 1u);
    EXPECT_EQ(gl.count("VBO::bind"), 1u);
    const auto draws = calls("VBO::drawArrays");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], 5); // mode, first, count
    EXPECT_EQ(draws[0].args[1], 0);
    EXPECT_EQ(draws[0].args[2], 4);
    EXPECT_EQ(draws[1].args[0], 4);
    EXPECT_EQ(draws[1].args[1], 4);
    EXPECT_EQ(draws[1].args[2], 6);

    // Position and texture coordinates from the bucket, stride 4 floats.
    const auto links = calls("linkOffsetAttributeLocation");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].args, (std::array<double, 5>{2, 4, 0, 0, 0}));
    EXPECT_EQ(links[1].args, (std::array<double, 5>{2, 4, 2, 1, 0}));

    const Renderer::Stats& stats = camera->renderer()->stats();
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.groups, 1u);
    EXPECT_EQ(camera->renderer()->faceCount(), 0u); // forgotten after the draw
}

// Line smoothing slows every face in a software rasterizer, while it
// changes only lines: it is on from the first of a run of line faces to the
// next face that is none, across groups, and never past the end of a range.
TEST_F(RendererTest, LinesAreDrawnInBracketsThatNoFaceDrawsInside)
{
    // Modes: 1 lines, 2 line loop, 3 line strip, 5 triangle strip, 6 fan.
    for (uint32_t mode : {5u, 2u, 3u, 5u, 1u})
        ASSERT_TRUE(file(key(textured, Layer::main, mode, 3)));
    for (uint32_t mode : {6u, 3u})
        ASSERT_TRUE(file(key(flat, Layer::front, mode)));
    drawCamera();

    std::string stream;
    for (const GLRecorder::Call& call : gl.calls) {
        const std::string function = call.function;
        if (function == "VBO::drawArrays")
            stream += std::to_string(static_cast<int>(call.args[0])) + " ";
        else if (function == "beginLines" || function == "endLines" || function == "setLineParameters")
            stream += function + " ";
    }
    EXPECT_EQ(stream, "setLineParameters 5 beginLines 2 3 endLines 5 beginLines 1 setLineParameters endLines 6 "
                      "beginLines 3 endLines ");
}

TEST_F(RendererTest, StateChangesFollowTheDifferencesOfSuccessiveGroupKeys)
{
    // Layer alone: matrices only. Then another texture, then another
    // material without texture coordinates, whose program is the other one.
    file(key(textured, Layer::back, 5, 3));
    file(key(textured, Layer::main, 5, 3));
    file(key(textured, Layer::main, 5, 4));
    file(key(flat, Layer::front, 6));
    drawCamera();

    const Renderer::Stats& stats = camera->renderer()->stats();
    EXPECT_EQ(stats.drawCalls, 4u);
    EXPECT_EQ(stats.groups, 4u);
    EXPECT_EQ(stats.programChanges, 2u);
    EXPECT_EQ(stats.textureBinds, 2u);
    EXPECT_EQ(stats.materialChanges, 2u);
    EXPECT_EQ(stats.bufferBinds, 2u);
    EXPECT_EQ(gl.count("disableTexturing"), 1u);
    // The flat group turns the texture-coordinate array off again.
    const std::size_t flatBind = find("VBO::bind", find("VBO::bind") + 1);
    EXPECT_LT(find("disableVertexAttrib", flatBind), find("VBO::drawArrays", flatBind));
    EXPECT_EQ(gl.calls[find("disableVertexAttrib", flatBind)].args[0], 1);
}

TEST_F(RendererTest, EveryRangeStartsFromTheSentinelAndSendsAllStateAgain)
{
    file(key(textured, Layer::main, 5, 3));
    file(key(textured, Layer::lighting, 5, 3));
    drawCamera();
    EXPECT_EQ(gl.count("setShaderProgram"), 2u);
    EXPECT_EQ(gl.count("setTexture"), 2u);
    EXPECT_EQ(gl.count("setMaterial.textureScale"), 2u);
    EXPECT_EQ(gl.count("VBO::bind"), 2u);
}

// A turned camera: every entry of the view reaches the shader, the rotation
// terms off the diagonal too, with the camera's projection.
TEST_F(RendererTest, ATurnedCamerasWholeViewAndProjectionReachTheShader)
{
    camera->setPosition(glm::vec2(3.0f, -4.0f));
    camera->setRotation(0.5f);
    file(key(flat, Layer::main));
    drawCamera();

    const glm::mat4 expected = Renderer::layerView(camera->view(), camera->position(), Layer::parallaxFactor(Layer::main));
    ASSERT_NE(expected[0][1], 0.0f) << "the view carries the rotation";
    ASSERT_NE(expected[1][0], 0.0f);
    const auto views = matrices(ViewUniform);
    const auto projections = matrices(ProjectionUniform);
    ASSERT_EQ(views.size(), 1u);
    ASSERT_EQ(projections.size(), 1u);
    EXPECT_EQ(views[0], expected);
    EXPECT_EQ(projections[0], camera->projection());
}

TEST_F(RendererTest, AParallaxLayerIsViewedThroughTheShiftedAndScaledCameraView)
{
    Layer::setParallaxFactors();
    camera->setPosition(glm::vec2(10.0f, 0.0f));
    file(key(flat, Layer::frontParallax03));
    drawCamera();

    const glm::mat4 expected = camera->view() * glm::translate(glm::mat4(1.0f), glm::vec3(-5.0f, 0.0f, 0.0f))
        * glm::scale(glm::mat4(1.0f), glm::vec3(1.5f, 1.5f, 0.0f));
    EXPECT_EQ(Renderer::layerView(camera->view(), camera->position(), -0.5f), expected);
    const auto views = matrices(ViewUniform);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0], expected);
    EXPECT_FLOAT_EQ(views[0][0][0], 1.5f);
    EXPECT_FLOAT_EQ(views[0][1][1], 1.5f);
    EXPECT_FLOAT_EQ(views[0][3][0], -15.0f); // the camera's -10 and the layer's -5

    // A point of "backParallax01" (0.15) at (200, 0), camera at (100, 0),
    // lands where the world point (185, 0) of a plain layer does.
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(-100.0f, 0.0f, 0.0f));
    const glm::vec4 drawn = Renderer::layerView(view, glm::vec2(100.0f, 0.0f), 0.15f) * glm::vec4(200, 0, 0, 1);
    const glm::vec4 plain = view * glm::vec4(185, 0, 0, 1);
    EXPECT_NEAR(drawn.x, plain.x, 1e-4f);
    EXPECT_NEAR(drawn.y, plain.y, 1e-4f);
}

TEST_F(RendererTest, ScreenLayersUseTheScreenProjectionAndNoView)
{
    camera->setPosition(glm::vec2(30.0f, 0.0f));
    file(key(flat, Layer::UIWorld));
    file(key(flat, Layer::UI));
    drawCamera();

    const auto projections = matrices(ProjectionUniform);
    const auto views = matrices(ViewUniform);
    ASSERT_EQ(projections.size(), 2u);
    ASSERT_EQ(views.size(), 2u);
    // "UI world": the world projection (1 / half the visible width) and the camera view.
    EXPECT_EQ(projections[0], camera->projection());
    EXPECT_FLOAT_EQ(projections[0][0][0], 1.0f / camera->halfExtent().x);
    EXPECT_EQ(views[0], camera->view());
    EXPECT_FLOAT_EQ(views[0][3][0], -30.0f);
    // "UI": the 1920 x 1080 design space from the lower left corner, identity view.
    EXPECT_EQ(projections[1], camera->designProjection());
    EXPECT_FLOAT_EQ(projections[1][0][0], 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(projections[1][1][1], 2.0f / 1080.0f);
    EXPECT_FLOAT_EQ(projections[1][3][0], -1.0f);
    EXPECT_EQ(views[1], glm::mat4(1.0f));
}

TEST_F(RendererTest, EachFaceSetsItsModelMatrixAndBlendColour)
{
    RenderInfo info;
    info.mask = key(flat, Layer::main);
    info.transform = glm::mat3x2(2, 0, 0, 3, 7, 8);
    info.blendColor = glm::vec4(0.25f, 0.5f, 0.75f, 1.0f);
    const float vertices[8] = {};
    ASSERT_TRUE(renderManager()->registerFace(info, vertices, 4));
    drawCamera();

    const auto models = matrices(ModelUniform);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(glm::vec3(models[0][0][0], models[0][1][1], models[0][3][0]), glm::vec3(2.0f, 3.0f, 7.0f));
    const GLRecorder::Call* colour = gl.last("setUniform4fv");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->args[0], ColorUniform);
    EXPECT_EQ(colour->args[1], 1) << "one vec4";
    EXPECT_EQ(colour->values, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST_F(RendererTest, AnIndexedFaceDrawsItsIndicesFromClientMemory)
{
    const uint64_t mask = key(flat, Layer::main, 4);
    const float vertices[8] = {};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    RenderInfo info;
    info.mask = mask;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(renderManager()->registerFace(info, vertices, 4, indices, 6));
    EXPECT_EQ(info.indexStart, 12u);
    RenderManager::RenderData* bucket = renderManager()->getRenderData(mask);
    drawCamera();

    // Each draw reads its own face's index range, counted from the face's
    // first vertex, where the attributes start for that draw (4 vertices of
    // 2 floats each before the second face, 8 before the third).
    const auto draws = calls("VBO::drawElements");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[2].args[0], 4);
    EXPECT_EQ(draws[2].args[1], 6);
    for (const auto& draw : draws)
        EXPECT_EQ(draw.values, (std::vector<double>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(bucket->indices[12], 0u);
    std::vector<double> positionOffsets;
    for (const auto& call : gl.calls) {
        if (std::string(call.function) == "linkOffsetAttributeLocation" && call.args[3] == 0)
            positionOffsets.push_back(call.args[2]);
    }
    EXPECT_EQ(positionOffsets, (std::vector<double>{0, 8, 16}));
}

TEST_F(RendererTest, WithoutPostProcessingTheWindowIsClearedToTheBackgroundColour)
{
    renderManager()->setBackgroundColor(glm::vec4(0.5f, 0.25f, 0.125f, 1.0f));
    camera->setViewportFrame(glm::vec4(0.5f, 0.0f, 0.5f, 1.0f));
    file(key(flat, Layer::main));
    drawCamera();

    const GLRecorder::Call* primary = gl.last("Framebuffer::activatePrimary");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->args, (std::array<double, 5>{960, 0, 960, 1080, 0}));
    const auto clears = calls("Framebuffer::clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args, (std::array<double, 5>{0.5, 0.25, 0.125, 1, 0}));
    EXPECT_LT(find("Framebuffer::activatePrimary"), find("Framebuffer::clear"));
    EXPECT_LT(find("Framebuffer::clear"), find("VBO::drawArrays"));
    EXPECT_EQ(gl.calls.front().function, std::string("beforeRenderer"));
    EXPECT_EQ(gl.calls.back().function, std::string("afterRenderer"));
}

// Which faces each pass draws, by layer, with and without post-processing.
TEST_F(RendererTest, DisplayLayersAreDrawnOnlyWithPostProcessingAndNeverLayersNever)
{
    renderManager()->createFramebuffers();
    const struct {
        Layer::Value layer;
        bool withoutPost;
        bool withPost;
    } layers[] = {
        {Layer::back, true, true},          {Layer::front, true, true},
        // The scene pass's two ranges meet between these two.
        {Layer::particles, true, true},     {Layer::front01, true, true},
        {Layer::camera1Fb0, false, true},   {Layer::camera1Fb1, false, false},
        {Layer::lighting, true, true},      {Layer::UI2, true, true},
        {Layer::UI_EDITOR_WORLD, true, true},   {Layer::UI_EDITOR, false, false},
        {Layer::none, false, false},
    };
    for (bool post : {false, true}) {
        for (const auto& row : layers) {
            SCOPED_TRACE(std::string(Layer::label(row.layer)) + (post ? " with" : " without") + " post-processing");
            renderManager()->setPostProcess(post);
            file(key(flat, row.layer));
            gl.clear();
            EXPECT_EQ(drawCamera(), (post ? row.withPost : row.withoutPost) ? 1u : 0u);
        }
    }
}

TEST_F(RendererTest, WithPostProcessingTheSceneGoesThroughTheFirstFramebuffer)
{
    camera->setViewportSize(glm::ivec2(1280, 720));
    renderManager()->createFramebuffers();
    renderManager()->setPostProcess(true);
    const Framebuffer& scene = *(*renderManager()->framebuffers(camera))[0];
    file(key(flat, Layer::main));
    file(key(flat, Layer::camera1Fb0));
    gl.clear();
    drawCamera();

    const std::size_t intoFramebuffer = find("Framebuffer::activate");
    const std::size_t intoWindow = find("Framebuffer::activatePrimary");
    const std::size_t sceneDraw = find("VBO::drawArrays");
    const std::size_t displayDraw = find("VBO::drawArrays", sceneDraw + 1);
    ASSERT_LT(displayDraw, gl.calls.size());
    EXPECT_LT(intoFramebuffer, sceneDraw);
    EXPECT_LT(sceneDraw, intoWindow);
    EXPECT_LT(intoWindow, displayDraw);
    EXPECT_EQ(gl.calls[intoFramebuffer].args, (std::array<double, 5>{double(scene.glName()), 0, 0, 1280, 720}));
    const auto clears = calls("Framebuffer::clear");
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].args, (std::array<double, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(clears[1].args, (std::array<double, 5>{0, 0, 0, 1, 0}));

    // A secondary camera only fills its framebuffer.
    camera->setSecondary(true);
    file(key(flat, Layer::main));
    file(key(flat, Layer::camera1Fb0));
    gl.clear();
    EXPECT_EQ(drawCamera(), 1u);
    EXPECT_EQ(gl.count("Framebuffer::activatePrimary"), 0u);

    // A camera that does not draw the display layer leaves it out.
    camera->setSecondary(false);
    camera->setDontDraw({"camera1.fb0"});
    file(key(flat, Layer::camera1Fb0));
    gl.clear();
    EXPECT_EQ(drawCamera(), 0u);
}

TEST_F(RendererTest, WithoutFramebuffersPostProcessingFallsBackToTheWindow)
{
    renderManager()->setPostProcess(true);
    file(key(flat, Layer::main));
    LogCapture log;
    EXPECT_EQ(drawCamera(), 1u);
    EXPECT_EQ(gl.count("Framebuffer::activate"), 0u);
    EXPECT_EQ(gl.count("Framebuffer::activatePrimary"), 1u);
    EXPECT_TRUE(log.contains("has no framebuffers")) << log.text();
}

TEST_F(RendererTest, AGroupWhoseMaterialIsGoneIsSkippedAndLoggedOnce)
{
    const uint64_t orphan = key(flat, Layer::back);
    materials()->unload(FixedSymbolize("flat"));
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        file(orphan);
        file(key(textured, Layer::main, 5, 3));
        gl.clear();
        EXPECT_EQ(drawCamera(), 1u);
        EXPECT_EQ(gl.count("setShaderProgram"), 1u);
    }
    EXPECT_TRUE(log.contains("their material slot is empty")) << log.text();
    EXPECT_EQ(log.text().find("skipped"), log.text().rfind("skipped"));
}

} // namespace
} // namespace VRN::RenderTests

namespace VRN::RenderTests {
namespace {

// A group that outgrows its list (its faces move into a larger one while
// the level runs) keeps every face in filing order; the other groups are
// untouched.
TEST(RendererGroups, AGroupOutgrowingItsListKeepsEveryFaceInFilingOrder)
{
    Renderer renderer;
    // Two keys of one bit each.
    const uint64_t sorted = RenderMask::bucketSortMask;
    const uint64_t busy = sorted & (~sorted + 1);
    const uint64_t quiet = (sorted & ~busy) & (~(sorted & ~busy) + 1);
    ASSERT_NE(busy, 0u);
    ASSERT_NE(quiet, 0u);
    for (const uint32_t faces : {1u, 33u, 600u, 3000u}) {
        SCOPED_TRACE(faces);
        for (uint32_t i = 0; i < faces; ++i) {
            FaceInfo face;
            face.runIndex = i;
            face.mask = busy;
            renderer.registerFace(face);
            if (i % 100 == 0) {
                face.mask = quiet;
                renderer.registerFace(face);
            }
        }
        const std::vector<FaceInfo>& filed = renderer.groups().at(busy);
        ASSERT_EQ(filed.size(), faces);
        for (uint32_t i = 0; i < faces; ++i)
            ASSERT_EQ(filed[i].runIndex, i);
        const std::vector<FaceInfo>& few = renderer.groups().at(quiet);
        ASSERT_EQ(few.size(), (faces + 99) / 100);
        for (std::size_t i = 0; i < few.size(); ++i)
            EXPECT_EQ(few[i].runIndex, 100 * i);
        renderer.clearFaces();
        EXPECT_EQ(renderer.faceCount(), 0u);
    }
}

} // namespace
} // namespace VRN::RenderTests
