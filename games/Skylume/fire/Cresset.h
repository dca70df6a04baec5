#pragma once
// A fire bowl: a torch that burns exactly while its node's Burnable burns,
// in both modes. It always starts out. In the campaign it is a checkpoint
// the player lights, relit 0.1 s after each burn-out; in a match it is a
// hazard that goes out once it has set something alight, and its node's
// spawn point is taken away.
#include "fire/Torch.h"

#include "memory/PoolHandle.h"

namespace VarnelGames {

class Cresset : public Torch {
    VRN_COMPONENT(Cresset)
public:
    struct Def : Torch::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void objectInFire(void* node) override;

protected:
    bool followsBurnable() const override { return true; }

private:
    void removeSpawnPoint();

    VRN::PoolHandle m_removeTask = 0;
};

} // namespace VarnelGames
