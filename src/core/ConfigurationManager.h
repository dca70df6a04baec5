#pragma once

#include "core/properties/PropertyType.h"

#include <cstdint>
#include <map>
#include <string>

class TiXmlElement;

namespace VRN {

class PropertyReference;

// The running level's settings: text entries in named groups, read from the
// level's configuration files (global, project, environments, level, user; the
// first file that defines an entry wins). An entry can be bound to a reflected
// property of some object; its text then goes into the property through the
// door every value from data passes (CheckedParse: a text that does not read
// as the property's type, or is not finite, leaves the property as it was,
// with one line naming the file and row, the group, the key and the text),
// and reads of the entry go through the property. Typed reads of an unbound
// entry pass the same door.
//
// Group names and keys are fixed symbols; the lookups below take plain texts.
// A null group name means the root group "root".
class ConfigurationManager {
public:
    struct Group;

    struct Entry {
        Entry() = default;
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // The last text given to the entry; what it reads as while unbound.
        std::string value;
        // Owned; null while the entry is not bound.
        PropertyReference* property = nullptr;
        // Scope symbol of the file that defined the entry ("global", "project",
        // an environment's name, "level", "user"), or null while none has.
        const char* scope = nullptr;
        // The entry's key (fixed symbol); where its text was read: the file
        // (fixed symbol of its path; null when set by code) and the row.
        const char* key = nullptr;
        const char* file = nullptr;
        int row = 0;
        bool show = false;
        Group* group = nullptr;
        // Survives clear(true).
        bool keep = false;
    };

    struct Group {
        using EntryMap = std::map<const char*, Entry*>;

        explicit Group(const char* groupName)
            : name(groupName)
        {
        }
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        const char* name; // fixed symbol
        EntryMap entries; // by key symbol, owned
    };

    using GroupMap = std::map<const char*, Group*>;

    ConfigurationManager() = default;
    ~ConfigurationManager();
    ConfigurationManager(const ConfigurationManager&) = delete;
    ConfigurationManager& operator=(const ConfigurationManager&) = delete;

    // Seeds the C library's random generator with the time and creates the
    // root group.
    void init();
    void shutdown();

    Group* createGroup(const char* name);
    Group* getGroup(const char* name) const;
    Group* rootGroup() const { return m_root; }
    // Walked directly, in map order, by managers that read whole groups.
    const GroupMap& groups() const { return m_groups; }

    // Reads `first` and its following siblings (the children of a
    // configuration file's root element) into the group (root when null).
    void parseScene(const TiXmlElement* first, const char* scope, Group* group = nullptr);

    // The entry of that key, created if absent; null when both the entry and
    // this call carry a scope (an earlier file of the level load defined it).
    Entry* createEntry(const char* key, const char* group, const char* scope, bool show, bool keep);
    Entry* getEntry(const char* key, const char* group = nullptr) const;
    bool hasEntry(const char* key, const char* group = nullptr) const;
    void removeValue(const char* key, const char* group = nullptr);

    // Binds the entry (created if absent) to the property of that full name
    // ("Class.name") on the object; an existing entry's text is pushed into
    // the property. Returns the entry.
    Entry* addConfigurationProperty(const char* key, const char* propertyName, void* object, const char* group,
                                    bool show, bool keep);

    // The entry's text (through its property when bound); empty for null.
    std::string getValue(const Entry* entry) const;
    // The same as a level symbol; null for a null entry or an empty text.
    const char* getValueSymbol(const Entry* entry) const;
    // Stores the text (through the property when bound); an entry without a
    // scope gets the scope "user".
    void setValue(Entry* entry, const char* text);
    // Typed read for bool, float and uint32_t; a missing entry reads as the
    // empty text (false, 0). Only the text "true" is true. A text that is
    // not a value of the type (or a number that is not finite) reads as
    // false or 0, with its line.
    template <typename T>
    T getValue(const char* key, const char* group = nullptr) const;
    // The entry's value as the tag's type (storage of its value type holding
    // the fallback), through the door: true when the entry is there and its
    // text stood; `value` keeps the fallback when the entry is missing or its
    // text is refused (its line said once).
    bool read(const Entry* entry, PropertyType type, void* value) const;

    // Changes with every change of an entry, its text or its binding, in any
    // manager of the process: a reader may keep what it resolved while the
    // revision stays the same.
    static uint64_t revision();

    // With keep, entries marked keep stay (their scope cleared) and so do the
    // groups holding them; everything else goes. The root group always stays.
    void clear(bool keep);

private:
    Group* findGroup(const char* name) const;
    Group* groupFor(const char* name);

    GroupMap m_groups;
    Group* m_root = nullptr;
};

template <> bool ConfigurationManager::getValue<bool>(const char* key, const char* group) const;
template <> float ConfigurationManager::getValue<float>(const char* key, const char* group) const;
template <> uint32_t ConfigurationManager::getValue<uint32_t>(const char* key, const char* group) const;

} // namespace VRN
