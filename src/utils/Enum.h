#pragma once
// Reflected enumerations: text labels for the values of one enumeration type,
// registered under its own type tag (44 and above) so that properties of
// that tag read and write words ("dynamic", "src alpha") in data.
#include "core/properties/PropertyType.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace VRN {

struct EnumVal {
    uint32_t value;
    const char* label; // fixed symbol
};

class Enum {
public:
    // Copies the pairs (interning the labels as fixed symbols) and registers
    // the enumeration under `type`. A tag that is taken keeps its first
    // enumeration: this one is then not registered (logged) but still freed
    // by postMain. Create with new; the registry owns it.
    Enum(const char* name, PropertyType type, unsigned count, const EnumVal* values);
    Enum(const char* name, PropertyType type, std::initializer_list<EnumVal> values);

    // A game's enumeration: registered under the lowest tag of the range
    // that the engine does not name and no enumeration holds, which is
    // returned for the properties of its type. When every tag is taken it is
    // not registered (logged) and the tag is none.
    static PropertyType add(const char* name, std::initializer_list<EnumVal> values);

    Enum(const Enum&) = delete;
    Enum& operator=(const Enum&) = delete;

    const char* name() const { return m_name; }
    PropertyType type() const { return m_type; }
    const std::vector<EnumVal>& values() const { return m_values; }
    bool isRegistered() const;

    // Value of the first pair whose label is this very symbol (compared by
    // address: pass FixedSymbolize of a text); 0 when none matches.
    uint32_t getValue(const char* label) const;
    // Label of the value, or null. Consecutive tables answer by index.
    const char* getLabel(uint32_t value) const;

    // The registry: tag to enumeration, one per tag.
    static std::map<PropertyType, Enum*>& collection();
    // The enumeration registered under the tag, or null.
    static const Enum* find(PropertyType type);

    // Run from the engine's type list: registers the enumerations of the
    // engine kernel ("EventLevel", "BodyType", "Shape", "BlendFactor") and
    // queues postMain, the terminator that deletes every enumeration.
    static void preMain();
    static void postMain();

private:
    ~Enum() = default; // only postMain deletes

    const char* m_name;
    PropertyType m_type;
    std::vector<EnumVal> m_values;
};

} // namespace VRN
