// Sound events configured from XML as levels do, over the offline mixer.
#include "components/audio/SoundEvent.h"

#include "audio/SoundService.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "componentsystem/ComponentManager.h"
#include "platform/sound/Audio.h"

#include <tinyxml.h>

#include <cstdlib>
#include <set>

using namespace VRN;

namespace {

class SoundEvents : public SoundService {
protected:
    void SetUp() override
    {
        // Fresh component pools and a 64-node scene in state 0 are set up before the sound service
        // starts; TearDown undoes these steps.
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<NodeManager>::instance()->initScene(64);
        Singleton<NodeManager>::instance()->setSceneState(0);
        SoundService::SetUp();
        blip = addSound("blip", SoundFiles::constant(441, 0.5f), 44100); // 10 ms
        hum = addSound("hum", SoundFiles::constant(88200, 0.25f), 44100, true); // 2 s, looping
    }

    void TearDown() override
    {
        // Nodes are deleted before the scene shrinks to 0 and the pools are recreated, and events
        // are cleared so that no handler outlives its component.
        Singleton<NodeManager>::instance()->deleteAll();
        Singleton<NodeManager>::instance()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<EventManager>::instance()->clear();
        SoundService::TearDown();
    }

    // "world.bird" with the given SoundEvent attributes, its tree built; the
    // nodes made before are deleted.
    SoundEvent* make(const std::string& attributes)
    {
        // Deleting the earlier nodes first means that "world.bird" can only resolve to the node
        // built here.
        Singleton<NodeManager>::instance()->deleteAll();
        const std::string xml = "<node name='world'><node name='bird'><SoundEvent " + attributes + "/></node></node>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        Node* world = Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
        EXPECT_NE(world, nullptr);
        // Runs the tree-built stage of init over the whole tree, as a level load does, before any
        // test touches the component.
        world->callInit(nullptr, INIT_TREE_BUILT);
        bird = Singleton<NodeManager>::instance()->getNode("world.bird");
        EXPECT_NE(bird, nullptr);
        return bird ? bird->getComponent<SoundEvent>() : nullptr;
    }

    // Lets the mixer run past a blip and delivers the voice ends.
    void finishBlip()
    {
        // At the 48 kHz mix rate, 1000 frames come to about 20.8 ms, well past the 10 ms blip;
        // update then delivers the voice ends, so isPlaying turns false.
        out->render(1000);
        manager->update();
    }

    // Node events are named by the node path followed by the event, as in "world.bird.go".
    static void send(const char* name) { Singleton<EventManager>::instance()->emitEvent(Symbolize(name), nullptr); }

