/*
 * Checks a component's reflected numbers and vectors, and single values handed to setters, against
 * bounds, passing each through CheckedParse::check with a source that names the component for its
 * log line. rowsOf builds and caches, per type, the writable f32, V2f, i32 and u32 properties of
 * the type and its parents, each paired with its twin in the type's record of defaults.
 * checkSettings walks those rows and writes back what was replaced, while setting finds one row by
 * name. number, above and ordered take their bounds from the caller, and configuredCount clamps a
 * configuration count to a maximum.
 */
#include "componentsystem/LevelValues.h"

#include "core/ConfigurationManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace VRN::LevelValues {

namespace {

// What the component's lines name: its type, its name and its node, said
// once per node name (a template spawned again and again says it once).
ValueSource sourceOf(const Component& component, const char* setter)
{
    ValueSource source;
    source.type = component.info && component.info->name ? component.info->name : "Component";
    source.name = component.name();
    const Node* node = component.owner;
    if (node)
        source.node = node->pathName() ? node->pathName() : node->idText();
    source.setter = setter;
    // The node's given-name pointer, when there is one, keys the once-only log, so every node
    // sharing that name text logs once; without one the component's own address is the key.
    source.once = node && node->givenName() ? static_cast<const void*>(node->givenName())
                                             : static_cast<const void*>(&component);
    return source;
}

// Values a setter is given at run time: no file, no row.
constexpr const char* AtRunTime = "set at run time";

// The fallback is read from info->defaults when the component's value must be replaced.
struct Checked {
    PropertyBase* property;
    PropertyBase* fallback; // the twin in the record of defaults
};

// One cached entry per type, matched by comparing ComponentInfo pointers.
struct TypeTable {
    const ComponentInfo* info;
    std::vector<Checked> rows;
};

// Texts and other property types are skipped by rowsOf.
bool checkedType(PropertyType type)
{
    return type == PropertyType::f32 || type == PropertyType::V2f || type == PropertyType::i32 ||
           type == PropertyType::u32;
}

// Built the first time a type is checked; anew when the registry changed.
const std::vector<Checked>& rowsOf(const ComponentInfo& info)
{
    static std::vector<TypeTable> tables;
    static uint64_t generation = 0;
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    // A new registry generation drops every table, so each is rebuilt from the properties the
    // registry now holds.
    if (generation != properties->generation()) {
        tables.clear();
        generation = properties->generation();
    }
    for (const TypeTable& table : tables)
        if (table.info == &info)
            return table.rows;
    TypeTable table{&info, {}};
    std::vector<PropertyBase*> found;
    // The walk climbs from the type through its parents and stops at the first type without a
    // parentInfo, which contributes no rows.
    for (const ComponentInfo* type = &info; type && type->parentInfo; type = type->parentInfo) {
        found.clear();
        properties->getClassProperties(&found, type->name);
        for (PropertyBase* property : found) {
            // A row must be both readable and writable, since a replaced value is read and then
            // set again.
            if (!checkedType(property->type()) || property->isReadOnly() || property->isWriteOnly())
                continue;
            PropertyBase* def = properties->getDef(property);
            // The twin must share the row's type, because both are read into buffers of the same
            // layout.
            if (!def || def->type() != property->type())
                continue;
            // A row without a bound is still checked for a number.
            table.rows.push_back({property, def});
        }
    }
    tables.push_back(std::move(table));
    return tables.back().rows;
}

// The value of the component's row checked against the row's bounds, with
// the record's default as the fallback; set again when it was replaced.
void checkRow(Component& component, const Checked& row, const void* defaults)
{
    // Room for the largest checked value (V2f).
    alignas(8) unsigned char value[8] = {};
    alignas(8) unsigned char fallback[8] = {};
    // The value is set back only when check reports a replacement, so an accepted value is never
    // written again.
    row.property->getValue(&component, value);
    row.fallback->getValue(defaults, fallback);
    if (!CheckedParse::check(row.property->type(), row.property->bounds(), row.property->name(), value, fallback,
                             sourceOf(component, nullptr)))
        row.property->setValue(&component, value);
}

// The row of the named property, for a setter's one value.
const Checked* rowNamed(const Component& component, const char* property, PropertyType type)
{
    // Without a record of defaults there is nothing to fall back on, so no row is offered.
    if (!component.info || !component.info->defaults)
        return nullptr;
    for (const Checked& row : rowsOf(*component.info))
        if (row.property->type() == type && std::strcmp(row.property->name(), property) == 0)
            return &row;
    return nullptr;
}

template <class T>
bool settingOf(const Component& component, const char* property, PropertyType type, T& value)
{
    const Checked* row = rowNamed(component, property, type);
    // A name with no checked row of this type leaves the value as given and counts as accepted.
    if (!row)
        return true;
    // The fallback comes from the type's record of defaults, read through the row's twin.
    T fallback{};
    row->fallback->getValue(component.info->defaults, &fallback);
    return CheckedParse::check(type, row->property->bounds(), row->property->name(), &value, &fallback,
                               sourceOf(component, AtRunTime));
}

} // namespace

