#include "componentsystem/LevelValues.h"

#include "core/Node.h"
#include "core/Singleton.h"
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

double shown(float v) { return static_cast<double>(v); }

uint32_t bitsOf(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

LogOnce said;

// Once per node name, property and value: the key mixes the three.
bool firstTime(const Component& component, const void* property, float value)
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
    // From the option text ("atLeast=", "above="); NaN for none. The
    // option's "min=" and "max=" are a knob's range for tools, not bounds.
    float minimum;
    float above;
    // Vectors: a range whose x must not exceed its y.
    bool ordered;
};

struct TypeTable {
    const ComponentInfo* info;
    std::vector<Checked> rows;
};

bool checkedType(PropertyType type)
{
    return type == PropertyType::f32 || type == PropertyType::V2f || type == PropertyType::i32;
}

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
            const bool ordered = property->getDescriptionValue("ordered", 0.0f) != 0.0f;
            // A row without a bound is still checked for a number.
            table.rows.push_back({property, def, minimum, above, ordered});
        }
    }
    tables.push_back(std::move(table));
    return tables.back().rows;
}

// The number to use in place of `value`, and why, or null when it is fine.
const char* numberFault(const Checked& row, float value, float fallback, float& used)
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
    return nullptr;
}

// The bound a fault of numberFault names.
float boundOf(const Checked& row, const char* why) { return std::strstr(why, "below") ? row.minimum : row.above; }

// Replaces `value` by what the row allows, with its line; false when replaced.
bool fixNumber(const Component& component, const Checked& row, float& value, float fallback)
{
    float used = value;
    const char* why = numberFault(row, value, fallback, used);
    if (!why)
        return true;
    if (firstTime(component, row.property, value)) {
        const char* name = row.property->name();
        if (!std::isfinite(value))
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" %g %s; %g is used", name, shown(value),
                                 why, shown(used));
        else
            component.logMessage(Logger::Warning, __FILE__, __LINE__, "\"%s\" %g %s %g; %g is used", name,
                                 shown(value), why, shown(boundOf(row, why)), shown(used));
    }
    value = used;
    return false;
}

void checkNumber(Component& component, const Checked& row, const void* defaults)
{
    float value = 0.0f;
    float fallback = 0.0f;
    if (row.property->type() == PropertyType::i32) {
        int32_t whole = 0;
        int32_t wholeDefault = 0;
        row.property->getValue(&component, &whole);
        row.fallback->getValue(defaults, &wholeDefault);
        value = static_cast<float>(whole);
        fallback = static_cast<float>(wholeDefault);
    } else {
        row.property->getValue(&component, &value);
        row.fallback->getValue(defaults, &fallback);
    }
    if (fixNumber(component, row, value, fallback))
        return;
    if (row.property->type() == PropertyType::i32) {
        const int32_t whole = static_cast<int32_t>(value);
        row.property->setValue(&component, &whole);
    } else {
        row.property->setValue(&component, &value);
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
    return fixNumber(component, *row, value, fallback);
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

} // namespace VRN::LevelValues