    Sound* blip = nullptr;
    Sound* hum = nullptr;
    Node* bird = nullptr;
};

TEST_F(SoundEvents, ASingleInstanceOneShotCountsItsRequesters)
{
    SoundEvent* event = make("sound='blip' singleInstance='true'");
    ASSERT_NE(event, nullptr);
    event->play(1.0f);
    EXPECT_TRUE(event->isPlaying());
    EXPECT_EQ(event->playCount(), 1);
    finishBlip();
    EXPECT_FALSE(event->isPlaying());

    // The finished blip left one requester counted, so this play only raises the count to 2 and
    // starts nothing. Each stop takes one away, and only at 0 does a play start a voice again.
    event->play(1.0f);
    EXPECT_EQ(event->playCount(), 2);
    EXPECT_FALSE(event->isPlaying()) << "counted, not started";
    event->stop();
    EXPECT_EQ(event->playCount(), 1);
    event->stop();
    EXPECT_EQ(event->playCount(), 0);
    event->play(1.0f);
    EXPECT_TRUE(event->isPlaying()) << "starts again";
    EXPECT_EQ(event->playCount(), 1);
}

TEST_F(SoundEvents, ASingleInstanceLoopStopsWithTheLastStop)
{
    SoundEvent* event = make("sound='hum' singleInstance='true'");
    event->play(1.0f);
    event->play(1.0f);
    // While the looping voice sounds, a second play is neither counted nor started, so a single
    // stop ends it.
    EXPECT_EQ(event->playCount(), 1) << "a playing voice is never doubled";
    event->stop();
    EXPECT_FALSE(event->isPlaying());

    // Without the flag the count only records; stopping an idle event is harmless.
    SoundEvent* plain = make("sound='blip'");
    plain->stop();
    plain->stop();
    // Without singleInstance, stop lowers the count even below zero, and play still starts a voice
    // regardless.
    EXPECT_EQ(plain->playCount(), -2);
    plain->play(1.0f);
    EXPECT_TRUE(plain->isPlaying());
}

TEST_F(SoundEvents, ACountedVoiceGoesWithItsComponent)
{
    SoundEvent* event = make("sound='hum' singleInstance='true'");
    event->play(1.0f);
    // The hum loops for 2 s, so it still sounds here, and the second play finds it playing.
    finishBlip();
    event->play(1.0f);
    ASSERT_TRUE(event->isPlaying());
    // The voice handle is copied out before the component is removed, so the voice can still be
    // checked afterwards.
    const Audio::Voice voice = event->voice().voice();
    bird->removeComponent(event, true);
    EXPECT_FALSE(voice.isPlaying()) << "stopped in deInit although still counted";
    manager->update();
}

TEST_F(SoundEvents, OffsetRangeSeeksOnlyAboveTheTolerance)
{
    struct Case {
        const char* range;
        float position;
    };
    // "0 0" draws no offset, a range below the tolerance is not sought either, and a range of
    // 1000000 to 1000000 seeks exactly to 1000000.
    const Case cases[] = {{"0 0", 0.0f}, {"0 0.0000005", 0.0f}, {"1000000 1000000", 1000000.0f}};
    for (const Case& c : cases) {
        SoundEvent* event = make(std::string("sound='hum' offsetRange='") + c.range + "'");
        // The seed fixes the offset draw that the play makes.
        std::srand(7);
        event->play(1.0f);
        EXPECT_EQ(event->voice().getPosition(), c.position) << c.range;
        event->stop();
    }
}

TEST_F(SoundEvents, TheSoundTypeChoosesGroupAndMode)
{
    SoundEvent* placed = make("sound='hum' soundType='positional' distances='5 80'");
    // A positional event takes a group named by its node path followed by ".positional".
    EXPECT_STREQ(placed->channelGroup(), "world.bird.positional");
    EXPECT_TRUE(placed->positional());
    // The group is registered under "environment" before the play, so the voice can be placed in
    // it.
    manager->registerChannelGroup(placed->channelGroup(), FixedSymbolize("environment"), false);
    placed->play(1.0f);
    EXPECT_EQ(placed->voice().voice().group(), manager->getChannelGroup(placed->channelGroup()));

    // The distances reach the voice: 70 units away is heard, 90 is not.
    manager->setListenerPosition({0.0f, 0.0f}, {0.0f, 0.0f}, 0);
    // With distances 5 to 80, a voice 70 units from the listener is within reach, and one at 90 is
    // beyond it.
    manager->set2DAttributes({70.0f, 0.0f}, {0.0f, 0.0f}, placed->channelGroup());
    out->render(10);
    EXPECT_GT(right(5), 0.0f);
    manager->set2DAttributes({90.0f, 0.0f}, {0.0f, 0.0f}, placed->channelGroup());
    out->render(10);
    // Frame 15 lies in the second render, after the move to 90.
    EXPECT_EQ(right(15), 0.0f);

    struct Case {
        const char* type;
        const char* group;
    };
    // Each non-positional type maps to the group of the same name, except "none", which maps to
    // "master".
    for (const Case& c : {Case{"music", "music"}, Case{"menu", "menu"}, Case{"none", "master"},
             Case{"environment", "environment"}}) {
        SoundEvent* event = make(std::string("sound='blip' soundType='") + c.type + "'");
        EXPECT_STREQ(event->channelGroup(), c.group) << c.type;
        EXPECT_FALSE(event->positional());
        event->play(1.0f);
        EXPECT_EQ(event->voice().voice().group(), manager->getChannelGroup(FixedSymbolize(c.group))) << c.type;
        EXPECT_TRUE(event->voice().getMode() & Audio::MODE_FLAT) << "flat";
    }
}

TEST_F(SoundEvents, VolumeReachesALiveVoiceAndScalesNewOnes)
{
    SoundEvent* event = make("sound='hum' volume='0.8'");
    event->play(0.5f);
    // The event's volume times the play's scale: 0.8 × 0.5 = 0.4.
    EXPECT_FLOAT_EQ(event->voice().getVolume(), 0.4f);
    PropertyBase* volume = Singleton<PropertyManager>::instance()->get("SoundEvent", "volume");
    ASSERT_NE(volume, nullptr);
    volume->setString(event, "0.5");
    // A changed volume reaches the live voice as the plain value, 0.5, without the 0.5 scale from
    // the play.
    EXPECT_FLOAT_EQ(event->voice().getVolume(), 0.5f) << "changed at once";
    event->setPitch(1.0f);
    // Pitch 1 on a 44.1 kHz sound reads back as 44100 / 48000 = 0.91875 against the 48 kHz mix.
    EXPECT_FLOAT_EQ(event->voice().getPitch(), 44100.0f / 48000.0f);
}

// Each start varies around the event's values by up to the variations:
// frequency in Hz, volume and pan; without variations every start is alike,
// and a nonsensical variation is none.
TEST_F(SoundEvents, EachStartVariesWithinTheVariations)
{
    struct Row {
        const char* variations;
        bool varies;
    } rows[] = {{"0 0 0", false}, {"4410 0.2 0.5", true}, {"nan -1 inf", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variations);
        SoundEvent* event = make(std::string("sound='blip' volume='0.5' pitch='1' variations='") + row.variations + "'");
        ASSERT_NE(event, nullptr);
        std::set<float> pitches, volumes, pans;
        for (int i = 0; i < 12; ++i) {
            event->play(1.0f);
            const float pitch = event->voice().getPitch();
            const float volume = event->voice().getVolume();
            const float pan = event->voice().getPan();
            // Pitch 1 reads back as the voice's 44.1 kHz over the mix's 48 kHz.
            EXPECT_NEAR(pitch, 44100.0f / 48000.0f, 4410.0f / 48000.0f + 1e-5f);
            EXPECT_NEAR(volume, 0.5f, 0.2f + 1e-5f);
            EXPECT_NEAR(pan, 0.0f, 0.5f + 1e-5f);
            pitches.insert(pitch);
            volumes.insert(volume);
            pans.insert(pan);
            event->stop();
            // Stopping and then running the mix past the blip makes every loop start a fresh voice
            // with fresh draws.
            finishBlip();
        }
        // Twelve starts without variation have to give a single value for each of pitch, volume
        // and pan.
        EXPECT_EQ(pitches.size() > 1, row.varies);
        EXPECT_EQ(volumes.size() > 1, row.varies);
        EXPECT_EQ(pans.size() > 1, row.varies);
    }
}

TEST_F(SoundEvents, NodeEventsPlayAndStop)
{
    SoundEvent* event = make("sound='blip' playEvent='go' stopEvent='halt'");
    send("world.bird.go");
    ASSERT_TRUE(event->isPlaying());
    const Audio::Voice first = event->voice().voice();
    send("world.bird.go");
    EXPECT_EQ(event->voice().voice(), first) << "a second event does nothing while it plays";
    finishBlip();
    send("world.bird.go");
    EXPECT_TRUE(event->isPlaying()) << "after the end, the next event starts it again";
    send("world.bird.halt");
    EXPECT_FALSE(event->isPlaying());

    // Moving the play event leaves the old one.
    event->setPlayEvent(Symbolize("land"));
    send("world.bird.go");
    EXPECT_FALSE(event->isPlaying());
    send("world.bird.land");
    EXPECT_TRUE(event->isPlaying());
    // No play event: no node event plays it.
    send("world.bird.halt");
    event->setPlayEvent(nullptr);
    EXPECT_EQ(event->playEvent(), nullptr);
    send("world.bird.land");
    send("world.bird.go");
    EXPECT_FALSE(event->isPlaying());

    // The callbacks.
    PropertyBase* stop = Singleton<PropertyManager>::instance()->get("SoundEvent", "stop");
    ASSERT_NE(stop, nullptr);
    // stop and play are also exposed as property callbacks that take the component to act on.
    stop->call(event);
    EXPECT_FALSE(event->isPlaying());
    Singleton<PropertyManager>::instance()->get("SoundEvent", "play")->call(event);
    EXPECT_TRUE(event->isPlaying());
}

TEST_F(SoundEvents, UnknownSoundsResolveToTheDefaultOrKeepTheLastOne)
{
    SoundEvent* event = make("sound='hum'");
    EXPECT_EQ(event->resolvedSound(), hum);
    event->setSound(Symbolize("nothingLikeIt"));
    // An unknown name with no defaultSound loaded leaves the resolved sound as it was.
    EXPECT_EQ(event->resolvedSound(), hum) << "no default loaded: the last sound stays";
    Sound* fallback = addSound("defaultSound", SoundFiles::constant(100, 0.5f), 48000);
    event->setSound(Symbolize("stillNothing"));
    EXPECT_EQ(event->resolvedSound(), fallback);
    event->stopLoop(); // on an idle event: nothing
    EXPECT_FALSE(event->isPlaying());
}

TEST_F(SoundEvents, StopLoopLetsALoopFinishItsPass)
{
    SoundEvent* event = make("sound='hum'");
    event->play(1.0f);
    event->stopLoop();
    // One 2 s pass of the hum takes 96000 frames at 48 kHz; the extra 2000 frames give room past
    // its end before update delivers that end.
    out->render(48000 * 2 + 2000);
    manager->update();
    EXPECT_FALSE(event->isPlaying());
}

TEST_F(SoundEvents, TheDefinitionRoundTrips)
{
    SoundEvent* event = make("sound='hum' playEvent='go' volume='0.3' pan='-0.5' pitch='2' variations='1 2 3' "
                             "offsetRange='10 20' soundType='music' distances='1 9' priority='200' singleInstance='true'");
    auto* def = static_cast<SoundEvent::Def*>(event->createDef());
    EXPECT_STREQ(def->sound, "hum");
    EXPECT_STREQ(def->playEvent, "go");
    // No stopEvent was given, so the field stays null.
    EXPECT_EQ(def->stopEvent, nullptr);
    EXPECT_FLOAT_EQ(def->volume, 0.3f);
    EXPECT_FLOAT_EQ(def->pan, -0.5f);
    EXPECT_FLOAT_EQ(def->pitch, 2.0f);
    EXPECT_EQ(def->variations, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(def->offsetRange, glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(def->soundType, SoundEvent::MUSIC);
    EXPECT_EQ(def->distances, glm::vec2(1.0f, 9.0f));
    EXPECT_EQ(def->priority, 200);
    EXPECT_TRUE(def->singleInstance);
    delete def;
    const auto* defaults = static_cast<const SoundEvent::Def*>(event->defaultDef());
    EXPECT_STREQ(defaults->sound, "defaultSound");
    EXPECT_EQ(defaults->soundType, SoundEvent::ENVIRONMENT);
}

} // namespace
