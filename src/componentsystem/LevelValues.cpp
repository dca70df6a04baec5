#include "componentsystem/LevelValues.h"

#include "core/ConfigurationManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace VRN::LevelValues {

namespace {

double shown(float v) { return static_cast<double>(v); }

uint64_t bitsOf(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// A number as a line shows it: a whole number (a count) in full, any other
// as "%g".
struct Shown {
    char text[32];
};

Shown show(double v, bool whole)
{
    Shown out{};
    std::snprintf(out.text, sizeof out.text, whole && std::isfinite(v) ? "%.0f" : "%g", v);
    return out;
}

LogOnce said;

// Once per node name, property and value: the key mixes the three.
bool firstTime(const Component& component, const void* property, double value)
{
    const Node* node = component.owner;
    uint64_t key = reinterpret_cast<uintptr_t>(property);
    key = key * 1099511628211ull ^ reinterpret_cast<uintptr_t>(node ? node->givenName() : nullptr);
    key = key * 1099511628211ull ^ bitsOf(value);
    key = key * 1099511628211ull ^ reinterpret_cast<uintptr_t>(component.info);
    return said.first(key);
}

struct Checked {
    PropertyBase* property;
    PropertyBase* fallback; // the twin in the record of defaults
    // From the option text ("atLeast=", "above=", "atMost="); NaN for
    // none. The option's "min=" and "max=" are a knob's range for tools, not
    // bounds. "atMost=" is the ceiling of a count that sizes storage or
    // makes objects (links, nodes, bodies).
    float minimum;
    float above;
    float maximum;
    // Vectors: a range whose x must not exceed its y.
    bool ordered;
};

struct TypeTable {
    const ComponentInfo* info;
    std::vector<Checked> rows;
};

bool checkedType(PropertyType type)
{
    return type == PropertyType::f32 || type == PropertyType::V2f || type == PropertyType::i32 ||
           type == PropertyType::u32;
}

bool wholeType(PropertyType type) { return type == PropertyType::i32 || type == PropertyType::u32; }

// A checked whole number back into its type; it lies within the row's
// bounds or is the default, which fit.
int32_t toInt32(double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); }
uint32_t toUint32(double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0)); }

// Built the first time a type is checked; anew when the registry changed.
const std::vector<Checked>& rowsOf(const ComponentInfo& info)
{
    static std::vector<TypeTable> tables;
    static uint64_t generation = 0;
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    if (generation != properties->generation()) {
        tables.clear();
        generation = properties->generation();
    }
    for (const TypeTable& table : tables)
        if (table.info == &info)
            return table.rows;
    TypeTable table{&info, {}};
    std::vector<PropertyBase*> found;
    for (const ComponentInfo* type = &info; type && type->parentInfo; type = type->parentInfo) {
        found.clear();
        properties->getClassProperties(&found, type->name);
        for (PropertyBase* property : found) {
            if (!checkedType(property->type()) || property->isReadOnly() || property->isWriteOnly())
                continue;
            PropertyBase* def = properties->getDef(property);
            if (!def || def->type() != property->type())
                continue;
            const float minimum = property->getDescriptionValue("atLeast", NAN);
            const float above = property->getDescriptionValue("above", NAN);
            const float maximum = property->getDescriptionValue("atMost", NAN);
            const bool ordered = property->getDescriptionValue("ordered", 0.0f) != 0.0f;
            // A row without a bound is still checked for a number.
            table.rows.push_back({property, def, minimum, above, maximum, ordered});
        }
    }
    tables.push_back(std::move(table));
    return tables.back().rows;
}

// The number to use in place of `value`, and why, or null when it is fine.
const char* numberFault(const Checked& row, double value, double fallback, double& used)
{
    used = value;
    if (!std::isfinite(value)) {
        used = fallback;
        return "is not finite";
    }
    if (!(value > row.above) && !std::isnan(row.above)) {
        used = fallback;
        return "is not above";
    }
    if (value < row.minimum) {
        used = row.minimum;
        return "is below its minimum";
    }
    if (value > row.maximum) {
        used = row.maximum;
        return "is above its maximum";
    }
    return nullptr;
}

