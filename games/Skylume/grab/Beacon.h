#pragma once
// The beacon of the matches: a grabbable torch on the node "beacon" that
// hangs on its stone ("torchSpawnStone") from the level's start until a bird
// snatches it. It raises the events its data names (the template names
// "onAttach" and "onDetach") with the holder's node.
#include "grab/Grabable.h"

namespace VarnelGames {

class Beacon : public Grabable {
    VRN_COMPONENT(Beacon)
public:
    struct Def : Grabable::Def {};

    // Stage 4 hangs it on its stone, when the level has one.
    void init(void* data, VRN::InitStage stage) override;

    // The level's beacon (the node "beacon"), or null.
    static Beacon* get();
    // On its stone or another static hook, not on a bird. Needs a holder.
    bool attachedToStone() const;
    // The holder's path, or null while free.
    const char* attachedTo() const;
};

} // namespace VarnelGames
