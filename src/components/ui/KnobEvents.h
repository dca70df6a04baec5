#pragma once
// The events of the menus' knob, stated once, in the scope of the node they
// are raised on ("<node path>.<name>"). Who raises each and who hears it is
// said beside it. The texts are the data's and the tests' too, so they do
// not change.
namespace VRN::KnobEvents {

// The knob's answers on its own node, with the knob as payload (Knob), heard
// by the game's menus; the defaults of its "pressedEvent", "releasedEvent",
// "selectedEvent" and "unselectedEvent".
inline constexpr char pressed[] = "pressed";
inline constexpr char released[] = "released";
inline constexpr char selected[] = "selected";
inline constexpr char unselected[] = "unselected";

// Heard by the knob on its node: a menu shows it (the game's menus), and
// the end of its lock (the knob's own delayed event).
inline constexpr char fadeIn[] = "fadeIn";
inline constexpr char finished[] = "finished";

// The knob telling an option on the option's node (Knob), heard by the
// option (KnobOption): picked or not, lit or not, back in its place, gone.
inline constexpr char optionSelected[] = "onSelected";
inline constexpr char optionDeSelected[] = "onDeSelected";
inline constexpr char optionHighlighted[] = "onHighlighted";
inline constexpr char optionDeHighlighted[] = "onDeHighlighted";
inline constexpr char optionMoveBack[] = "moveBack";
inline constexpr char optionFadeOut[] = "fadeOut";
// The option's own delayed fade-in (KnobOption).
inline constexpr char optionFadeIn[] = "fadeIn2";
// Heard by an option from the data: switched off, moved to the middle, its
// action done.
inline constexpr char optionDisable[] = "disable";
inline constexpr char optionMoveToCenter[] = "moveToCenter";
inline constexpr char optionActionComplete[] = "actionComplete";

} // namespace VRN::KnobEvents
