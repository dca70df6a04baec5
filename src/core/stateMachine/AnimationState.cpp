/*
 * Files animation redirections keyed by the left state, with the change stored reversed.
 */
#include "core/stateMachine/AnimationState.h"

namespace VRN {

void AnimationState::redirectAnimation(State* first, State* second, State* third)
{
    redirections.emplace(third, std::make_pair(second, first));
}

} // namespace VRN
