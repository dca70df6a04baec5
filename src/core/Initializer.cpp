#include "core/Initializer.h"

namespace VRN {

// Constant-initialised: valid before any dynamic initialiser runs.
constinit std::vector<Initializer::Function>* Initializer::initializers = nullptr;
constinit std::vector<Initializer::Function>* Initializer::terminators = nullptr;

void Initializer::AddInitializer(Function fn)
{
    if (!initializers)
        initializers = new std::vector<Function>();
    initializers->push_back(fn);
}

void Initializer::AddTerminator(Function fn)
{
    if (!terminators)
        terminators = new std::vector<Function>();
    terminators->push_back(fn);
}

void Initializer::Initialize() { runList(initializers); }
void Initializer::Terminate() { runList(terminators); }

std::size_t Initializer::pendingInitializers() { return initializers ? initializers->size() : 0; }
std::size_t Initializer::pendingTerminators() { return terminators ? terminators->size() : 0; }

void Initializer::runList(std::vector<Function>*& list)
{
    if (!list)
        return;
    // Entries queued while the list runs are appended and run in this pass, so
    // the length is read again before every step and no iterator is kept.
    for (std::size_t i = 0; i < list->size(); ++i) {
        Function fn = (*list)[i];
        fn();
    }
    delete list;
    list = nullptr;
}

} // namespace VRN
