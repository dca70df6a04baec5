/*
 * Supplies the action family's entry for the engine's type lists: one addAction call per action
 * class, grouped by module, in a fixed sequence. Each call takes the next class id, so adding or
 * removing a line shifts the id of every class after it. Abstract bases such as SoundFade and
 * Box2dBodyAction are registered like concrete classes, each ahead of the classes derived from it.
 */
#include "components/ComponentTypeLists.h"

#include "audio/actions/SoundActions.h"
#include "components/actions/BodyActions.h"
#include "components/actions/NodeActions.h"
#include "components/actions/PathActions.h"
#include "components/actions/SpriteActions.h"
#include "core/actions/ActionBase.h"
#include "core/actions/CoreActions.h"
#include "core/actions/PropertyActions.h"
#include "graphics/actions/CameraActions.h"
#include "core/TypeList.h"

#include <glm/vec2.hpp>

namespace VRN {

// Every action class, bases first: each takes the action manager's next
// class id, which only the log and the tests read.
void actionTypes(TypeList& list)
{
    // The bases.
    list.addAction<Actions::ActionBase>();
    // FiniteTimeAction and Oneshot are the bases of the timed and the instant actions listed
    // below, as SoundFade and ActivateLowpass show.
    list.addAction<Actions::FiniteTimeAction>();
    list.addAction<Actions::Oneshot>();
    // Timing, composition and easing; the one-shots of the kernel.
    list.addAction<Actions::Delay>();
    list.addAction<Actions::RandomDelay>();
    list.addAction<Actions::Sequence>();
    list.addAction<Actions::Parallel>();
    list.addAction<Actions::Queue>();
    list.addAction<Actions::Repeat>();
    list.addAction<Actions::RepeatForever>();
    list.addAction<Actions::Speed>();
    list.addAction<Actions::Ease>();
    list.addAction<Actions::EaseIn>();
    list.addAction<Actions::EaseOut>();
    list.addAction<Actions::EaseInOut>();
    list.addAction<Actions::Task>();
    list.addAction<Actions::Print>();
    list.addAction<Actions::SendEvent>();
    list.addAction<Actions::ChangeTimeScale>();
    // Properties set and blended.
    list.addAction<Actions::SetProperty>();
    // A template is registered once per instantiation, so float and glm::vec2 each get their own
    // class id; this is why glm/vec2.hpp is included.
    list.addAction<Actions::PropertyLerp<float>>();
    list.addAction<Actions::PropertyLerp<glm::vec2>>();
    // Camera moves, zooms and shakes.
    list.addAction<Actions::CameraAction>();
    list.addAction<Actions::CameraTrackforce>();
    list.addAction<Actions::MoveCameraTo>();
    list.addAction<Actions::ZoomCameraTo>();
    list.addAction<Actions::FrameZoomCameraTo>();
    list.addAction<Actions::MoveCameraOffsetTo>();
    list.addAction<Actions::ShakeCamera>();
    // Sound effects and fades.
    list.addAction<Actions::ActivateLowpass>();
    list.addAction<Actions::ActivatePitchShift>();
    // SoundFade has a pure virtual apply, so it is never built on its own. It is listed ahead of
    // the four fades that derive from it.
    list.addAction<Actions::SoundFade>();
    list.addAction<Actions::FadeLowpassCutoff>();
    list.addAction<Actions::FadeMasterVolume>();
    list.addAction<Actions::FadePitchShift>();
    list.addAction<Actions::FadeSoundVolume>();
    // Render components.
    list.addAction<Actions::Fade>();
    list.addAction<Actions::FadeAlpha>();
    list.addAction<Actions::Blink>();
    list.addAction<Actions::Scale>();
    list.addAction<Actions::SetFrame>();
    list.addAction<Actions::SetBlendColor>();
    list.addAction<Actions::SetAlpha>();
    list.addAction<Actions::SetSize>();
    // Nodes.
    list.addAction<Actions::NodeAction>();
    list.addAction<Actions::MoveNodeTo>();
    list.addAction<Actions::MoveNodeBy>();
    list.addAction<Actions::RotateNodeTo>();
    list.addAction<Actions::RotateNodeBy>();
    list.addAction<Actions::ScaleNodeTo>();
    list.addAction<Actions::ScaleNodeBy>();
    list.addAction<Actions::SetNodeColor>();
    list.addAction<Actions::SpriteNodeAction>();
    list.addAction<Actions::FadeNodeTo>();
    list.addAction<Actions::FadeInNode>();
    list.addAction<Actions::FadeOutNode>();
    list.addAction<Actions::SetNodeActive>();
    // Path points.
    list.addAction<Actions::PathActionBase>();
    list.addAction<Actions::MovePathNodeTo>();
    list.addAction<Actions::InsertPathNode>();
    list.addAction<Actions::RemovePathNode>();
    // Bodies.
    list.addAction<Actions::Box2dBodyAction>();
    list.addAction<Actions::ApplyAcceleration>();
    list.addAction<Actions::ChangeDamping>();
    list.addAction<Actions::ChangeLinearDamping>();
    list.addAction<Actions::ChangeAngularDamping>();
    // Plain fields tweened.
    list.addAction<Actions::Lerp>();
}

} // namespace VRN
