/*
 * Keeps a sorted list of (kind, name) entries for templates, for materials added by a registered
 * lister, and for the active nodes with their listed node properties, components and listed
 * component properties. The list is searched by a fuzzy filter, and searches see only what the
 * last refresh or add call put there. One find returns matches in list order; the other ranks them
 * by name length and match positions. getNewNodeName makes a name no node holds by adding or
 * bumping a numeric suffix.
 */
#include "core/NameDatabase.h"

#include "componentsystem/Component.h"
#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace VRN {

namespace {

// Naming the singleton here queues its terminator with the module's static
// initialisers.
[[maybe_unused]] NameDatabase* (*const databaseInstance)() = &Singleton<NameDatabase>::instance;

// Ranks above this are not kept by the ranked search.
constexpr int MAX_RANK = 299;

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

// Takes the malloc'd path text and frees it on return, so only the pointer Symbolize gives back
// outlives the call. Null text gives null.
const char* internOwned(char* text)
{
    OwnedText owned(text);
    return owned ? Symbolize(owned.get()) : nullptr;
}

std::string lowerCased(const char* text)
{
    std::string copy(text ? text : "");
    for (char& c : copy) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return copy;
}

bool allDigits(const char* begin, const char* end)
{
    if (begin == end)
        return false;
    for (const char* c = begin; c != end; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// Every filter character must occur in order, each searched from the previous match's position. A
// repeated filter character may therefore reuse one name character, so "ll" matches "l".
// Positions, when asked for, get one index per filter character.
bool fuzzyMatchLowered(const std::string& filter, const std::string& name, std::vector<unsigned>* positions)
{
    std::size_t from = 0;
    for (char c : filter) {
        const std::size_t at = name.find(c, from);
        if (at == std::string::npos)
            return false;
        if (positions)
            positions->push_back(static_cast<unsigned>(at));
        // The next filter character may match this same name character.
        from = at;
    }
    return true;
}

} // namespace

// ---- Entries ------------------------------------------------------------------

void NameDatabase::addNode(const Node* node)
{
    if (node)
        m_entries.emplace_back(ItemType::Node, internOwned(NameUtils::newNodePath(node)));
}

void NameDatabase::addNodeProperty(const Node* node, const PropertyBase* property)
{
    if (node && property)
        m_entries.emplace_back(ItemType::Property, internOwned(NameUtils::newNodePropertyPath(node, property)));
}

void NameDatabase::addComponent(const Component* component)
{
    if (component)
        m_entries.emplace_back(ItemType::Component, internOwned(NameUtils::newComponentPath(component)));
}

void NameDatabase::addProperty(const Component* component, const PropertyBase* property)
{
    if (component && property)
        m_entries.emplace_back(ItemType::Property, internOwned(NameUtils::newPropertyPath(component, property)));
}

void NameDatabase::addMaterial(const char* name)
{
    if (name)
        m_entries.emplace_back(ItemType::Material, name);
}

namespace {
NameDatabase::MaterialLister materialLister = nullptr;
}

void NameDatabase::setMaterialLister(MaterialLister lister) { materialLister = lister; }

void NameDatabase::addTemplate(const TemplateBase* templ)
{
    if (templ)
        m_entries.emplace_back(ItemType::Template, templ->templateName);
}

// The built path is freed on return. Only FindSymbol's answer for its text is returned, and null
// when no path could be built.
const char* NameDatabase::getPath(const Component* component) const
{
    OwnedText path(NameUtils::newComponentPath(component));
    return path ? FindSymbol(path.get()) : nullptr;
}

void NameDatabase::refresh()
{
    m_entries.clear();

    // Managers that were never created hold nothing to list.
    if (materialLister)
        materialLister(*this);
    if (Singleton<TemplateManager>::exists()) {
        for (const auto& entry : Singleton<TemplateManager>::instance()->templates())
            addTemplate(entry.second);
    }

    std::vector<Node*> nodes;
    Singleton<NodeManager>::instance()->getActiveElementArray(&nodes);
    std::vector<PropertyBase*> nodeProperties;
    // Node properties are fetched once for the class "Node" and applied to every node. Without
    // that symbol, nodes get no property entries.
    if (const char* nodeClass = FindFixedSymbol("Node"))
        Singleton<PropertyManager>::instance()->getClassProperties(&nodeProperties, nodeClass);
    ComponentManager* components = Singleton<ComponentManager>::instance();
    std::vector<PropertyBase*> properties;
    for (const Node* node : nodes) {
        addNode(node);
        for (const PropertyBase* property : nodeProperties) {
            if (property->isListed())
                addNodeProperty(node, property);
        }
        for (const Component* component : node->components()) {
            addComponent(component);
            if (!component->info)
                continue;
            properties.clear();
            components->getComponentProperties(properties, component->info->name);
            for (const PropertyBase* property : properties) {
                if (property->isListed())
                    addProperty(component, property);
            }
        }
    }

    // This order fixes the order of the unranked find's results, and which entries the ranked find
    // reaches before its limit.
    std::sort(m_entries.begin(), m_entries.end(), NameUtils::compareItemTypeNamePair);
}

// ---- Fresh node names ------------------------------------------------------------

const char* NameDatabase::getNewNodeName(const char* name) const
{
    if (!name || !Node::find(name))
        return name;

    std::string stem(name);
    uint64_t counter = 0;
    // A trailing "_" plus digits is taken as the counter. "crate_007" gives stem "crate" and
    // counter 7, so the first try is "crate_008". "crate" and "crate_x" keep the whole name and
    // start at "_001".
    const std::size_t underscore = stem.rfind('_');
    if (underscore != std::string::npos
        && allDigits(stem.c_str() + underscore + 1, stem.c_str() + stem.size())) {
        // A counter too long for 64 bits stays part of the stem.
        const std::string digits = stem.substr(underscore + 1);
        // 18 digits always fit in 64 bits. A longer run stays in the stem, and counting starts
        // again at 1.
        if (digits.size() <= 18) {
            counter = std::strtoull(digits.c_str(), nullptr, 10);
            stem.erase(underscore);
        }
    }

    // Every node holds at most one name, so this ends within the pool's size.
    char suffix[32];
    std::string candidate;
    do {
        ++counter;
        // At least three zero-padded digits: 12 gives "_012" and 1234 gives "_1234".
        std::snprintf(suffix, sizeof suffix, "_%03" PRIu64, counter);
        candidate = stem + suffix;
    } while (Node::find(candidate.c_str()));
    return Symbolize(candidate.c_str());
}

// ---- Searches ---------------------------------------------------------------------

bool NameDatabase::isPlaceholderFilter(const char* filter, bool ranked)
{
    // Null, empty and "filter" count as no filter for both searches; "Find" counts only for the
    // ranked one. Either search then returns nothing.
    if (!filter || !*filter || std::strcmp(filter, "filter") == 0)
        return true;
    return ranked && std::strcmp(filter, "Find") == 0;
}

bool NameDatabase::fuzzyMatch(const char* filter, const char* name, std::vector<unsigned>* positions)
{
    return fuzzyMatchLowered(lowerCased(filter), lowerCased(name), positions);
}

int NameDatabase::find(const char* filter, char separator, std::vector<Entry>* out, int maxResults) const
{
    out->clear();
    if (isPlaceholderFilter(filter, false))
        return 0;
    const std::size_t limit = maxResults > 0 ? static_cast<std::size_t>(maxResults) : m_entries.size();
    // When a separator is given and the filter lacks it, names containing the separator are
    // skipped. With '.', "cam" skips "camera1.fb0", while "cam.fb" can match it.
    const bool leaveOutSeparated = separator != 0 && !std::strchr(filter, separator);
    const std::string lowFilter = lowerCased(filter);
    for (const Entry& entry : m_entries) {
        if (out->size() >= limit)
            break;
        const char* name = entry.second ? entry.second : "";
        if (leaveOutSeparated && std::strchr(name, separator))
            continue;
        if (fuzzyMatchLowered(lowFilter, lowerCased(name), nullptr))
            out->push_back(entry);
    }
    return static_cast<int>(out->size());
}

int NameDatabase::find(const char* filter, const char* excluded, std::vector<Entry>* out, int maxResults) const
{
    out->clear();
    if (isPlaceholderFilter(filter, true))
        return 0;
    const std::size_t limit = maxResults > 0 ? static_cast<std::size_t>(maxResults) : m_entries.size();
    const std::string lowFilter = lowerCased(filter);

    // Characters of the excluded text that the filter does not ask for,
    // with repetitions.
    std::string barred;
    // Excluded characters that the filter asks for are dropped. With filter "ab" and excluded
    // "a_b.", the barred set is "_.".
    for (const char* c = excluded ? excluded : ""; *c; ++c) {
        if (lowFilter.find(*c) == std::string::npos)
            barred += *c;
    }

    std::map<int, const Entry*> ranked;
    std::vector<unsigned> positions;
    for (const Entry& entry : m_entries) {
        // Scanning stops once limit entries are kept. The results are therefore the first matches
        // in list order, ranked among themselves, rather than the best of all entries.
        if (ranked.size() >= limit)
            break;
        const std::string name = lowerCased(entry.second);
        positions.clear();
        if (!fuzzyMatchLowered(lowFilter, name, &positions))
            continue;
        int score = 0;
        for (unsigned position : positions)
            score += static_cast<int>(position / 2);
        if (!barred.empty()) {
            if (name.find_first_of(barred) != std::string::npos)
                continue;
            // Every surviving name loses the same amount, so this only shifts ranks relative to
            // MAX_RANK.
            score -= static_cast<int>(barred.size());
        }
        // A lower rank sorts first. For filter "ab" in "xab", the matches sit at 1 and 2, so the
        // score is 0+1=1 and the rank is 3+1=4.
        int rank = static_cast<int>(name.size()) + score;
        // Equal ranks are bumped upward, so the earlier entry keeps the lower rank and each rank
        // holds one entry.
        while (ranked.count(rank))
            ++rank;
        // The cut-off is checked after bumping, so a name can be dropped because others took the
        // ranks below it.
        if (rank > MAX_RANK)
            continue;
        ranked.emplace(rank, &entry);
    }

    for (const auto& kept : ranked)
        out->push_back(*kept.second);
    return static_cast<int>(out->size());
}

} // namespace VRN