// The bound a fault of numberFault names.
float boundOf(const Checked& row, const char* why)
{
    if (std::strstr(why, "maximum"))
        return row.maximum;
    return std::strstr(why, "below") ? row.minimum : row.above;
}

// Replaces `value` by what the row allows, with its line; false when replaced.
bool fixNumber(const Component& component, const Checked& row, double& value, double fallback)
{
    double used = value;
    const char* why = numberFault(row, value, fallback, used);
    if (!why)
        return true;
    if (firstTime(component, row.property, value)) {
        const char* name = row.property->name();
        const bool whole = wholeType(row.property->type());
        if (!std::isfinite(value))
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" %s %s; %s is used", name,
                                 show(value, whole).text, why, show(used, whole).text);
        else
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" %s %s %s; %s is used", name,
                                 show(value, whole).text, why, show(boundOf(row, why), whole).text,
                                 show(used, whole).text);
    }
    value = used;
    return false;
}

void checkNumber(Component& component, const Checked& row, const void* defaults)
{
    double value = 0.0;
    double fallback = 0.0;
    const PropertyType type = row.property->type();
    if (type == PropertyType::i32) {
        int32_t whole = 0;
        int32_t wholeDefault = 0;
        row.property->getValue(&component, &whole);
        row.fallback->getValue(defaults, &wholeDefault);
        value = whole;
        fallback = wholeDefault;
    } else if (type == PropertyType::u32) {
        uint32_t whole = 0;
        uint32_t wholeDefault = 0;
        row.property->getValue(&component, &whole);
        row.fallback->getValue(defaults, &wholeDefault);
        value = whole;
        fallback = wholeDefault;
    } else {
        float number = 0.0f;
        float numberDefault = 0.0f;
        row.property->getValue(&component, &number);
        row.fallback->getValue(defaults, &numberDefault);
        value = number;
        fallback = numberDefault;
    }
    if (fixNumber(component, row, value, fallback))
        return;
    if (type == PropertyType::i32) {
        const int32_t whole = toInt32(value);
        row.property->setValue(&component, &whole);
    } else if (type == PropertyType::u32) {
        const uint32_t whole = toUint32(value);
        row.property->setValue(&component, &whole);
    } else {
        const float number = static_cast<float>(value);
        row.property->setValue(&component, &number);
    }
}

bool fixVector(const Component& component, const Checked& row, glm::vec2& value, const void* defaults)
{
    glm::vec2 used = value;
    const char* why = nullptr;
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
        row.fallback->getValue(defaults, &used);
        why = "is not finite";
    } else if (value.x < row.minimum || value.y < row.minimum) {
        used = {std::max(value.x, row.minimum), std::max(value.y, row.minimum)};
        why = "is below its minimum";
    }
    // A range whose ends are swapped is put in order, after any clamp.
    if (row.ordered && used.x > used.y) {
        std::swap(used.x, used.y);
        if (!why)
            why = "has its ends swapped";
    }
    if (!why)
        return true;
    if (firstTime(component, row.property, std::isfinite(value.x) ? value.y : value.x)) {
        const char* name = row.property->name();
        if (why[3] == 'b') // below: name the bound too
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" (%g, %g) %s %g; (%g, %g) is used", name,
                                 shown(value.x), shown(value.y), why, shown(row.minimum), shown(used.x), shown(used.y));
        else
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" (%g, %g) %s; (%g, %g) is used", name,
                                 shown(value.x), shown(value.y), why, shown(used.x), shown(used.y));
    }
    value = used;
    return false;
}

void checkVector(Component& component, const Checked& row, const void* defaults)
{
    glm::vec2 value{0.0f, 0.0f};
    row.property->getValue(&component, &value);
    if (!fixVector(component, row, value, defaults))
        row.property->setValue(&component, &value);
}

