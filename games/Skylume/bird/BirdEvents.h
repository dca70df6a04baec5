#pragma once
// The events on a bird's node, stated once: those the bird's components send
// each other, and those the families above send the bird or hear from it
// (they may include the bird; the bird may not include them). Who raises
// each and who hears it is said beside it. The texts are the data's and the
// tests' too, so they do not change. Components resolve them to event
// handles when they start; nothing looks them up per frame.
namespace VarnelGames::BirdEvents {

// The pilot's buttons (Pilot), heard by the flying movement, the animator,
// the state machine, the grabber, the beacon sucker and the flap button of
// the head-up display.
inline constexpr char flapPressed[] = "onFlapPressed";
inline constexpr char flapReleased[] = "onFlapReleased";
inline constexpr char grabPressed[] = "onGrabPressed";
inline constexpr char grabReleased[] = "onGrabReleased";

// The state machine (BirdStateMachine) entering and leaving its states,
// "enter" or "exit" and the state's name: those heard on a bird. A creature
// bird's brain raises some of them itself (creatures/bird).
inline constexpr char enterFly[] = "enterFly";
inline constexpr char exitActiveFlight[] = "exitActiveFlight";
inline constexpr char enterBuildupFlap[] = "enterBuildupFlap";
inline constexpr char enterDoTheFlap[] = "enterDoTheFlap";
inline constexpr char exitDoTheFlap[] = "exitDoTheFlap";
inline constexpr char enterFinishFlap[] = "enterFinishFlap";
inline constexpr char exitFinishFlap[] = "exitFinishFlap";
inline constexpr char enterIdleAir[] = "enterIdleAir";
inline constexpr char exitIdleAir[] = "exitIdleAir";
inline constexpr char enterIdleGround[] = "enterIdleGround";
inline constexpr char enterSpringLocked[] = "enterSpringLocked";
inline constexpr char enterNosedive[] = "enterNosedive";
inline constexpr char exitNosedive[] = "exitNosedive";
inline constexpr char enterSkydive[] = "enterSkydive";
inline constexpr char exitSkydive[] = "exitSkydive";
inline constexpr char enterBuildupDash[] = "enterBuildupDash";
inline constexpr char exitBuildupDash[] = "exitBuildupDash";
inline constexpr char exitDash[] = "exitDash";
inline constexpr char enterStunned[] = "enterStunned";
inline constexpr char exitStunned[] = "exitStunned";
inline constexpr char enterUnderWater[] = "enterUnderWater";
inline constexpr char enterWaterflap[] = "enterWaterflap";
inline constexpr char enterWaterDamage[] = "enterWaterDamage";
inline constexpr char exitWaterDamage[] = "exitWaterDamage";
// The three grab states (grab, skygrab, watergrab, grabbedGrab) announce
// themselves under one name.
inline constexpr char enterGrab[] = "enterGrab";
inline constexpr char exitGrab[] = "exitGrab";
inline constexpr char enterDead[] = "enterDead";
inline constexpr char exitDead[] = "exitDead";

// The components' answers that move the state machine on.
// The flying movement: a flap starts.
inline constexpr char buildupFlap[] = "buildupFlap";
// The animator: a wing stroke's part has played out.
inline constexpr char buildupFlapFinished[] = "buildupFlapFinished";
inline constexpr char doTheFlapFinished[] = "doTheFlapFinished";
inline constexpr char finishFlapFinished[] = "finishFlapFinished";
// The dash movement: its wind-up and the dash are over.
inline constexpr char buildupDashFinished[] = "buildupDashFinished";
inline constexpr char dashFinished[] = "dashFinished";

// What moves the state machine from outside the bird's components.
// The stunnable (life/Stunnable): a stun begins.
inline constexpr char stun[] = "stun";
// The end of a hit's sequence (life/DeathDirector, life/Stunnable, the
// twister, a level's own flow): the bird flies on.
inline constexpr char recover[] = "recover";
// The end of the death sequence (life/DeathDirector): the bird is dead.
inline constexpr char die[] = "die";
// A shard or gool burns the bird (life/Ruridur, for its petrifier).
inline constexpr char killedByShard[] = "killedByShard";
// A petrified bird thaws (life/Ruridur); heard by the playable character and
// the respawn too.
inline constexpr char revive[] = "onRevive";

// The playable character's deaths (PlayableCharacter::kill): the cause,
// then "onDeath", each with the character as payload.
inline constexpr char offscreenDeath[] = "onOffscreenDeath";
inline constexpr char burnDeath[] = "onBurnDeath";
inline constexpr char ruridurDeath[] = "onRuridurDeath";
inline constexpr char suicideDeath[] = "onSuicideDeath";
inline constexpr char death[] = "onDeath";

// What the playable character hears from above: its camera trigger's
// events as the bird's template names them, its fire lit (fire/Burnable,
// on any burnable's node), a petrifier's catch (life/Ruridur), the end of a
// respawn (life/Respawn, heard by its health too) and the respawn's
// announcement of a bird (life/Respawn, unscoped, the bird's node as
// payload).
inline constexpr char onScreen[] = "onScreen";
inline constexpr char offScreen[] = "offScreen";
inline constexpr char ignition[] = "onIgnition";
inline constexpr char ruridurKill[] = "ruridurKill";
inline constexpr char respawnFinished[] = "respawnFinished";
inline constexpr char indicatingRespawn[] = "onIndicatingRespawn";

// Heard from outside the bird's components.
// The level flow hides and shows the wings' contrails (BirdAnimator).
inline constexpr char hideContrail[] = "hideContrail";
inline constexpr char showContrail[] = "showContrail";
// The dash's sensor child "dashTrigger" touching something (BirdDashMovement).
inline constexpr char dashTriggerEnter[] = "dashTrigger.onEnter";

// Raised by the bird on another node: a dashing bird strikes it
// (BirdDashMovement::Hit), heard by the stunnable there.
inline constexpr char hitByDash[] = "hitByDash";

} // namespace VarnelGames::BirdEvents
