#pragma once
// The journal probe components write their lifecycle calls to, as
// "<component name>:<call>". Tests clear it in SetUp and TearDown.
#include "componentsystem/Component.h"

#include <string>
#include <vector>

namespace VRN::TestSupport {

inline std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

inline void note(const Component& c, const std::string& what)
{
    journal().push_back(std::string(c.name() ? c.name() : "?") + ":" + what);
}

} // namespace VRN::TestSupport
