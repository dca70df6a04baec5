// The capacitor as level data configures it: charges, the leak per tick,
// the clamp, the reset and renamed events.
#include "components/logic/Capacitor.h"

#include "components/logic/EventLogicFixture.h"
#include "core/properties/PropertyBase.h"

using namespace VRN;

namespace EventLogicTests {
namespace {

// make() loads "level.box" under "level" and connects `charged` to "level.box.charged" before
// returning the capacitor.
class CapacitorTest : public EventLogicFixture {
protected:
    // "level.box" (a child, so that its path is only final once the tree
    // is built) with the capacitor's attributes.
    Capacitor* make(const std::string& attributes = "")
    {
        load("<node name='level'><node name='box'><Capacitor " + attributes + "/></node></node>");
        charged.listen("level.box.charged");
        return component<Capacitor>("level.box");
    }

    // Each send adds chargeFactor to the charge; with the default, ten sends give exactly 10.
    static void charge(int n, const char* name = "level.box.charge")
    {
        for (int i = 0; i < n; ++i)
            send(name);
    }

    Listener charged;
};

// With the default capacity of 10, the charge must go above it: the 11th charge makes it 11, fires
// "charged" with the capacitor as payload and empties it to 0.
TEST_F(CapacitorTest, FiresOnceWhenTheChargesOfOneTickExceedTheCapacity)
{
    Capacitor* capacitor = make();
    ASSERT_NE(capacitor, nullptr);
    charge(10);
    EXPECT_EQ(charged.count(), 0u);
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 10.0f) << "ten is not more than the capacity";
    charge(1);
    ASSERT_EQ(charged.count(), 1u);
    EXPECT_EQ(charged.payloads[0], capacitor);
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 0.0f);
}

// 300 ticks leak one unit and the charge never goes below zero: each second's single charge is
// gone before the next, so 30 rounds end at 0 without firing.
TEST_F(CapacitorTest, LeaksPerTickSoSlowChargesNeverFire)
{
    Capacitor* capacitor = make();
    ASSERT_NE(capacitor, nullptr);
    for (int second = 0; second < 30; ++second) {
        charge(1);
        ticks(300);
    }
    EXPECT_EQ(charged.count(), 0u);
    EXPECT_NEAR(capacitor->settings().charge, 0.0f, 1e-3f) << "each charge has leaked away";
    EXPECT_GE(capacitor->settings().charge, 0.0f);

    // Half a second leaks half a unit.
    charge(3);
    ticks(150);
    EXPECT_NEAR(capacitor->settings().charge, 2.5f, 1e-3f);

    // Inactive: no leak, but charges still count.
    capacitor->setActive(false);
    // While inactive nothing leaks, so the charge stays at 2.5; nine more charges make it 11.5,
    // which is over 10 and fires.
    ticks(300);
    EXPECT_NEAR(capacitor->settings().charge, 2.5f, 1e-3f);
    charge(9);
    EXPECT_EQ(charged.count(), 1u);
}

// A property write of 25 is stored as given; the next tick clamps it to the capacity of 10 without
// sending an event, and one further charge (11) fires.
TEST_F(CapacitorTest, AChargeWrittenAboveTheCapacityIsClampedSilently)
{
    Capacitor* capacitor = make();
    ASSERT_NE(capacitor, nullptr);
    capacitor->getProperty("charge")->setString(capacitor, "25");
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 25.0f);
    ticks(1);
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 10.0f);
    EXPECT_EQ(charged.count(), 0u);
    charge(1);
    EXPECT_EQ(charged.count(), 1u);
}

// With chargeFactor 2 and capacity 5: two charges make 4 and reset clears it; after the rename,
// "hit" and "charge" add 2 each, making 4 again, and a third charge makes 6 > 5, firing "full"
// only.
TEST_F(CapacitorTest, ResetEmptiesAndRenamedEventsAllCharge)
{
    Capacitor* capacitor = make("chargeFactor='2' capacity='5' chargedEvent='full'");
    ASSERT_NE(capacitor, nullptr);
    Listener full;
    full.listen("level.box.full");
    charge(2);
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 4.0f);
    send("level.box.reset");
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 0.0f);

    capacitor->getProperty("chargeEvent")->setString(capacitor, "hit");
    EXPECT_STREQ(capacitor->chargeEvent(), "hit");
    charge(1, "level.box.hit");
    charge(1, "level.box.charge");
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 4.0f) << "both names charge";
    charge(1, "charge");
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 4.0f) << "the bare name is not the node's event";
    charge(1, "level.box.hit");
    EXPECT_EQ(full.count(), 1u);
    EXPECT_EQ(charged.count(), 0u);
}

// With capacity 1 and no charged name, two charges (2 > 1) empty the capacitor and no event is
// sent.
TEST_F(CapacitorTest, WithoutAChargedNameItEmptiesWithoutAnEvent)
{
    Capacitor* capacitor = make("chargedEvent='' capacity='1'");
    ASSERT_NE(capacitor, nullptr);
    charge(2);
    EXPECT_FLOAT_EQ(capacitor->settings().charge, 0.0f);
    EXPECT_EQ(charged.count(), 0u);
}

} // namespace
} // namespace EventLogicTests
