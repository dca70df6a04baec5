#pragma once
// The events the bird's components send each other on the bird's node,
// stated once: who raises each and who hears it. The texts are the data's
// and the tests' too, so they do not change. Components resolve them to
// event handles when they start; nothing looks them up per frame.
namespace VarnelGames::BirdEvents {

// The pilot's buttons (Pilot), heard by the flying movement, the animator
// and the state machine.
inline constexpr char flapPressed[] = "onFlapPressed";
inline constexpr char flapReleased[] = "onFlapReleased";
inline constexpr char grabPressed[] = "onGrabPressed";
inline constexpr char grabReleased[] = "onGrabReleased";

// The state machine (BirdStateMachine) entering and leaving its states,
// "enter" or "exit" and the state's name: those the bird's components hear.
inline constexpr char enterFly[] = "enterFly";
inline constexpr char exitActiveFlight[] = "exitActiveFlight";
inline constexpr char enterBuildupFlap[] = "enterBuildupFlap";
inline constexpr char enterDoTheFlap[] = "enterDoTheFlap";
inline constexpr char exitDoTheFlap[] = "exitDoTheFlap";
inline constexpr char enterFinishFlap[] = "enterFinishFlap";
inline constexpr char enterIdleAir[] = "enterIdleAir";
inline constexpr char exitIdleAir[] = "exitIdleAir";
inline constexpr char enterNosedive[] = "enterNosedive";
inline constexpr char exitNosedive[] = "exitNosedive";
inline constexpr char enterSkydive[] = "enterSkydive";
inline constexpr char exitSkydive[] = "exitSkydive";
inline constexpr char enterBuildupDash[] = "enterBuildupDash";
inline constexpr char exitBuildupDash[] = "exitBuildupDash";
inline constexpr char exitDash[] = "exitDash";
inline constexpr char enterGrab[] = "enterGrab";
inline constexpr char exitGrab[] = "exitGrab";
inline constexpr char enterWaterflap[] = "enterWaterflap";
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

// Heard from outside the bird's components.
// The level flow hides and shows the wings' contrails (BirdAnimator).
inline constexpr char hideContrail[] = "hideContrail";
inline constexpr char showContrail[] = "showContrail";
// The dash's sensor child "dashTrigger" touching something (BirdDashMovement).
inline constexpr char dashTriggerEnter[] = "dashTrigger.onEnter";

} // namespace VarnelGames::BirdEvents
