#pragma once

#include <vector>

namespace VRN {

// Two lists of plain functions filled from static initialisers: registrations
// run once by the engine's start-up, terminators once at the end of shut-down.
// The lists are plain pointers (null in the program image) so that they are
// usable before this unit's own static initialisation has run.
class Initializer {
public:
    using Function = void (*)();

    static void AddInitializer(Function fn);
    static void Initialize();
    static void AddTerminator(Function fn);
    static void Terminate();

    static std::size_t pendingInitializers();
    static std::size_t pendingTerminators();

private:
    static void runList(std::vector<Function>*& list);

    static std::vector<Function>* initializers;
    static std::vector<Function>* terminators;
};

} // namespace VRN
