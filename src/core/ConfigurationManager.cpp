/*
 * Holds configuration entries in groups keyed by fixed symbols, filled from XML elements by
 * parseScene or created by code. When an entry is bound to a property, each text it is given goes
 * through CheckedParse into that property, and reads come back out through the property. Every
 * change bumps one counter for the whole process, so readers can tell when what they resolved has
 * gone stale. Groups and entries are owned through raw pointers in the maps and are deleted by
 * removeValue, clear and the destructors.
 */
#include "core/ConfigurationManager.h"

#include "core/Symbols.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReference.h"
#include "platform/Logger.h"
#include "platform/system/System.h"
#include "utils/StringUtils.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

namespace VRN {

namespace {

// A null scope stays null, so createEntry can tell a call without a scope from one with a scope; a
// text that is not yet a fixed symbol is interned here.
const char* scopeSymbol(const char* scope)
{
    if (!scope)
        return nullptr;
    return IsFixedSymbol(scope) ? scope : FixedSymbolize(scope);
}

// "Class.name": the class name may hold "::" but no dot.
PropertyBase* findProperty(const char* fullName)
{
    if (!fullName)
        return nullptr;
    // The last dot splits the name, so "A::B.size" gives the class "A::B" and the property "size";
    // a name with no dot finds nothing.
    const char* dot = std::strrchr(fullName, '.');
    if (!dot)
        return nullptr;
    const std::string className(fullName, static_cast<std::size_t>(dot - fullName));
    return Singleton<PropertyManager>::instance()->get(className.c_str(), dot + 1);
}

// Kept at namespace level rather than per manager, so one counter covers every
// ConfigurationManager in the process; it starts at 1.
uint64_t revisionCount = 1;

// What the lines about an entry's value name: its group and key, and the
// file and row it was read from (or the setter that gave it).
ValueSource sourceOf(const ConfigurationManager::Entry* entry, const char* setter)
{
    ValueSource source;
    source.holder = ValueSource::Holder::configuration;
    source.group = entry->group ? entry->group->name : nullptr;
    source.key = entry->key;
    // A setter takes precedence over the file, so a value given by setValue names its setter even
    // if the entry was first read from a file.
    if (setter) {
        source.setter = setter;
    } else if (entry->file) {
        // An entry made by code has no file, and its line no place.
        source.file = entry->file;
        source.row = entry->row;
    }
    return source;
}

// The entry's text into its bound property, through the door.
void pushText(ConfigurationManager::Entry* entry, const char* setter)
{
    PropertyReference* reference = entry->property;
    // An unbound entry, or a reference without a property, keeps the text only in `value`.
    if (reference && reference->property)
        CheckedParse::read(*reference->property, reference->object, entry->value.c_str(), sourceOf(entry, setter));
}

void giveText(ConfigurationManager::Entry* entry, const char* text, const char* setter)
{
    // Bumped even when the new text equals the old one.
    ++revisionCount;
    entry->value = text ? text : "";
    pushText(entry, setter);
}

template <typename T>
T readTyped(const ConfigurationManager* manager, const ConfigurationManager::Entry* entry, PropertyType tag)
{
    // Value-initialised, so a missing entry returns false or 0.
    T out{};
    if (entry && entry->property && entry->property->property) {
        const PropertyBase* property = entry->property->property;
        // The typed getter only where the property stores exactly a T.
        if (property->type() == tag && !property->isWriteOnly()) {
            property->getValue(entry->property->object, &out);
            return out;
        }
    }
    if (entry)
        manager->read(entry, tag, &out);
    return out;
}

} // namespace

ConfigurationManager::Entry::~Entry()
{
    // The entry owns its reference, so removing or clearing an entry also ends its binding.
    delete property;
}

ConfigurationManager::Group::~Group()
{
    for (auto& entry : entries)
        delete entry.second;
}

ConfigurationManager::~ConfigurationManager()
{
    for (auto& group : m_groups)
        delete group.second;
}

void ConfigurationManager::init()
{
    // Bumped before root is created, so readers see init as a change.
    ++revisionCount;
    // Whole seconds of the wall clock, as every run's one seed.
    std::srand(static_cast<unsigned>(static_cast<long long>(System::getTime())));
    m_root = createGroup("root");
}

void ConfigurationManager::shutdown()
{
    clear(false);
}

ConfigurationManager::Group* ConfigurationManager::createGroup(const char* name)
{
    const char* symbol = FixedSymbolize(name);
    if (!symbol)
        return nullptr;
    // Emplacing null first means that a second call with the same name returns the existing group
    // instead of allocating a new one.
    auto [it, inserted] = m_groups.emplace(symbol, nullptr);
    if (inserted)
        it->second = new Group(symbol);
    return it->second;
}

ConfigurationManager::Group* ConfigurationManager::getGroup(const char* name) const
{
    // FindFixedSymbol does not intern, so a name that was never symbolized cannot have a group.
    const char* symbol = name ? FindFixedSymbol(name) : nullptr;
    if (!symbol)
        return nullptr;
    auto it = m_groups.find(symbol);
    return it == m_groups.end() ? nullptr : it->second;
}

ConfigurationManager::Group* ConfigurationManager::findGroup(const char* name) const
{
    // Unlike groupFor, this never creates anything: a null name means the existing root, which may
    // be null before init.
    return name ? getGroup(name) : m_root;
}

ConfigurationManager::Group* ConfigurationManager::groupFor(const char* name)
{
    if (name)
        return createGroup(name);
    // Creates root lazily, so parseScene or createEntry can run before init.
    if (!m_root)
        m_root = createGroup("root");
    return m_root;
}

void ConfigurationManager::parseScene(const TiXmlElement* first, const char* scope, Group* group)
{
    if (!group)
        group = groupFor(nullptr);
    if (!group)
        return;
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        // An element with child elements is a group rather than an entry. In <a><b><k
        // value="1"/></b></a>, k lands in group "b" and nothing goes into "a".
        if (const TiXmlElement* child = element->FirstChildElement()) {
            // Groups form one flat table whatever their nesting.
            if (Group* inner = createGroup(element->Value()))
                parseScene(child, scope, inner);
            continue;
        }
        bool show = false;
        StringUtils::to<bool>(&show, element->Attribute("show"));
        Entry* entry = createEntry(element->Value(), group->name, scope, show, false);
        // Null when an earlier scoped file defined this key, so the later file's value is skipped
        // and the first file wins.
        if (!entry)
            continue;
        const char* text = element->Attribute("value");
        // A missing value attribute is logged and then stored as the empty text.
        if (!text)
            VRN_LOG(Warning, "ConfigurationManager: entry \"%s\" of group \"%s\" (line %d) has no value; read as empty",
                             element->Value(), group->name, XmlUtils::row(element));
        const char* file = CheckedParse::ReadingFile::current();
        entry->file = file ? FixedSymbolize(file) : nullptr;
        entry->row = XmlUtils::row(element);
        giveText(entry, text, nullptr);
    }
}

