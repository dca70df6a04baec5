#include "SkylumeTypes.h"

#include "life/DamageDealer.h"
#include "life/DeathDirector.h"
#include "life/Drownable.h"
#include "life/DecreaseHealth.h"
#include "life/HealingZone.h"
#include "life/Health.h"
#include "life/IndicatePosition.h"
#include "life/LevelFlowTriggers.h"
#include "life/PlayerLogger.h"
#include "life/Pickup.h"
#include "life/Respawn.h"
#include "life/Ruridur.h"
#include "life/SpawnPoint.h"
#include "life/Stunnable.h"
#include "core/TypeList.h"

namespace VarnelGames {

// Event-driven, apart from the indicator, which follows its bird after the
// step (stage 8, after the playable character writes its countdown).
void lifeTypes(VRN::TypeList& list)
{
    list.add<Health>();
    list.add<Stunnable>();
    list.add<DeathDirector>();
    list.add<DecreaseHealth>();
    list.add<HealingZone>();
    list.add<Respawn>();
    list.add<SpawnPoint>();
    list.add<PlayerLogger>();
    list.add<IndicatePosition>();
    list.add<LoadLevel>();
    list.add<LoadLevelCamera>();
    list.add<SkydiveTrigger>();
    list.add<Teleporter>();
    list.add<Ruridur>();
    list.add<Drownable>();
    list.add(&Pickup::registerEnumerations);
    list.add<Pickup>();
    list.add<DamageDealer>();
}

} // namespace VarnelGames
