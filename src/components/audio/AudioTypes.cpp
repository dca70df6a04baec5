#include "components/ComponentTypeLists.h"

#include "components/audio/CollisionSound.h"
#include "components/audio/MusicChunk.h"
#include "components/audio/MusicChunkFaded.h"
#include "components/audio/MusicChunkTransitioned.h"
#include "components/audio/ReverbMasterEffect.h"
#include "components/audio/SoundEvent.h"
#include "components/audio/SoundEventMux.h"
#include "components/audio/SoundPositioner.h"
#include "core/TypeList.h"

namespace VRN {

// Sound components: the multiplexer after the sound event it derives from;
// the positioner moves its group at stage 512. Music: the chunk before the
// faded and transitioned chunks that derive from it.
void audioTypes(TypeList& list)
{
    list.add<SoundEvent>();
    list.add<SoundEventMux>();
    list.add<SoundPositioner>();
    list.add<CollisionSound>();
    list.add<ReverbMasterEffect>();
    list.add<MusicChunk>();
    list.add<MusicChunkFaded>();
    list.add<MusicChunkTransitioned>();
}

} // namespace VRN