ConfigurationManager::Entry* ConfigurationManager::createEntry(const char* key, const char* group, const char* scope,
                                                               bool show, bool keep)
{
    ++revisionCount;
    Group* target = groupFor(group);
    const char* keySymbol = FixedSymbolize(key);
    if (!target || !keySymbol)
        return nullptr;
    scope = scopeSymbol(scope);

    // operator[] inserts a null slot for a new key, which the branch below fills.
    Entry*& slot = target->entries[keySymbol];
    if (!slot) {
        slot = new Entry;
        slot->key = keySymbol;
        slot->show = show;
        slot->keep = keep;
        slot->group = target;
    } else {
        // Returning here leaves the earlier entry's text, scope and flags unchanged.
        if (scope && slot->scope)
            return nullptr; // an earlier file of this level load defined it
        // A bound entry keeps the show and keep flags that addConfigurationProperty gave it.
        if (!slot->property) {
            slot->show = show;
            slot->keep = keep;
        }
    }
    // An explicit scope overrides the stored one; an entry made by code without a scope, for
    // example after clear(true) emptied its scope, becomes "user".
    if (scope)
        slot->scope = scope;
    else if (!slot->scope)
        slot->scope = Symbols::user;
    return slot;
}

ConfigurationManager::Entry* ConfigurationManager::getEntry(const char* key, const char* group) const
{
    const Group* target = findGroup(group);
    const char* keySymbol = key ? FindFixedSymbol(key) : nullptr;
    if (!target || !keySymbol)
        return nullptr;
    auto it = target->entries.find(keySymbol);
    return it == target->entries.end() ? nullptr : it->second;
}

bool ConfigurationManager::hasEntry(const char* key, const char* group) const
{
    return getEntry(key, group) != nullptr;
}

void ConfigurationManager::removeValue(const char* key, const char* group)
{
    // Bumped even when nothing turns out to be removed.
    ++revisionCount;
    Group* target = findGroup(group);
    const char* keySymbol = key ? FindFixedSymbol(key) : nullptr;
    if (!target || !keySymbol)
        return;
    auto it = target->entries.find(keySymbol);
    if (it == target->entries.end())
        return;
    delete it->second;
    target->entries.erase(it);
}

