// The sound positioner: its group per node path and the place of its node's
// positional voices, heard through the offline mixer.
#include "components/audio/SoundPositioner.h"

#include "components/audio/AudioNodes.h"
#include "components/audio/SoundEvent.h"
#include "platform/sound/Audio.h"

#include <cmath>

using namespace VRN;

namespace {

class Positioner : public AudioNodes {
protected:
    void SetUp() override
    {
        AudioNodes::SetUp();
        hum = addSound("hum", SoundFiles::constant(48000, 0.5f), 48000, true);
        manager->setListenerPosition({0.0f, 0.0f}, {0.0f, 0.0f}, 0);
    }

    // One frame's positioning, then a few frames of mix; the level of the
    // last frame on each side.
    glm::vec2 heard()
    {
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_512);
        out->clearSamples();
        out->render(16);
        return {left(15), right(15)};
    }

    Sound* hum = nullptr;
};

TEST_F(Positioner, OneGroupPerNodePathUnderEnvironment)
{
    Node* root = build("<node name='ball'><SoundPositioner/><SoundPositioner/>"
                       "<SoundEvent sound='hum' soundType='positional'/></node>");
    auto* positioner = component<SoundPositioner>("ball");
    ASSERT_NE(positioner, nullptr);
    EXPECT_STREQ(positioner->groupName(), "ball.positional");
    Audio::Group* registered = manager->getChannelGroup(positioner->groupName());
    ASSERT_NE(registered, nullptr);
    root->callInit(nullptr, INIT_TREE_BUILT);
    EXPECT_EQ(manager->getChannelGroup(positioner->groupName()), registered) << "a second init keeps the group";

    auto* event = component<SoundEvent>("ball");
    event->play(1.0f);
    EXPECT_EQ(event->voice().voice().group(), registered);
    EXPECT_GT(heard().x, 0.0f);
    manager->getChannelGroup(FixedSymbolize("environment"))->setVolume(0.0f);
    EXPECT_EQ(heard(), glm::vec2(0.0f)) << "the group hangs below \"environment\"";
}

TEST_F(Positioner, AVoiceRightOfTheCameraIsOnTheRightQuieterAndNeverNearerThanTheListenerHeight)
{
    build("<node name='ball'><SoundPositioner/><SoundEvent sound='hum' soundType='positional'/></node>");
    Node* ball = Singleton<NodeManager>::instance()->getNode("ball");
    component<SoundEvent>("ball")->play(1.0f);
    const glm::vec2 below = heard();
    EXPECT_GT(below.x, 0.0f);
    EXPECT_FLOAT_EQ(below.x, below.y) << "right under the listener: centred";

    ball->setPosition({50.0f, 0.0f});
    const glm::vec2 right = heard();
    EXPECT_GT(right.y, right.x) << "on the right";
    EXPECT_LT(right.x + right.y, below.x + below.y) << "and quieter";

    // 10 units below the listener with distances 5 to 15: halfway out, so
    // half the level of the same voice with distances 10 to 15.
    ball->setPosition({0.0f, 0.0f});
    build("<node name='near'><SoundPositioner/><SoundEvent sound='hum' soundType='positional' distances='5 15'/></node>",
          false);
    build("<node name='far'><SoundPositioner/><SoundEvent sound='hum' soundType='positional' distances='10 15'/></node>",
          false);
    component<SoundEvent>("ball")->stop();
    component<SoundEvent>("near")->play(1.0f);
    const float nearLevel = heard().x;
    component<SoundEvent>("near")->stop();
    component<SoundEvent>("far")->play(1.0f);
    const float farLevel = heard().x;
    EXPECT_GT(farLevel, 0.0f);
    EXPECT_NEAR(nearLevel, 0.5f * farLevel, 1e-4f);
}

TEST_F(Positioner, AChildIsPlacedAtItsPositionRelativeToItsParent)
{
    // The listener is over the child's local place; its world place, 100
    // units to the right, is out of reach.
    build("<node name='cart' position='100 0'><node name='wheel' position='5 0'><SoundPositioner/>"
          "<SoundEvent sound='hum' soundType='positional' distances='1 20'/></node></node>");
    manager->setListenerPosition({5.0f, 0.0f}, {0.0f, 0.0f}, 0);
    component<SoundEvent>("cart.wheel")->play(1.0f);
    const glm::vec2 level = heard();
    EXPECT_GT(level.x, 0.0f);
    EXPECT_FLOAT_EQ(level.x, level.y);
}

TEST_F(Positioner, ALevelChangeDropsTheGroupAndTheSamePathRegistersItAgain)
{
    build("<node name='ball'><SoundPositioner/></node>");
    const char* name = Symbolize("ball.positional");
    ASSERT_NE(manager->getChannelGroup(name), nullptr);
    manager->stop();
    EXPECT_EQ(manager->getChannelGroup(name), nullptr);
    Singleton<ComponentManager>::instance()->updateComponents(UPDATE_512); // a positioner left over does no harm

    build("<node name='ball'><SoundPositioner/><SoundEvent sound='hum' soundType='positional'/></node>");
    ASSERT_NE(manager->getChannelGroup(name), nullptr);
    component<SoundEvent>("ball")->play(1.0f);
    EXPECT_GT(heard().x, 0.0f);
}

} // namespace
