/*
 * Defines LevelProbe, a test component whose init appends "name:stage" to a shared journal and
 * then calls the optional onInit hook, which tests set to act at a chosen stage; stagesOf reads
 * the journal back for one probe.
 */
#include "LevelProbes.h"

#include "core/properties/Property.h"

namespace VRN::LevelProbes {

std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

// Joins the stage numbers of one probe's entries in journal order, e.g. entries "p:1" and "p:3"
// give "13".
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

VRN_REGISTER_COMPONENT(LevelProbe, "", UPDATE_NONE)

void LevelProbe::staticInitialise()
{
    PropertyTable<LevelProbe>("LevelProbe")
        .readWrite<&LevelProbe::value, &LevelProbe::setValue>(PropertyType::f32, "value", 1.0f);
}

void LevelProbe::addDefProperties()
{
    PropertyTable<Def>("LevelProbe::Def").member(&Def::value, PropertyType::f32, "value", 1.0f);
}

void LevelProbe::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // A reused slot still holds its previous component's values.
        m_name = nullptr;
        m_value = 1.0f;
    }
    journal().push_back(std::string(m_name ? m_name : "?") + ":" + std::to_string(stage));
    if (onInit)
        onInit(*this, stage);
}

void LevelProbe::fromDef(const Component::Def* def, bool callInit)
{
    // The base is told not to init, so init runs only once and only after value has been copied
    // from the Def.
    Component::fromDef(def, false);
    m_value = static_cast<const Def*>(def)->value;
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void LevelProbe::toDef(Component::Def* def)
{
    Component::toDef(def);
    static_cast<Def*>(def)->value = m_value;
}

} // namespace VRN::LevelProbes
