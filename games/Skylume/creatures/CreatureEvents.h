#pragma once
// The events of the creatures, stated once: those of a creature's brain
// ("enterRoutine" is in environment/EnvironmentEvents.h, since a fish's
// buoyancy hears it) and those of its machines and behaviours. Who raises
// each and who hears it is said beside it. The texts are the data's and the
// tests' too, so they do not change.
namespace VarnelGames::CreatureEvents {

// The brain (CreatureBrain) leaving routine, entering and leaving alarm and
// accomplished, heard by the behaviours.
inline constexpr char exitRoutine[] = "exitRoutine";
inline constexpr char enterAlarm[] = "enterAlarm";
inline constexpr char exitAlarm[] = "exitAlarm";
inline constexpr char enterAccomplished[] = "enterAccomplished";
inline constexpr char exitAccomplished[] = "exitAccomplished";

// The states behaviours add to the brain: a bird's flight and teasing
// (bird/Flee), a rider grabber's knock-out (bird/RiderGrabber), a fish out
// of water and its dive (fish/FishMovement, fish/Swim, fish/DiveOnGrabbed).
inline constexpr char enterFlee[] = "enterFlee";
inline constexpr char exitFlee[] = "exitFlee";
inline constexpr char enterTease[] = "enterTease";
inline constexpr char enterKO[] = "enterKO";
inline constexpr char exitKO[] = "exitKO";
inline constexpr char enterInAir[] = "enterInAir";
inline constexpr char enterZigZag[] = "enterZigZag";
inline constexpr char exitZigZag[] = "exitZigZag";
inline constexpr char enterZigZagUp[] = "enterZigZagUp";

// A fish: turned about by its movement and heard by its swimming
// behaviours, its fin stroke, the end of its climb, its turn at a wall.
inline constexpr char forceTurnAround[] = "forceTurnAround";
inline constexpr char fin[] = "onFin";
inline constexpr char zigZagUpFinished[] = "zigZagUpFinished";
inline constexpr char swimTurnAround[] = "onSwimTurnAround";
// A fish caught and let go, as the fish's templates turn its grabable's
// attach and detach into them; heard by its swimming and its dive.
inline constexpr char fishGrabbed[] = "onFishGrabbed";
inline constexpr char fishReleased[] = "onFishReleased";

// The mammal state machine's states that a mammal's components hear
// (mammal/MammalStateMachine): a jump and a fall (MammalMovement, a lux),
// lying down and standing up (a lux), sitting (a fox).
inline constexpr char enterJump[] = "enterJump";
inline constexpr char exitJump[] = "exitJump";
inline constexpr char enterFall[] = "enterFall";
inline constexpr char enterLiedown[] = "enterLiedown";
inline constexpr char exitStandup[] = "exitStandup";
inline constexpr char enterSitdown[] = "enterSitdown";
inline constexpr char exitSitup[] = "exitSitup";

// A lux's eating and biting (mammal/Lux): its bite every so often and the
// states it adds to its mammal state machine.
inline constexpr char bite[] = "bite";
inline constexpr char enterEating[] = "enterEating";
inline constexpr char exitEating[] = "exitEating";
inline constexpr char enterBiting[] = "enterBiting";
inline constexpr char exitBiting[] = "exitBiting";

// The last intruder has left a creature's housing (Housing).
inline constexpr char firstIntruderLeft[] = "firstIntruderLeft";

// The sensor children's triggers as the mammals' templates name them: a
// ram's notice area and its hit area (mammal/Ram), a fox's notice border
// (mammal/Fox).
inline constexpr char noticeAreaEnter[] = "noticeAreaTrigger.onEnter";
inline constexpr char noticeAreaLeave[] = "noticeAreaTrigger.onLeave";
inline constexpr char hitAreaEnter[] = "hitAreaTrigger.onEnter";
inline constexpr char noticeBorderEnter[] = "noticebordertrigger.onEnter";
inline constexpr char noticeBorderLeave[] = "noticebordertrigger.onLeave";

} // namespace VarnelGames::CreatureEvents
