/*
 * Lists the modes on the mode knob, ordered by place. Null modes and negative places are left out,
 * and stable_sort keeps registry order for equal places.
 */
#include "session/MatchMode.h"

#include <algorithm>

namespace VarnelGames {

std::vector<const MatchMode*> MatchMode::onKnob(const std::vector<const MatchMode*>& modes)
{
    std::vector<const MatchMode*> listed;
    for (const MatchMode* mode : modes)
        if (mode && mode->knobFace().place >= 0)
            listed.push_back(mode);
    std::stable_sort(listed.begin(), listed.end(), [](const MatchMode* a, const MatchMode* b) {
        return a->knobFace().place < b->knobFace().place;
    });
    return listed;
}

} // namespace VarnelGames
