/*
 * Holds the game's symbol globals, all null at start, and fills each one in
 * createGameSymbolDatabase from FixedSymbolize on its own name. A private table lists the address
 * of each global in the same order. gameSymbolSlots hands that table out, so checks can walk all
 * gameSymbolCount entries and find any left null. Adding a symbol takes five edits that must
 * agree: the header's extern, a definition here, a table entry, a line in
 * createGameSymbolDatabase, and gameSymbolCount.
 */
#include "session/GameSymbols.h"

#include "core/Symbols.h"

namespace VarnelGames::Symbols {

// Null until createGameSymbolDatabase runs, so an identity comparison made before then compares
// against null.
const char* accomplished = nullptr;
const char* activeFlight = nullptr;
const char* alarm = nullptr;
const char* bigFishGrabbing = nullptr;
const char* buildupDash = nullptr;
const char* buildupFlap = nullptr;
const char* buildupJump = nullptr;
const char* burn = nullptr;
const char* burning = nullptr;
const char* dash = nullptr;
const char* doTheFlap = nullptr;
const char* eating = nullptr;
const char* fall = nullptr;
const char* finishFlap = nullptr;
const char* flee = nullptr;
const char* fly = nullptr;
const char* grab = nullptr;
const char* grabAnchor = nullptr;
const char* grabbed = nullptr;
const char* grabbedAnchor = nullptr;
const char* Grabber = nullptr;
const char* hunting = nullptr;
const char* idle = nullptr;
const char* idleAir = nullptr;
const char* idleGround = nullptr;
const char* inAir = nullptr;
const char* intensity = nullptr;
const char* jump = nullptr;
const char* lie = nullptr;
const char* liedown = nullptr;
const char* nosedive = nullptr;
const char* routine = nullptr;
const char* run = nullptr;
const char* skydive = nullptr;
const char* skygrab = nullptr;
const char* springLocked = nullptr;
const char* standup = nullptr;
const char* stunned = nullptr;
const char* tease = nullptr;
const char* underWater = nullptr;
const char* walk = nullptr;
const char* watergrab = nullptr;
const char* waterDamage = nullptr;

namespace {

// In creation order.
const char** const slots[gameSymbolCount] = {
    &accomplished,
    &activeFlight,
    &alarm,
    &bigFishGrabbing,
    &buildupDash,
    &buildupFlap,
    &buildupJump,
    &burn,
    &burning,
    &dash,
    &doTheFlap,
    &eating,
    &fall,
    &finishFlap,
    &flee,
    &fly,
    &grab,
    &grabAnchor,
    &grabbed,
    &grabbedAnchor,
    &Grabber,
    &hunting,
    &idle,
    &idleAir,
    &idleGround,
    &inAir,
    &intensity,
    &jump,
    &lie,
    &liedown,
    &nosedive,
    &routine,
    &run,
    &skydive,
    &skygrab,
    &springLocked,
    &standup,
    &stunned,
    &tease,
    &underWater,
    &walk,
    &watergrab,
    &waterDamage,
};

} // namespace

// Assigns all 43 globals, one call each, in the table's order. Running it again reassigns every
// one from FixedSymbolize, so the globals follow a rebuilt fixed symbol table.
void createGameSymbolDatabase()
{
    accomplished = VRN::FixedSymbolize("accomplished");
    activeFlight = VRN::FixedSymbolize("activeFlight");
    alarm = VRN::FixedSymbolize("alarm");
    bigFishGrabbing = VRN::FixedSymbolize("bigFishGrabbing");
    buildupDash = VRN::FixedSymbolize("buildupDash");
    buildupFlap = VRN::FixedSymbolize("buildupFlap");
    buildupJump = VRN::FixedSymbolize("buildupJump");
    burn = VRN::FixedSymbolize("burn");
    burning = VRN::FixedSymbolize("burning");
    dash = VRN::FixedSymbolize("dash");
    doTheFlap = VRN::FixedSymbolize("doTheFlap");
    eating = VRN::FixedSymbolize("eating");
    fall = VRN::FixedSymbolize("fall");
    finishFlap = VRN::FixedSymbolize("finishFlap");
    flee = VRN::FixedSymbolize("flee");
    fly = VRN::FixedSymbolize("fly");
    grab = VRN::FixedSymbolize("grab");
    grabAnchor = VRN::FixedSymbolize("grabAnchor");
    grabbed = VRN::FixedSymbolize("grabbed");
    grabbedAnchor = VRN::FixedSymbolize("grabbedAnchor");
    Grabber = VRN::FixedSymbolize("Grabber");
    hunting = VRN::FixedSymbolize("hunting");
    idle = VRN::FixedSymbolize("idle");
    idleAir = VRN::FixedSymbolize("idleAir");
    idleGround = VRN::FixedSymbolize("idleGround");
    inAir = VRN::FixedSymbolize("inAir");
    intensity = VRN::FixedSymbolize("intensity");
    jump = VRN::FixedSymbolize("jump");
    lie = VRN::FixedSymbolize("lie");
    liedown = VRN::FixedSymbolize("liedown");
    nosedive = VRN::FixedSymbolize("nosedive");
    routine = VRN::FixedSymbolize("routine");
    run = VRN::FixedSymbolize("run");
    skydive = VRN::FixedSymbolize("skydive");
    skygrab = VRN::FixedSymbolize("skygrab");
    springLocked = VRN::FixedSymbolize("springLocked");
    standup = VRN::FixedSymbolize("standup");
    stunned = VRN::FixedSymbolize("stunned");
    tease = VRN::FixedSymbolize("tease");
    underWater = VRN::FixedSymbolize("underWater");
    walk = VRN::FixedSymbolize("walk");
    watergrab = VRN::FixedSymbolize("watergrab");
    waterDamage = VRN::FixedSymbolize("waterDamage");
}

// Returns the table itself: entry i is the address of the i-th global, so *gameSymbolSlots()[i]
// reads its current value. The array is sized by gameSymbolCount, so an extra entry will not
// compile and a missing one leaves a null address at the end.
const char** const* gameSymbolSlots()
{
    return slots;
}

} // namespace VarnelGames::Symbols
