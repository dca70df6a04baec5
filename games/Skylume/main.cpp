/*
 * Starts the engine singleton on a DefaultGame; its run result becomes the exit code.
 */
#include "frame/DefaultGame.h"
#include "Varnel.h"
#include "core/Singleton.h"

int main(int argc, char** argv)
{
    VarnelGames::DefaultGame game;
    return VRN::Singleton<VRN::Varnel>::instance()->run(&game, argc, argv);
}
