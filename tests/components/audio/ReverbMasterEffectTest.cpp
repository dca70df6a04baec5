// The reverb component: the shared count of live components, the values it
// hands the sound manager, and the tail heard through the offline mixer.
#include "components/audio/ReverbMasterEffect.h"

#include "components/audio/AudioNodes.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/sound/Audio.h"

#include <cmath>

using namespace VRN;

namespace {

class Reverb : public AudioNodes {
protected:
    void SetUp() override
    {
        AudioNodes::SetUp();
        ReverbMasterEffect::referenceCount = 0;
        build("<node name='cave'><ReverbMasterEffect name='A' decayTime='2' room='0.5'/>"
              "<ReverbMasterEffect name='B' decayTime='5' room='0.25'/></node>");
        Node* cave = Singleton<NodeManager>::instance()->getNode("cave");
        a = static_cast<ReverbMasterEffect*>(cave->getComponentThatImplements(ReverbMasterEffect::_info.id, "A"));
        b = static_cast<ReverbMasterEffect*>(cave->getComponentThatImplements(ReverbMasterEffect::_info.id, "B"));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }

    void TearDown() override
    {
        AudioNodes::TearDown();
        ReverbMasterEffect::referenceCount = 0;
    }

    Audio::Effect* effect() const { return manager->effect(SoundManager::REVERB); }
    bool on() const { return !effect()->bypass(); }
    float decay() const { return effect()->parameter(Audio::REVERB_DECAY); }

    static void call(ReverbMasterEffect* component, const char* callback)
    {
        PropertyBase* property = Singleton<PropertyManager>::instance()->get("ReverbMasterEffect", callback);
        ASSERT_NE(property, nullptr) << callback;
        property->call(component);
    }

    ReverbMasterEffect* a = nullptr;
    ReverbMasterEffect* b = nullptr;
};

TEST_F(Reverb, TheLastSwitchedOnGivesTheValuesAndTheLastSwitchedOffBypasses)
{
    EXPECT_FALSE(on()) << "loading stores the values without touching the reverb";
    EXPECT_EQ(decay(), 1.0f);

    // A on, B on, A off: still on with B's values; B off: bypassed.
    call(a, "switchOn");
    EXPECT_TRUE(on());
    EXPECT_EQ(decay(), 2.0f);
    call(b, "switchOn");
    call(a, "switchOff");
    EXPECT_TRUE(on());
    EXPECT_EQ(decay(), 5.0f);
    EXPECT_EQ(ReverbMasterEffect::referenceCount, 1u);
    call(b, "switchOff");
    EXPECT_FALSE(on());

    // A on, B on, B off: still on with B's values until one of A's setters runs.
    a->switchOn();
    b->switchOn();
    b->switchOff();
    EXPECT_TRUE(on());
    EXPECT_EQ(decay(), 5.0f);
    a->setDecayTime(3.0f);
    EXPECT_EQ(decay(), 3.0f);

    // Twice is once; a switch-off at 0 stays at 0 and bypasses.
    a->switchOn();
    EXPECT_EQ(ReverbMasterEffect::referenceCount, 1u);
    a->switchOff();
    a->switchOff();
    EXPECT_EQ(ReverbMasterEffect::referenceCount, 0u);
    EXPECT_FALSE(on());
}

TEST_F(Reverb, AChangeWhileOffOnlyStoresAndSwitchingOnPushesAllSeven)
{
    a->setDecayTime(7.0f);
    EXPECT_EQ(decay(), 1.0f);
    EXPECT_EQ(a->decayTime(), 7.0f);

    a->setDryLevel(0.5f);
    a->setWetLevel(2.0f);
    a->setRoom(0.0f);
    a->setDelay(0.05f);
    a->setDiffusion(0.5f);
    a->setDensity(0.25f);
    a->switchOn();
    struct Case {
        unsigned parameter;
        float expected; // in the layer's units: millibels, seconds, percent
    };
    const Case cases[] = {
        {Audio::REVERB_DRY, 1000.0f * std::log(0.5f)},
        {Audio::REVERB_LEVEL, 2000.0f},
        {Audio::REVERB_ROOM, -10000.0f},
        {Audio::REVERB_DECAY, 7.0f},
        {Audio::REVERB_DELAY, 0.05f},
        {Audio::REVERB_DIFFUSION, 50.0f},
        {Audio::REVERB_DENSITY, 25.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(effect()->parameter(c.parameter), c.expected, 1e-3) << "parameter " << c.parameter;

    // Live, a setter reaches the layer at once; through the property too.
    PropertyBase* room = Singleton<PropertyManager>::instance()->get("ReverbMasterEffect", "room");
    ASSERT_NE(room, nullptr);
    room->setString(a, "1");
    EXPECT_EQ(effect()->parameter(Audio::REVERB_ROOM), 0.0f);
}

TEST_F(Reverb, ALiveComponentThatGoesSwitchesItselfOff)
{
    a->switchOn();
    b->switchOn();
    Node* cave = Singleton<NodeManager>::instance()->getNode("cave");
    cave->removeComponent(b, true);
    EXPECT_EQ(ReverbMasterEffect::referenceCount, 1u);
    EXPECT_TRUE(on());
    // The level goes: the reverb does not stay on into the next one.
    Singleton<NodeManager>::instance()->deleteAll();
    EXPECT_EQ(ReverbMasterEffect::referenceCount, 0u);
    EXPECT_FALSE(on());
}

TEST_F(Reverb, TheReverbAddsATailThatBypassRemoves)
{
    Sound* burst = addSound("burst", SoundFiles::tone(4800, 440.0f, 48000), 48000); // 0.1 s
    a->setRoom(1.0f);
    auto tail = [&] {
        SoundChannel voice;
        out->clearSamples();
        burst->play(&voice, false);
        out->render(4800 + 12000);
        double energy = 0.0;
        for (size_t i = 4800 + 2400; i < 4800 + 12000; ++i)
            energy += double(left(i)) * left(i) + double(right(i)) * right(i);
        manager->update();
        return energy;
    };
    a->switchOn();
    EXPECT_GT(tail(), 1.0) << "the burst rings on";
    a->switchOff();
    EXPECT_EQ(tail(), 0.0) << "bypassed, nothing follows the burst";
}

} // namespace
