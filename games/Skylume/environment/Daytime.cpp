#include "environment/Daytime.h"

#include "frame/SessionManager.h"

#include "componentsystem/ComponentRows.h"
#include "core/ConfigurationManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Daytime, Component, 0)

void Daytime::describe(ComponentRows<Daytime>& rows)
{
    rows.bind<&Def::daytime, &Daytime::daytime, &Daytime::setDaytime>(PropertyType::f32, "daytime",
        "step=0.05 max=24.0 min=0.0");
}

void Daytime::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_initialised = false;
        m_areaName = nullptr;
    } else if (stage == INIT_LEVEL_LOADED) {
        m_initialised = true;
    } else if (stage == INIT_LEVEL_STARTED) {
        ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
        float hour = m_daytime;
        // The configuration's hour overrides the level data's.
        if (config->getEntry("daytime"))
            hour = config->getValue<float>("daytime");
        const ConfigurationManager::Entry* area = config->getEntry("pedestalLevel");
        // The session outlives the level's symbols: the area's key is kept.
        const char* name = area ? config->getValueSymbol(area) : nullptr;
        m_areaName = name ? FixedSymbolize(name) : nullptr;
        const float stored = m_areaName ? Singleton<SessionManager>::instance()->areaDaytime(m_areaName) : -1.0f;
        setDaytime(stored >= 0.0f ? stored : hour);
    }
}

void Daytime::setDaytime(float hour)
{
    m_daytime = hour;
    if (m_initialised && m_areaName)
        Singleton<SessionManager>::instance()->setAreaDaytime(m_areaName, hour);
}

} // namespace VarnelGames