ConfigurationManager::Entry* ConfigurationManager::addConfigurationProperty(const char* key, const char* propertyName,
                                                                            void* object, const char* group,
                                                                            bool show, bool keep)
{
    ++revisionCount;
    Group* target = groupFor(group);
    const char* keySymbol = FixedSymbolize(key);
    if (!target || !keySymbol)
        return nullptr;
    // Without a property the entry is still made, and any earlier binding is dropped below.
    PropertyBase* property = findProperty(propertyName);
    if (!property)
        VRN_LOG(Warning, "ConfigurationManager: no property \"%s\" to bind to \"%s\"; the entry stays unbound",
                         propertyName ? propertyName : "", keySymbol);

    Entry*& slot = target->entries[keySymbol];
    // An entry that existed before the binding has its text pushed. For example, "3" parsed before
    // the object registered goes into the property now.
    const bool given = slot != nullptr;
    if (!slot) {
        slot = new Entry;
        slot->key = keySymbol;
    }
    delete slot->property;
    slot->property = property ? new PropertyReference(property, object, keySymbol) : nullptr;
    slot->group = target;
    // A text read before the binding goes into the property as it would have.
    if (given)
        pushText(slot, nullptr);
    // Always overwritten here, unlike in createEntry, which leaves them alone on bound entries.
    slot->show = show;
    slot->keep = keep;
    return slot;
}

std::string ConfigurationManager::getValue(const Entry* entry) const
{
    if (!entry)
        return std::string();
    // A bound entry reports its property's current value, so changes made to the property directly
    // show up here rather than the last text given.
    if (entry->property && entry->property->property) {
        std::string text;
        entry->property->property->getString(entry->property->object, text);
        return text;
    }
    return entry->value;
}

const char* ConfigurationManager::getValueSymbol(const Entry* entry) const
{
    if (!entry)
        return nullptr;
    return Symbolize(getValue(entry).c_str());
}

bool ConfigurationManager::read(const Entry* entry, PropertyType type, void* value) const
{
    if (!entry || !value)
        return false;
    // Both branches parse with default ValueBounds; only where the text comes from differs.
    if (entry->property && entry->property->property) {
        // A bound entry's text is its property's, checked when it was given.
        const std::string text = getValue(entry);
        return CheckedParse::read(type, ValueBounds(), entry->key, text.c_str(), value, sourceOf(entry, nullptr));
    }
    return CheckedParse::read(type, ValueBounds(), entry->key, entry->value.c_str(), value, sourceOf(entry, nullptr));
}

void ConfigurationManager::setValue(Entry* entry, const char* text)
{
    if (!entry)
        return;
    giveText(entry, text, "set by ConfigurationManager::setValue");
    // The scope is set after the text, and an existing scope is left as it is.
    if (!entry->scope)
        entry->scope = Symbols::user;
}

// Static: the counter is shared by every manager, not kept per instance.
uint64_t ConfigurationManager::revision() { return revisionCount; }

template <> bool ConfigurationManager::getValue<bool>(const char* key, const char* group) const
{
    return readTyped<bool>(this, getEntry(key, group), PropertyType::boolType);
}

template <> float ConfigurationManager::getValue<float>(const char* key, const char* group) const
{
    return readTyped<float>(this, getEntry(key, group), PropertyType::f32);
}

template <> uint32_t ConfigurationManager::getValue<uint32_t>(const char* key, const char* group) const
{
    return readTyped<uint32_t>(this, getEntry(key, group), PropertyType::u32);
}

void ConfigurationManager::clear(bool keep)
{
    ++revisionCount;
    // Entries go in a first pass; groups are removed in a second pass once it is known which ones
    // still hold entries.
    for (auto& [name, group] : m_groups) {
        for (auto it = group->entries.begin(); it != group->entries.end();) {
            Entry* entry = it->second;
            if (keep && entry->keep) {
                // Clearing the scope lets the next level's scoped files define the entry again
                // instead of being refused by createEntry.
                entry->scope = nullptr; // the next level's files may define it again
                ++it;
            } else {
                delete entry;
                it = group->entries.erase(it);
            }
        }
    }
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        Group* group = it->second;
        // Root always survives, so m_root never points to a deleted group; without keep, every
        // other group goes.
        if ((keep && !group->entries.empty()) || group == m_root) {
            ++it;
        } else {
            delete group;
            it = m_groups.erase(it);
        }
    }
}

} // namespace VRN
