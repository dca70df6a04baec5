#pragma once
// The events of grabbing, and those of the families above that grabbing
// hears (it may not include them), stated once. Who raises each and who
// hears it is said beside it. The texts are the data's and the tests' too,
// so they do not change.
namespace VarnelGames::GrabEvents {

// A grabber's catch and release, on its node (Grabber), heard by a lux and
// a drownable.
inline constexpr char targetGrabbed[] = "targetGrabbed";
inline constexpr char targetReleased[] = "targetReleased";

// The names the templates give a grabable's attach and detach events
// (Grabable's "attachEvent" and "detachEvent"), heard on the held node: a
// shard, the flail, a reset position, the beacon's sucker, a target
// grabber, the hoeschn.
inline constexpr char attach[] = "onAttach";
inline constexpr char detach[] = "onDetach";

// A shard's life on its node (Shard): made, touching something (heard by
// the petrifier, life/Ruridur), taken, let go, returned to the pedestal
// (also by the drop zone).
inline constexpr char shardCreated[] = "shardCreated";
inline constexpr char shardCollision[] = "shardCollision";
inline constexpr char shardTaken[] = "shardTaken";
inline constexpr char shardReleased[] = "shardReleased";
inline constexpr char shardReturned[] = "shardReturned";

// The pedestal (ShardDropZone), heard by the campaign's and the tutorial's
// levels.
inline constexpr char pedestalActive[] = "pedestalActive";
inline constexpr char pedestalInactive[] = "pedestalInactive";
inline constexpr char pedestalFull[] = "pedestalFull";

// A reset position puts its node back (ResetPosition).
inline constexpr char reset[] = "onReset";

// The beacon's chain touching something, as the data names its contact
// event; heard by the beacon.
inline constexpr char chainCollision[] = "onChainCollision";

// A torch's fire lit and out, on its node (fire/Torch), heard by the beacon
// and its sound.
inline constexpr char fireStart[] = "onFireStart";
inline constexpr char fireStop[] = "onFireStop";

// A petrify round begins (frame/modes/RuridurRules), heard by the flail.
inline constexpr char roundStarts[] = "roundStarts";

} // namespace VarnelGames::GrabEvents
