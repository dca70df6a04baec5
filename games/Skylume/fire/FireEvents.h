#pragma once
// The events of fire that only fire hears, stated once (a torch's and a
// burnable's own answers are in grab/GrabEvents.h and
// environment/EnvironmentEvents.h, beside the lower families that hear
// them). The texts are the data's and the tests' too, so they do not change.
namespace VarnelGames::FireEvents {

// The sensor children's triggers as the templates name them: a torch's
// flame (Torch) and a candle's beacon sensor (Candle).
inline constexpr char fireTriggerStay[] = "fireTrigger.onStay";
inline constexpr char fireTriggerLeave[] = "fireTrigger.onLeave";
inline constexpr char beaconTriggerEnter[] = "beaconTrigger.onEnter";

} // namespace VarnelGames::FireEvents
