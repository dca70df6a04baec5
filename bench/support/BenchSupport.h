#pragma once
// Start-up shared by the benchmarks: the registries the engine's own start-up
// builds, and the window a GL benchmark draws in.
#include "Varnel.h"
#include "componentsystem/ComponentManager.h"
#include "core/Singleton.h"
#include "platform/window/RenderContext.h"

namespace VRN::BenchSupport {

// Symbols, the property type table, the engine's properties, the
// initialisers (the engine's type list, then the game's when one is given)
// and the component manager, once per process. Returns true on the first
// call only, so a caller can set up its own managers once.
inline bool bootRegistries(VarnelGame* game = nullptr)
{
    static bool booted = false;
    if (booted)
        return false;
    booted = true;
    Varnel::initRegistries(game);
    Singleton<ComponentManager>::instance()->init();
    return true;
}

// A windowed render context, opened on first use. False when no display is
// reachable: the GL benchmarks skip themselves then.
inline bool openWindow()
{
    RenderContext* context = Singleton<RenderContext>::instance();
    if (!context->isOpen()) {
        context->setWindowed(true);
        context->init();
    }
    return context->hasDisplay();
}

} // namespace VRN::BenchSupport
