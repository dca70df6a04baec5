// Linked into the suites that test the game: the game's type list follows
// the engine's, as in the game's own start-up.
#include "frame/DefaultGame.h"
#include "support/TestTypes.h"

namespace {

void gameTypes(VRN::TypeList& list)
{
    VarnelGames::DefaultGame game;
    game.registerTypes(list);
}

const ::TestSupport::TestTypes registration(&gameTypes, TestSupport::TestTypes::Place::Game);

} // namespace