// The row of the named property, for a setter's one value.
const Checked* rowNamed(const Component& component, const char* property, PropertyType type)
{
    if (!component.info || !component.info->defaults)
        return nullptr;
    for (const Checked& row : rowsOf(*component.info))
        if (row.property->type() == type && std::strcmp(row.property->name(), property) == 0)
            return &row;
    return nullptr;
}

} // namespace

void checkSettings(Component& component)
{
    if (!component.info || !component.info->defaults)
        return;
    for (const Checked& row : rowsOf(*component.info)) {
        if (row.property->type() == PropertyType::V2f)
            checkVector(component, row, component.info->defaults);
        else
            checkNumber(component, row, component.info->defaults);
    }
}

bool setting(const Component& component, const char* property, float& value)
{
    const Checked* row = rowNamed(component, property, PropertyType::f32);
    if (!row)
        return true;
    float fallback = 0.0f;
    row->fallback->getValue(component.info->defaults, &fallback);
    double checked = value;
    if (fixNumber(component, *row, checked, fallback))
        return true;
    value = static_cast<float>(checked);
    return false;
}

bool setting(const Component& component, const char* property, uint32_t& value)
{
    const Checked* row = rowNamed(component, property, PropertyType::u32);
    if (!row)
        return true;
    uint32_t fallback = 0;
    row->fallback->getValue(component.info->defaults, &fallback);
    double checked = value;
    if (fixNumber(component, *row, checked, fallback))
        return true;
    value = toUint32(checked);
    return false;
}

bool setting(const Component& component, const char* property, glm::vec2& value)
{
    const Checked* row = rowNamed(component, property, PropertyType::V2f);
    return !row || fixVector(component, *row, value, component.info->defaults);
}

bool number(const Component& component, const char* property, float& value, float fallback, float minimum)
{
    if (std::isfinite(value) && value >= minimum)
        return true;
    const float used = std::isfinite(value) ? minimum : fallback;
    if (firstTime(component, property, value)) {
        if (std::isfinite(value))
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" %g is below its minimum %g; %g is used",
                                 property, shown(value), shown(minimum), shown(used));
        else
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" %g is not finite; %g is used", property,
                                 shown(value), shown(used));
    }
    value = used;
    return false;
}

bool above(const Component& component, const char* property, float& value, float bound, float fallback)
{
    if (std::isfinite(value) && value > bound)
        return true;
    if (firstTime(component, property, value))
        component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" %g is not above %g; %g is used", property,
                             shown(value), shown(bound), shown(fallback));
    value = fallback;
    return false;
}

bool ordered(const Component& component, const char* lowName, float& low, const char* highName, float& high)
{
    if (!(low > high))
        return true;
    if (firstTime(component, lowName, low))
        component.logMessage(Logger::Warning, __FILE__, __LINE__,
                             "\"%s\" %g is above \"%s\" %g; the two are swapped", lowName, shown(low), highName,
                             shown(high));
    std::swap(low, high);
    return false;
}

bool configuredCount(const char* key, uint32_t maximum, uint32_t& value)
{
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    const ConfigurationManager::Entry* entry = config->getEntry(key);
    if (!entry)
        return false;
    value = config->getValue<uint32_t>(key);
    if (value <= maximum)
        return true;
    // Once per key and value in one load (the entries' revision), whoever reads it.
    static LogOnce saidCount;
    uint64_t once = ConfigurationManager::revision() * 1099511628211ull ^ value;
    for (const char* c = key; *c; ++c)
        once = once * 1099511628211ull ^ static_cast<unsigned char>(*c);
    if (saidCount.first(once))
        VRN_LOG(Warning, "Configuration: \"%s\" (%s) %u is above its maximum %u; %u is used", key,
                entry->scope ? entry->scope : "user", value, maximum, maximum);
    value = maximum;
    return true;
}

} // namespace VRN::LevelValues
