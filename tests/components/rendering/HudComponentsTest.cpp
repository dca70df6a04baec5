// The head-up display's render components: the progress circle's notches
// and their frames, when it files; the time label's clock text from its
// node's timer; the localized label's texts from the language table.
#include "graphics/RenderFixture.h"

#include "components/logic/Timer.h"
#include "components/rendering/LocalizedLabel.h"
#include "components/rendering/ProgressCircle.h"
#include "components/rendering/TimeLabel.h"
#include "core/properties/PropertyBase.h"
#include "graphics/Texture.h"
#include "resources/Language.h"
#include "resources/LanguageManager.h"
#include "support/LogCapture.h"

#include <cmath>
#include <limits>
#include <string>

namespace VRN::RenderTests {
namespace {

// Loads the materials the HUD components draw with, plus two textures: notch, whose frames 0 and 1
// mark active and other notches, and single, which has only frame 0.
class HudComponents : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadMaterial("font", "texturedShader");
        notch = loadTexture("notch", 2, 1);
        single = loadTexture("single", 1, 1);
    }

    // The node's component of type T, the node built from its XML.
    template <class T>
    T* loadOne(const std::string& elements, const char* layer = "UI", const char* position = "0 0")
    {
        // Node names are unique (n1, n2, and so on). Layer and position come from the call and
        // default to "UI" at the origin.
        const std::string xml = std::string("<node name=\"n") + std::to_string(++made) + "\" layer=\"" + layer
            + "\" position=\"" + position + "\">" + elements + "</node>";
        Node* node = load(xml.c_str());
        EXPECT_NE(node, nullptr);
        // One update of all nodes runs before the lookup.
        nodes()->update();
        // The result is null when the XML did not load or no component implements T.
        return node ? node->getComponentThatImplements<T>() : nullptr;
    }

    // Vertices the circle files in one update (0 when it files nothing),
    // the run itself in `run`.
    uint32_t fileOnce(ProgressCircle* circle, std::vector<float>* run = nullptr)
    {
        // The bucket is keyed by the circle's render mask and may not exist before the first
        // filing, which counts as 0.
        const RenderManager::RenderData* bucket = renderManager()->getRenderData(circle->renderInfo().mask);
        const uint32_t before = bucket ? bucket->vertexCount() : 0;
        circle->update(UPDATE_RENDER);
        bucket = renderManager()->getRenderData(circle->renderInfo().mask);
        const uint32_t after = bucket ? bucket->vertexCount() : 0;
        // Each vertex is four floats, position x and y then texture u and v, so vertex n starts at
        // float n * 4.
        if (run && bucket)
            run->assign(bucket->vertices.data() + static_cast<std::size_t>(before) * 4,
                        bucket->vertices.data() + static_cast<std::size_t>(after) * 4);
        // Only this update's vertices are counted, so vertices other nodes already filed don't
        // matter.
        return after - before;
    }

    static const glm::vec2* corners(const Texture* texture, uint32_t frame)
    {
        // Gives the four texture-coordinate corners of one frame, indexed as in the vertex order
        // comment.
        return textures()->frameCoordinates(texture->frames[frame]);
    }

    Texture* notch = nullptr;
    Texture* single = nullptr;
    int made = 0;
};

TEST_F(HudComponents, NotchesStandOnTheCircleClockwiseFromStraightUp)
{
    glm::vec2 q[4];
    // Notch 0 of 4 at radius 100 spans 45 degrees either side of straight up, so its inner corners
    // lie 100 · sin 45° = 70.71 from each axis.
    ProgressCircle::notchCorners(0, 4, 100.0f, q);
    EXPECT_NEAR(q[0].x, -70.71f, 0.01f);
    EXPECT_NEAR(q[0].y, 70.71f, 0.01f);
    EXPECT_NEAR(q[1].x, 70.71f, 0.01f);
    EXPECT_NEAR(q[1].y, 70.71f, 0.01f);
    // The outer edge sits one inner-edge length, 141.42, above the inner one: 70.71 + 141.42 =
    // 212.13. q[2] keeps x 70.71, so the notch is a square on that edge.
    EXPECT_NEAR(q[2].y, 212.13f, 0.01f) << "outer edge";
    EXPECT_NEAR(q[3].y, 212.13f, 0.01f);
    EXPECT_NEAR(q[2].x, 70.71f, 0.01f);

    ProgressCircle::notchCorners(1, 10, 50.0f, q);
    const glm::vec2 middle = 0.5f * (q[0] + q[1]);
    // atan2(x, y) measures clockwise from straight up, so notch 1 of 10 is centred at 360 / 10 =
    // 36 degrees.
    EXPECT_NEAR(std::atan2(middle.x, middle.y) * 180.0f / 3.14159265f, 36.0f, 1e-3f) << "notch 1 at 36 degrees";
}

