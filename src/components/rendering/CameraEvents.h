#pragma once
// The events of the cameras' control (ControlCamera), stated once. Who
// raises each and who hears it is said beside it. The texts are the data's
// and the tests' too, so they do not change.
namespace VRN::CameraEvents {

// Global: the level's speed zoom off and on again (the game's death
// director around a death), heard by the camera controls and the level.
inline constexpr char disableSpeedZoom[] = "disableSpeedZoom";
inline constexpr char enableSpeedZoom[] = "enableSpeedZoom";

// A camera control's view has reached its trigger's focus, in its node's
// scope (ControlCamera).
inline constexpr char cameraFocussed[] = "cameraFocussed";

} // namespace VRN::CameraEvents
