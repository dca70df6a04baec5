/*
 * Keeps the process-wide registry of property descriptors and the tables they read at
 * construction. initTypes fills the name-to-type map and the per-tag default formats. PropertyBase
 * constructors copy their format from that table, so initTypes has to run before properties are
 * built if they are to get one. addProperty takes ownership of each descriptor and indexes it
 * three ways: by full-name symbol in m_names, by class in m_classes (which holds iterators into
 * m_names), and by class and member name in m_members; it then bumps the generation. Lookups from
 * text first ask for an existing fixed symbol, so they never create one, and clear and the
 * destructor delete every registered descriptor.
 */
#include "core/properties/PropertyManager.h"

#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "platform/Logger.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace VRN {

namespace {

// Tables kept beside the registry compare its generation to know they are
// current. Drawn from one count for every registry of the process, a value
// is never seen twice, so a table kept beyond one registry's life cannot
// mistake a new registry for the old one (0, a registry never changed, is
// empty in each).
uint64_t nextRegistryGeneration()
{
    static std::atomic<uint64_t> generations{0};
    // Pre-increment makes the first value handed out 1.
    return ++generations;
}

// Full names are fixed symbols, so a text without a fixed symbol names no
// property; looking it up creates nothing.
const char* knownFullName(const std::string& text)
{
    return FindFixedSymbol(text.c_str());
}

std::string joinName(const char* className, const char* separator, const char* propertyName)
{
    std::string text = className ? className : "";
    text += separator;
    text += propertyName ? propertyName : "";
    return text;
}

} // namespace

std::map<const char*, PropertyType>& NameTypeMap()
{
    // Function-local statics are built on first use, so these tables exist whatever order start-up
    // code first reaches them in.
    static std::map<const char*, PropertyType> map;
    return map;
}

std::vector<PropertyTypeDescription>& TypeDefaultDescription()
{
    static std::vector<PropertyTypeDescription> table;
    return table;
}

void PropertyManager::initTypes()
{
    static const struct {
        const char* name;
        PropertyType type;
    } names[] = {
        {"bool", PropertyType::boolType}, {"i8", PropertyType::i8},        {"i16", PropertyType::i16},
        {"i32", PropertyType::i32},       {"i64", PropertyType::i64},      {"u8", PropertyType::u8},
        {"u16", PropertyType::u16},       {"u32", PropertyType::u32},      {"u64", PropertyType::u64},
        {"f32", PropertyType::f32},       {"f64", PropertyType::f64},      {"V2f", PropertyType::V2f},
        {"V3f", PropertyType::V3f},       {"V4f", PropertyType::V4f},      {"color4f", PropertyType::color4f},
        {"M23f", PropertyType::M23f},     {"M32f", PropertyType::M32f},    {"M33f", PropertyType::M33f},
        {"M44f", PropertyType::M44f},     {"f32Array", PropertyType::f32Array}, {"V2fArray", PropertyType::V2fArray},
    };
    // Rebuilt from scratch: keys left from before a ClearFixedSymbols would
    // dangle, and a new symbol could take such an address.
    NameTypeMap().clear();
    for (const auto& entry : names)
        NameTypeMap().emplace(FixedSymbolize(entry.name), entry.type);

    static const struct {
        uint32_t tag;
        const char* format;
    } formats[] = {
        {1, "%s"},     {5, "%c"},     {6, "%i"},     {7, "%u"},     {8, "%i"},     {9, "%u"},
        {10, "%i"},    {11, "%u"},    {12, "%.3f"},  {13, "%.6lf"}, {15, "%.4f"},  {16, "%.4f"},
        {17, "%s"},    {18, "%.3f"},  {19, "%.6lf"}, {20, "%.3f"},  {21, "%.6lf"}, {23, "%.3f"},
        {24, "%.3f"},  {25, "%.3f"},  {26, "%.3f"},  {27, "%.3f"},  {28, "%.3f"},  {29, "%u"},
        {30, "%u"},    {31, "%p"},    {32, "%i"},    {33, "%u"},    {34, "%s"},    {37, "%u"},
        {38, "%.3f"},  {39, "%.3f"},  {40, "%s"},    {43, "%s"},
    };
    auto& table = TypeDefaultDescription();
    // Resizing gives every tag an entry. Tags missing from the list keep their previous format, or
    // a default-constructed one for a new entry.
    table.resize(PropertyTypeCount);
    for (const auto& entry : formats)
        table[entry.tag].format = entry.format;
}

PropertyManager::~PropertyManager()
{
    // The manager owns the descriptors, so every one still registered is deleted here.
    clear();
}

PropertyBase* addProperty(PropertyBase* property)
{
    // Ownership of `property` passes to the singleton manager, even when it turns out to be a
    // duplicate.
    return Singleton<PropertyManager>::instance()->addProperty(property);
}

