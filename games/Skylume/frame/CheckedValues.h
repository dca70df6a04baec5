#pragma once
// Guards for the numbers a game component reads from its level: a value
// that cannot be used is replaced where it enters, with one line naming the
// component, its node, the property, the value and what is used instead.
// Each returns whether the value was kept. They are for load time and for
// setters called by events, never for a per-frame path.
#include "componentsystem/Component.h"
#include "platform/Logger.h"

#include <glm/vec2.hpp>

#include <cmath>

namespace VarnelGames::CheckedValues {

// Not finite gives the fallback (the default); below the minimum gives the
// minimum.
inline bool number(const VRN::Component& component, const char* property, float& value, float fallback,
                   float minimum = -INFINITY)
{
    if (!std::isfinite(value)) {
        component.logMessage(::Logger::Warning, __FILE__, __LINE__, "\"%s\" %g is not finite; %g is used",
                             property, static_cast<double>(value), static_cast<double>(fallback));
        value = fallback;
        return false;
    }
    if (value < minimum) {
        component.logMessage(::Logger::Warning, __FILE__, __LINE__, "\"%s\" %g is below its minimum %g; %g is used",
                             property, static_cast<double>(value), static_cast<double>(minimum),
                             static_cast<double>(minimum));
        value = minimum;
        return false;
    }
    return true;
}

// A point or direction: not finite gives the fallback.
inline bool vector(const VRN::Component& component, const char* property, glm::vec2& value, glm::vec2 fallback)
{
    if (std::isfinite(value.x) && std::isfinite(value.y))
        return true;
    component.logMessage(::Logger::Warning, __FILE__, __LINE__, "\"%s\" (%g, %g) is not finite; (%g, %g) is used",
                         property, static_cast<double>(value.x), static_cast<double>(value.y),
                         static_cast<double>(fallback.x), static_cast<double>(fallback.y));
    value = fallback;
    return false;
}

// A range (low, high): not finite gives the fallback, an end below the
// minimum the minimum, ends in the wrong order are swapped.
inline bool range(const VRN::Component& component, const char* property, glm::vec2& value, glm::vec2 fallback,
                  float minimum = -INFINITY)
{
    if (!vector(component, property, value, fallback))
        return false;
    if (value.x < minimum || value.y < minimum) {
        const glm::vec2 clamped{value.x < minimum ? minimum : value.x, value.y < minimum ? minimum : value.y};
        component.logMessage(::Logger::Warning, __FILE__, __LINE__,
                             "\"%s\" (%g, %g) is below its minimum %g; (%g, %g) is used", property,
                             static_cast<double>(value.x), static_cast<double>(value.y), static_cast<double>(minimum),
                             static_cast<double>(clamped.x), static_cast<double>(clamped.y));
        value = clamped;
        if (value.x > value.y)
            value = {value.y, value.x};
        return false;
    }
    if (value.x > value.y) {
        component.logMessage(::Logger::Warning, __FILE__, __LINE__,
                             "\"%s\" (%g, %g) has its ends swapped; (%g, %g) is used", property,
                             static_cast<double>(value.x), static_cast<double>(value.y), static_cast<double>(value.y),
                             static_cast<double>(value.x));
        value = {value.y, value.x};
        return false;
    }
    return true;
}

} // namespace VarnelGames::CheckedValues
