#pragma once

#include "core/Singleton.h"
#include "core/properties/PropertyType.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace VRN {

class PropertyBase;

// Default printf format of one type tag.
struct PropertyTypeDescription {
    std::string format;
};

// Type names that data may use ("bool", "f32", "V2fArray" ...), keyed by
// their fixed symbols (compared by address). Filled by initTypes.
std::map<const char*, PropertyType>& NameTypeMap();
// One entry per tag (61 after initTypes): the tag's default format.
std::vector<PropertyTypeDescription>& TypeDefaultDescription();

// Registry of every reflected property, filed by full name ("Class.name")
// and by class; owns the properties until shutdown.
class PropertyManager : public Singleton<PropertyManager> {
public:
    using NameIndex = std::map<const char*, PropertyBase*>;
    using ClassIndex = std::multimap<const char*, NameIndex::iterator>;

    PropertyManager() = default;
    ~PropertyManager() override;
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // Builds NameTypeMap and TypeDefaultDescription. Runs once the symbol
    // database exists and before the first property is constructed.
    static void initTypes();

    // Takes ownership and files the property under its full name and its
    // class. A full name that is taken keeps its first property: the new one
    // is deleted (logged) and the first is returned.
    PropertyBase* addProperty(PropertyBase* property);

    // By the full name's symbol (compared by address); null when absent.
    PropertyBase* get(const char* fullName) const;
    // By class and property name, plain texts; null when absent.
    PropertyBase* get(const char* className, const char* propertyName) const;
    // The same lookups where code or data must name an existing property:
    // an absent one is logged.
    PropertyBase* getAsserted(const char* fullName) const;
    PropertyBase* getAsserted(const char* className, const char* propertyName) const;
    // By the class's symbol and the plain property name: what loading asks
    // for every attribute, one hash of the name.
    PropertyBase* member(const char* classSymbol, std::string_view name) const;
    // The twin in the definition record: "<class>::Def.<name>", or null.
    PropertyBase* getDef(const PropertyBase* property) const;
    // Changes with every property added and every clear: tables built from
    // the registry compare it to know they are still current.
    uint64_t generation() const { return m_generation; }

    // Appends the class's properties in registration order (the vector is
    // not cleared). The class name must be the class's symbol.
    void getClassProperties(std::vector<PropertyBase*>* out, const char* className) const;
    unsigned getNumClassProperties(const char* className) const;

    // Deletes every property and empties both indexes.
    void clear();
    void shutdown();

private:
    PropertyBase* findByText(const std::string& fullName) const;

    NameIndex m_names;
    ClassIndex m_classes;
    // Class symbol -> property name -> property; names are the properties'
    // own fixed symbols.
    std::unordered_map<const char*, std::unordered_map<std::string_view, PropertyBase*>> m_members;
    uint64_t m_generation = 0;
};

} // namespace VRN
