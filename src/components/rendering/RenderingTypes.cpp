#include "components/ComponentTypeLists.h"

#include "components/rendering/Bezel.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/Blink.h"
#include "components/rendering/ControlCamera.h"
#include "components/rendering/DecoratedPathRenderer.h"
#include "components/rendering/FastSpriteRenderer.h"
#include "components/rendering/LocalizedLabel.h"
#include "components/rendering/MovingTextureRenderer.h"
#include "components/rendering/NurbsRenderer.h"
#include "components/rendering/PathRenderer.h"
#include "components/rendering/PrimitiveRenderer.h"
#include "components/rendering/ProgressCircle.h"
#include "components/rendering/Pulser.h"
#include "components/rendering/RenderBase2D.h"
#include "components/rendering/SpriteAnimator.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/rendering/SpriteRendererBase.h"
#include "components/rendering/TexturedPathRenderer.h"
#include "components/rendering/TimeLabel.h"
#include "core/TypeList.h"

namespace VRN {

// The render base every renderer derives from.
void renderBaseTypes(TypeList& list)
{
    list.add<RenderBase2D>();
}

// The pulser sets its renderers' alpha in stage 512 before they file their
// faces, so a frame shows its own alpha; the blinker has no stage.
void renderEffectTypes(TypeList& list)
{
    list.add<Pulser>();
    list.add<Blink>();
}

// Render components in update order, and the sprite animator: the sprite
// base before its sprites, the flat base before the rectangle, the two path
// bases before their members (the trishape and the decorated path are
// members of the one-path base), the bezel and the link-point marker before
// the curve through markers; then camera control.
void rendererTypes(TypeList& list)
{
    list.add<SpriteRendererBase>();
    list.add<SpriteRenderer>();
    list.add<MovingTextureRenderer>();
    list.add<FastSpriteRenderer>();
    list.add<BitmapFontLabel>();
    list.add<TimeLabel>();
    list.add<LocalizedLabel>();
    list.add<ProgressCircle>();
    list.add<PrimitiveRenderer>();
    list.add<RectRenderer>();
    list.add<SpriteAnimator>();
    list.add<PathRenderer>();
    list.add<MultiPathRenderer>();
    list.add<OutlinePathRenderer>();
    list.add<FilledPathRenderer>();
    list.add<FilledMultiPathRenderer>();
    list.add<TriangleFanPathRenderer>();
    list.add<TrianglePathRenderer>();
    list.add<TrishapePathRenderer>();
    list.add<DecoratedPathRenderer>();
    list.add<TexturedPathRenderer>();
    list.add<Bezel>();
    list.add<LinkPointRenderer>();
    list.add<NurbsRenderer>();
    list.add<ControlCamera>();
}

} // namespace VRN