TEST_F(HudComponents, ActiveNotchesShowFrameZeroTheOthersFrameOne)
{
    auto* circle = loadOne<ProgressCircle>(R"(<ProgressCircle texture="notch" size="50 50" notches="10" activeNotches="3"/>)");
    ASSERT_NE(circle, nullptr);
    EXPECT_STREQ(circle->material(), "textured");
    EXPECT_EQ(RenderMask::primitiveMode(circle->renderInfo().mask), 4u);
    std::vector<float> run;
    // 10 notches × 6 vertices = 60, which is two triangles per notch.
    ASSERT_EQ(fileOnce(circle, &run), 60u);
    // Vertex order per notch: (p0, c3), (q0, c2), (p1, c1), (p1, c1), (q0, c2), (q1, c0).
    const uint32_t pointOf[6] = {0, 3, 1, 1, 3, 2};
    const uint32_t cornerOf[6] = {3, 2, 1, 1, 2, 0};
    for (uint32_t i = 0; i < 10; ++i) {
        glm::vec2 q[4];
        ProgressCircle::notchCorners(i, 10, 50.0f, q);
        // Notches 0 to 2 are the three active ones.
        const glm::vec2* frame = corners(notch, i < 3 ? 0 : 1);
        for (uint32_t k = 0; k < 6; ++k) {
            const float* v = &run[(i * 6 + k) * 4];
            EXPECT_EQ(glm::vec2(v[0], v[1]), q[pointOf[k]]) << "notch " << i << " vertex " << k;
            EXPECT_EQ(glm::vec2(v[2], v[3]), frame[cornerOf[k]]) << "notch " << i << " vertex " << k;
        }
    }

    // More active than there are: all frame 0. One frame only: the
    // inactive notches show it too.
    circle->setActiveNotches(50);
    ASSERT_EQ(fileOnce(circle, &run), 60u);
    // Float offset 9 × 24 + 2 is the u, v of notch 9's first vertex, which uses frame corner 3.
    // With 50 active notches it must show frame 0.
    EXPECT_EQ(glm::vec2(run[9 * 24 + 2], run[9 * 24 + 3]), corners(notch, 0)[3]);
    auto* plain = loadOne<ProgressCircle>(R"(<ProgressCircle texture="single" size="50 50" notches="4" activeNotches="1"/>)");
    // 4 notches × 6 vertices. Notch 3 is inactive, but single has only frame 0, so it shows that.
    ASSERT_EQ(fileOnce(plain, &run), 24u);
    EXPECT_EQ(glm::vec2(run[3 * 24 + 2], run[3 * 24 + 3]), corners(single, 0)[3]);
}

TEST_F(HudComponents, TheCircleFilesNothingWithoutTextureVisibilityNotchesOrAnEnlargedView)
{
    Camera2D* camera = addCamera();
    // The draw computes the camera's bounding box that the cases measure against.
    renderManager()->draw(); // the view box
    const AxisAlignedBox2<float>& view = camera->boundingBox();
    // A point 1.5 past the box's x1 edge, at y 0.
    const std::string justOutside = std::to_string(view.x1 + 1.5f) + " 0";
    const struct {
        const char* what;
        const char* attributes;
        const char* layer;
        std::string position;
        uint32_t vertices;
    } cases[] = {
        {"seen", R"(notches="4")", "main", "0 0", 24},
        {"just outside the view, inside it enlarged by 1.2", R"(notches="4")", "main", justOutside, 24},
        {"far outside", R"(notches="4")", "main", "10000 0", 0},
        {"invisible", R"(notches="4" visible="false")", "UI", "0 0", 0},
        {"no notches", R"(notches="0")", "UI", "0 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* circle = loadOne<ProgressCircle>(std::string(R"(<ProgressCircle texture="notch" size="2 2" )")
                                                   + c.attributes + "/>",
                                               c.layer, c.position.c_str());
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(fileOnce(circle), c.vertices);
    }
    auto* bare = loadOne<ProgressCircle>(R"(<ProgressCircle texture="notch" notches="4"/>)");
    // The texture is cleared after load, so that a missing texture is the only reason for filing
    // nothing.
    bare->setTexture(static_cast<Texture*>(nullptr));
    EXPECT_EQ(fileOnce(bare), 0u) << "no texture";
}

