// The time of day's curve text ("hours,values,exponents"): read into the
// segments of one curve, which are then evaluated across the day and beyond.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "core/properties/PropertyReference.h"
#include "environment/Daytime.h"

#include <string>

int VRN::FuzzEntries::fuzzDaytime(const uint8_t* data, size_t size)
{
    // A property text ends at its first zero byte, as the XML reader gives it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    VarnelGames::Daytime daytime;
    // A reference to no property: every value is computed, none written.
    VRN::PropertyReference reference;
    daytime.setInterpolators(&reference, text.c_str());
    for (float hour : {-1.0f, 0.0f, 3.5f, 6.0f, 12.0f, 18.25f, 24.0f, 30.0f})
        for (const auto& [key, segment] : daytime.interpolators())
            segment.interpolate(hour);
    VRN_LOG(Info, "fuzz: the curve text made %zu segments", daytime.interpolators().size());
    return 0;
}