PropertyBase* PropertyManager::addProperty(PropertyBase* property)
{
    if (!property)
        return nullptr;
    // The full-name symbol is the key, so a second descriptor with the same class and member name
    // collides here.
    auto [entry, inserted] = m_names.emplace(property->fullName(), property);
    if (!inserted) {
        VRN_LOG(Warning, "PropertyManager: property \"%s\" registered twice; the first one is kept",
                         property->fullName() ? property->fullName() : "");
        // The duplicate is deleted and the descriptor already registered is returned. Callers must
        // therefore use the returned pointer, not the one they passed in.
        delete property;
        return entry->second;
    }
    // m_classes stores the m_names iterator. Map iterators stay valid across later insertions, so
    // it keeps pointing at this entry until clear.
    m_classes.emplace(property->className(), entry);
    // A property without a member name can still be found by full name and by class, but not
    // through member().
    if (property->name())
        m_members[property->className()].emplace(property->name(), property);
    // Only real insertions change the generation; a rejected duplicate leaves it as it was.
    m_generation = nextRegistryGeneration();
    return property;
}

PropertyBase* PropertyManager::get(const char* fullName) const
{
    if (!fullName)
        return nullptr;
    auto it = m_names.find(fullName);
    return it == m_names.end() ? nullptr : it->second;
}

PropertyBase* PropertyManager::findByText(const std::string& fullName) const
{
    const char* symbol = knownFullName(fullName);
    return symbol ? get(symbol) : nullptr;
}

PropertyBase* PropertyManager::get(const char* className, const char* propertyName) const
{
    if (!className || !propertyName)
        return nullptr;
    // Loading looks up every attribute of every element: the full name is
    // put together on the stack.
    char buffer[256];
    const std::size_t classLength = std::strlen(className);
    const std::size_t nameLength = std::strlen(propertyName);
    // The 2 covers the '.' and the terminating NUL. A class of 200 bytes and a member of 60 need
    // 262, so they take the heap-built path through findByText.
    if (classLength + nameLength + 2 > sizeof buffer)
        return findByText(joinName(className, ".", propertyName));
    std::memcpy(buffer, className, classLength);
    buffer[classLength] = '.';
    // Copying nameLength + 1 bytes brings the member name's NUL along.
    std::memcpy(buffer + classLength + 1, propertyName, nameLength + 1);
    const char* symbol = FindFixedSymbol(buffer);
    return symbol ? get(symbol) : nullptr;
}

PropertyBase* PropertyManager::member(const char* classSymbol, std::string_view name) const
{
    // Null when the class has no named members registered or the name is not among them.
    auto members = m_members.find(classSymbol);
    if (members == m_members.end())
        return nullptr;
    auto it = members->second.find(name);
    return it == members->second.end() ? nullptr : it->second;
}

PropertyBase* PropertyManager::getAsserted(const char* fullName) const
{
    PropertyBase* property = get(fullName);
    // The warning does not stop a null return, so callers must still check the result.
    if (!property)
        VRN_LOG(Warning, "PropertyManager: no property \"%s\"", fullName ? fullName : "");
    return property;
}

PropertyBase* PropertyManager::getAsserted(const char* className, const char* propertyName) const
{
    PropertyBase* property = get(className, propertyName);
    if (!property)
        VRN_LOG(Warning, "PropertyManager: no property \"%s.%s\"", className ? className : "",
                         propertyName ? propertyName : "");
    return property;
}

PropertyBase* PropertyManager::getDef(const PropertyBase* property) const
{
    if (!property)
        return nullptr;
    // Looks up the descriptor registered under the class name, then "::Def.", then the member
    // name. Null when that text has no fixed symbol or nothing is registered under it.
    return findByText(joinName(property->className(), "::Def.", property->name()));
}

void PropertyManager::getClassProperties(std::vector<PropertyBase*>* out, const char* className) const
{
    if (!out)
        return;
    auto [first, last] = m_classes.equal_range(className);
    // Appends to `out` without clearing it. The range comes in registration order, since multimap
    // emplace puts an equal key after the existing ones.
    out->reserve(out->size() + static_cast<std::size_t>(std::distance(first, last)));
    for (auto it = first; it != last; ++it)
        out->push_back(it->second->second);
}

unsigned PropertyManager::getNumClassProperties(const char* className) const
{
    return static_cast<unsigned>(m_classes.count(className));
}

void PropertyManager::clear()
{
    // The indexes go first because m_classes holds iterators into m_names and m_members holds the
    // same pointers that are deleted below.
    m_classes.clear();
    m_members.clear();
    // A new generation tells tables kept beside the registry that their contents are stale.
    m_generation = nextRegistryGeneration();
    for (auto& [name, property] : m_names)
        delete property;
    m_names.clear();
}

void PropertyManager::shutdown()
{
    clear();
}

} // namespace VRN
