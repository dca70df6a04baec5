#pragma once
// A component's values checked by the rows of its type, through the door
// every value from data passes (CheckedParse): a value that cannot be used
// is replaced, with one line (type, node, property, value and what is used
// instead) per component node, property and value, so a template spawned
// again and again says it once. Texts from data are checked where they are
// read; these are for records applied and for setters called by events or
// actions, never for a per-frame path.
#include "componentsystem/Component.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace VRN::LevelValues {

// Every number and vector the component's type (and its parents) reflects,
// by the option text of its row: one without a number becomes the type's
// default, and so does one at or below "above=" (a time scale of 0 would
// stop the game); one below "atLeast=" becomes that bound (for a vector,
// each end); a number above "atMost=" becomes that ceiling (a count that
// sizes storage or makes nodes, bodies or links: whole numbers, signed or
// not, are checked too); a vector with "ordered=1" is a range whose swapped
// ends are put in order. What a component calls when its record is applied.
void checkSettings(Component& component);

// One value a setter is given (events and actions set properties at run
// time), checked by the options of the row named `property`, as
// checkSettings checks it. False when it was replaced. Looks the row up by
// its name: not for a per-frame path.
bool setting(const Component& component, const char* property, float& value);
bool setting(const Component& component, const char* property, glm::vec2& value);
bool setting(const Component& component, const char* property, uint32_t& value);

// A count the running level's configuration gives (a key of its root group,
// "shardsInArea"), where it sizes storage: false when no file defines it.
// One above `maximum` becomes the maximum, with one line naming the key, the
// file's scope and the value, however many components read it.
bool configuredCount(const char* key, uint32_t maximum, uint32_t& value);

// A number without a number becomes the fallback, one below the minimum the
// minimum. False when the value was replaced.
bool number(const Component& component, const char* property, float& value, float fallback,
            float minimum = -3.0e38f);
// A factor or span that must stay above `bound`: one at or below it, or
// without a number, becomes the fallback. False when it was replaced.
bool above(const Component& component, const char* property, float& value, float bound, float fallback);
// The ends of a range (each already checked): swapped ends are put in order.
bool ordered(const Component& component, const char* lowName, float& low, const char* highName, float& high);

} // namespace VRN::LevelValues
