#pragma once
// The game's fixed symbols: state, anchor and property names that other parts
// of the game compare by identity. Each global holds the symbol of its own
// name (Symbols::idleAir is "idleAir"); they are null until
// createGameSymbolDatabase has run.

namespace VarnelGames::Symbols {

extern const char* accomplished;
extern const char* activeFlight;
extern const char* alarm;
extern const char* bigFishGrabbing;
extern const char* buildupDash;
extern const char* buildupFlap;
extern const char* buildupJump;
extern const char* burn;
extern const char* burning;
extern const char* dash;
extern const char* doTheFlap;
extern const char* eating;
extern const char* fall;
extern const char* finishFlap;
extern const char* flee;
extern const char* fly;
extern const char* grab;
extern const char* grabAnchor;
extern const char* grabbed;
extern const char* grabbedAnchor;
extern const char* Grabber;
extern const char* hunting;
extern const char* idle;
extern const char* idleAir;
extern const char* idleGround;
extern const char* inAir;
extern const char* intensity;
extern const char* jump;
extern const char* lie;
extern const char* liedown;
extern const char* nosedive;
extern const char* routine;
extern const char* run;
extern const char* skydive;
extern const char* skygrab;
extern const char* springLocked;
extern const char* standup;
extern const char* stunned;
extern const char* tease;
extern const char* underWater;
extern const char* walk;
extern const char* watergrab;
extern const char* waterDamage;

// Interns the 43 symbols (again after the fixed symbols were cleared).
void createGameSymbolDatabase();

// The globals above in creation order, for checks; 43 entries.
const char** const* gameSymbolSlots();
constexpr unsigned gameSymbolCount = 43;

} // namespace VarnelGames::Symbols