// A count of notches from data past any circle is drawn at the ceiling of
// its row, and said; four billion would have drawn nothing and said nothing.
TEST_F(HudComponents, NotchesPastTheirCeilingAreTheCeiling)
{
    addCamera();
    LogCapture log;
    auto* circle = loadOne<ProgressCircle>(R"(<ProgressCircle texture="notch" size="2 2" notches="4000000000"/>)");
    ASSERT_NE(circle, nullptr);
    // The count is clamped to 1024 notches, giving 1024 × VerticesPerNotch vertices.
    EXPECT_EQ(fileOnce(circle), 1024u * ProgressCircle::VerticesPerNotch);
    EXPECT_TRUE(log.contains("\"notches\" 4000000000 is above its maximum 1024; 1024 is used")) << log.text();
}

TEST_F(HudComponents, TheTimeLabelShowsMinutesAndSecondsLeft)
{
    const struct {
        const char* timer;
        const char* shown;
    } cases[] = {
        // Rounded up to whole seconds: 00:00 only once the time is up.
        {R"(duration="75.9")", "01:16"}, {R"(duration="59.99")", "01:00"}, {R"(duration="59")", "00:59"},
        {R"(duration="0.4")", "00:01"}, {R"(duration="6000")", "100:00"}, {R"(duration="-3")", "00:00"},
    };
    // Each case gets its own node holding a Timer and a TimeLabel that reads it, and one update
    // writes the text. For example, 75.9 s rounds up to 76 s, shown as 01:16, and 6000 s shows 100
    // minutes with no cap.
    for (const auto& c : cases) {
        auto* label = loadOne<TimeLabel>(std::string("<Timer ") + c.timer + "/><TimeLabel/>");
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->timer(), nullptr);
        label->update(UPDATE_RENDER);
        EXPECT_EQ(label->text(), c.shown) << c.timer;
    }

    // Beyond what the conversion holds: clamped, not undefined.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float seconds;
        const char* shown;
    } extremes[] = {{std::numeric_limits<float>::quiet_NaN(), "00:00"}, {-inf, "00:00"},
                    {inf, "4294967295:59"}, {1e30f, "4294967295:59"}, {119.99999f, "02:00"}, {0.0001f, "00:01"}};
    std::string text;
    for (const auto& e : extremes) {
        // NaN and negative infinity read as zero. Infinity and 1e30 clamp to the expected largest
        // minute count with 59 seconds. 119.99999 rounds up to 120 s, shown as 02:00.
        TimeLabel::formatTime(e.seconds, text);
        EXPECT_EQ(text, e.shown) << e.seconds;
    }

    // This label's node has no Timer for it to read.
    auto* alone = loadOne<TimeLabel>(R"(<TimeLabel text="kept"/>)");
    alone->update(UPDATE_RENDER);
    EXPECT_EQ(alone->text(), "kept") << "without a timer the text stays";
}

TEST_F(HudComponents, TheLocalizedLabelTranslatesEveryTextAndFormatsNone)
{
    Language language;
    // Lookup is by the whole text, so "hudLap %d" is not a key, and no text is passed through
    // formatting.
    language.translations = {{"hudRound", "Round clock"}, {"hudLap", "Lap %d"}};
    LanguageManager* languages = Singleton<LanguageManager>::instance();
    // The Language is a local, so the pointer is set back to null at the end, before the language
    // goes out of scope.
    languages->currentLanguage = &language;
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"hudRound", "Round clock"},
        {"hudMissing", "hudMissing"},
        {"hudLap %d", "hudLap %d"},
        {"%s and %n stay text", "%s and %n stay text"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto* label = loadOne<LocalizedLabel>(std::string("<LocalizedLabel text=\"") + c.text + "\"/>");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.shown);
    }
    auto* label = loadOne<LocalizedLabel>(R"(<LocalizedLabel text="hudMissing"/>)");
    const std::string written = "hudRound";
    // Writing through the text property must be translated just like the XML attribute.
    label->getProperty("text")->setValue(label, &written);
    EXPECT_EQ(label->text(), "Round clock") << "property writes are translated too";
    languages->currentLanguage = nullptr;
}

} // namespace
} // namespace VRN::RenderTests
