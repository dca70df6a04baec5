/*
 * Keeps a process-wide journal of probe init stages and registers LevelProbe, whose init resets a
 * reused slot, appends "<name>:<stage>" and then calls the optional onInit hook.
 */
#include "support/LevelProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VRN::LevelProbes {

std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

// Concatenates the text after "<name>:" of each matching entry in journal order; e.g. entries
// "a:0", "a:1", "ab:2" give "01" for a, since the prefix includes the colon.
std::string stagesOf(const std::string& name)
{
    std::string stages;
    const std::string prefix = name + ":";
    for (const std::string& entry : journal()) {
        if (entry.starts_with(prefix))
            stages += entry.substr(prefix.size());
    }
    return stages;
}

std::function<void(LevelProbe&, InitStage)> LevelProbe::onInit;

VRN_REGISTER_COMPONENT(LevelProbe, Component, UPDATE_NONE)

void LevelProbe::describe(ComponentRows<LevelProbe>& rows)
{
    rows.bind<&Def::value, &LevelProbe::value, &LevelProbe::setValue>(PropertyType::f32, "value");
}

void LevelProbe::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // A reused slot still holds its previous component's values.
        m_name = nullptr;
        resetProperties(_info);
    }
    // A component with no name yet is journaled under "?".
    journal().push_back(std::string(m_name ? m_name : "?") + ":" + std::to_string(stage));
    if (onInit)
        onInit(*this, stage);
}

namespace {
void probeTypes(TypeList& list)
{
    list.add<LevelProbe>();
}
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace VRN::LevelProbes