void checkSettings(Component& component)
{
    if (!component.info || !component.info->defaults)
        return;
    for (const Checked& row : rowsOf(*component.info))
        checkRow(component, row, component.info->defaults);
}

bool setting(const Component& component, const char* property, float& value)
{
    return settingOf(component, property, PropertyType::f32, value);
}

bool setting(const Component& component, const char* property, glm::vec2& value)
{
    return settingOf(component, property, PropertyType::V2f, value);
}

bool setting(const Component& component, const char* property, uint32_t& value)
{
    return settingOf(component, property, PropertyType::u32, value);
}

bool number(const Component& component, const char* property, float& value, float fallback, float minimum)
{
    // Only atLeast is set; with the default minimum near the lowest float, what remains is mostly
    // the test for a number.
    ValueBounds bounds;
    bounds.atLeast = minimum;
    return CheckedParse::check(PropertyType::f32, bounds, property, &value, &fallback,
                               sourceOf(component, AtRunTime));
}

bool above(const Component& component, const char* property, float& value, float bound, float fallback)
{
    ValueBounds bounds;
    // Only the strict lower bound is set, with no minimum or ceiling.
    bounds.above = bound;
    return CheckedParse::check(PropertyType::f32, bounds, property, &value, &fallback,
                               sourceOf(component, AtRunTime));
}

namespace {

LogOnce swapped;

} // namespace

bool ordered(const Component& component, const char* lowName, float& low, const char* highName, float& high)
{
    // Equal ends pass, and so do NaN ends, because the comparison is false for both.
    if (!(low > high))
        return true;
    // The log key mixes the low name's pointer, the node's given-name pointer, low's bit pattern
    // and the type info, so a different low value on the same node and row logs again.
    uint32_t bits = 0;
    std::memcpy(&bits, &low, sizeof bits);
    const Node* node = component.owner;
    uint64_t key = reinterpret_cast<uintptr_t>(lowName);
    key = key * 1099511628211ull ^ reinterpret_cast<uintptr_t>(node ? node->givenName() : nullptr);
    key = key * 1099511628211ull ^ bits;
    key = key * 1099511628211ull ^ reinterpret_cast<uintptr_t>(component.info);
    if (swapped.first(key))
        component.logMessage(Logger::Warning, __FILE__, __LINE__,
                             "\"%s\" %g is above \"%s\" %g; the two are swapped", lowName, static_cast<double>(low),
                             highName, static_cast<double>(high));
    // The ends are swapped whether or not the warning was logged.
    std::swap(low, high);
    return false;
}

bool configuredCount(const char* key, uint32_t maximum, uint32_t& value)
{
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    const ConfigurationManager::Entry* entry = config->getEntry(key);
    // A key no file defines leaves value untouched.
    if (!entry)
        return false;
    value = config->getValue<uint32_t>(key);
    if (value <= maximum)
        return true;
    // Once per key and value in one load (the entries' revision), whoever reads it.
    static LogOnce saidCount;
    // The revision is mixed in so a reload warns again; the key is hashed by its characters rather
    // than its pointer, so equal key texts read at different places share one line.
    uint64_t once = ConfigurationManager::revision() * 1099511628211ull ^ value;
    for (const char* c = key; *c; ++c)
        once = once * 1099511628211ull ^ static_cast<unsigned char>(*c);
    if (saidCount.first(once))
        VRN_LOG(Warning, "Configuration: \"%s\" (%s) %u is above its maximum %u; %u is used", key,
                entry->scope ? entry->scope : "user", value, maximum, maximum);
    // Clamped to the maximum and still reported as found.
    value = maximum;
    return true;
}

} // namespace VRN::LevelValues
