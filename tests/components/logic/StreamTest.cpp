// Streams as level data gives them: their kind by label, the largest force
// of the level's streams and its reset when they go.
#include "components/logic/Stream.h"

#include "components/geometry/Path.h"
#include "core/EventManager.h"
#include "core/properties/PropertyBase.h"
#include "support/ComponentXml.h"
#include "support/NodeFixture.h"

#include <string>

using namespace VRN;

namespace {

class StreamTest : public NodeFixture {
protected:
    // _maxForce is static, so it is reset here, or the next test would start with this test's
    // largest force.
    void TearDown() override
    {
        NodeFixture::TearDown();
        Singleton<EventManager>::instance()->clear();
        Stream::_maxForce = 0.0f;
    }

    // The optional Path is added before the Stream. The tree-built stage then runs on the node,
    // followed by the level-loaded stage.
    Stream* addStream(const char* name, const std::string& attributes, const char* path = nullptr)
    {
        Node* node = make(name);
        if (path)
            TestSupport::addFromXml<Path>(node, path);
        auto* stream = TestSupport::addFromXml<Stream>(node, ("<Stream " + attributes + "/>").c_str());
        node->callInit(nullptr, INIT_TREE_BUILT);
        node->callInit(nullptr, INIT_LEVEL_LOADED);
        return stream;
    }
};

TEST_F(StreamTest, TheLargestForceOfTheLevelIsKeptUntilTheStreamsGo)
{
    addStream("a", "force=\"2\"");
    addStream("b", "force=\"5\"");
    Stream* last = addStream("c", "force=\"4\"");
    // Forces 2, 5 and 4 leave 5. Running the level-loaded stage again on the stream with 4 does
    // not lower it, and clearing the scene sets it back to 0.
    EXPECT_EQ(Stream::_maxForce, 5.0f);
    last->owner->callInit(nullptr, INIT_LEVEL_LOADED);
    EXPECT_EQ(Stream::_maxForce, 5.0f);
    clearScene();
    EXPECT_EQ(Stream::_maxForce, 0.0f);
}

// The path removed from the node before the stream: the stream has no
// course from then on, and reads nothing of the freed path.
TEST_F(StreamTest, ThePathRemovedFirstLeavesTheStreamWithoutACourse)
{
    Stream* stream = addStream("s", "", "<Path points=\"0 0, 1 1\"/>");
    ASSERT_NE(stream->path(), nullptr);
    EXPECT_EQ(stream->controlPoints().size(), 2u);
    // Removing the path must clear the stream's pointer, so that controlPoints then reads nothing
    // from the freed path.
    stream->owner->removeComponent(stream->path(), true);
    EXPECT_EQ(stream->path(), nullptr);
    EXPECT_TRUE(stream->controlPoints().empty());
}

TEST_F(StreamTest, SettingsComeFromDataWithTheirLabels)
{
    Stream* stream = addStream("s", "streamType=\"upAndDownPillow\" lineWidth=\"3\" forceExponent=\"2.5\"");
    EXPECT_EQ(stream->streamType(), Stream::upAndDownPillow);
    std::string label;
    // The type reads back through its property as the same label it was set from.
    ASSERT_TRUE(stream->getProperty("streamType")->getString(stream, label));
    EXPECT_EQ(label, "upAndDownPillow");
    EXPECT_EQ(stream->lineWidth(), 3.0f);
    EXPECT_EQ(stream->forceExponent(), 2.5f);
    // Unset attributes keep the defaults: a force of 1 in the first stream, and type normal with a
    // line width of 10 in the plain one.
    EXPECT_EQ(stream->force(), 1.0f) << "the record's default";
    EXPECT_FALSE(stream->mainStream());

    Stream* plain = addStream("t", "");
    EXPECT_EQ(plain->streamType(), Stream::normal);
    EXPECT_EQ(plain->lineWidth(), 10.0f);
}

// Code that adds a stream without a record gets the record's defaults, also
// in the pool slot a configured stream has left.
TEST_F(StreamTest, AStreamMadeWithoutARecordHasTheRecordsDefaults)
{
    Stream* configured = addStream("configured", "streamType=\"up\" force=\"9\" lineWidth=\"2\" forceExponent=\"4\"");
    Node* node = configured->owner;
    node->removeComponent(configured, true);
    // A null record is passed, so nothing from the removed, configured stream may carry over into
    // the reused slot.
    auto* bare = static_cast<Stream*>(node->addComponent(Stream::_info.id, nullptr));
    ASSERT_NE(bare, nullptr);
    // A default-built Def is the reference, so this test follows the record if its defaults
    // change.
    const Stream::Def record;
    EXPECT_EQ(bare->streamType(), record.streamType);
    EXPECT_EQ(bare->mainStream(), record.mainStream);
    EXPECT_EQ(bare->force(), record.force);
    EXPECT_EQ(bare->lineWidth(), record.lineWidth);
    EXPECT_EQ(bare->forceExponent(), record.forceExponent);
}

TEST_F(StreamTest, StreamsListenToTheForceGridsArrival)
{
    Stream* stream = addStream("s", "");
    EventSignal* signal = Singleton<EventManager>::instance()->getEvent("forceGrid", "onAddToScene");
    // Each stream connects once to the force grid's "onAddToScene" event. The emit with a null
    // payload must be handled, and clearing the scene must leave no connection.
    EXPECT_EQ(signal->connectionCount(), 1u);
    signal->emit(nullptr);
    clearScene();
    EXPECT_EQ(signal->connectionCount(), 0u) << "left when the stream goes";
    (void)stream;
}

TEST_F(StreamTest, AClosedPathEndsOpenAndGivesTheCourse)
{
    // With autoCenter off, the three points are expected back exactly as written. The stream
    // leaves the path open even though the data asks for a closed one.
    Stream* stream = addStream("s", "", R"(<Path points="0 0, 10 5, 20 0" closed="true" autoCenter="false"/>)");
    ASSERT_NE(stream->path(), nullptr);
    EXPECT_FALSE(stream->path()->closed());
    EXPECT_EQ(stream->controlPoints(), (std::vector<glm::vec2>{{0, 0}, {10, 5}, {20, 0}}));
    EXPECT_TRUE(addStream("bare", "")->controlPoints().empty()) << "no path: no course";
}

} // namespace
