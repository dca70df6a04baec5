/*
 * Keeps a registry from property type tag to Enum, filled by the constructor. Each enumeration
 * copies its value and label pairs, interning the labels as fixed symbols, then claims its tag or,
 * if the tag is taken, goes on a refused list. add finds a free tag for a game's enumeration.
 * preMain creates the engine's built-in tables and queues postMain, which deletes everything in
 * both lists. Lookups by label compare symbol addresses, and lookups by value try the index first.
 */
#include "utils/Enum.h"

#include "core/Initializer.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

namespace VRN {

namespace {

// Enumerations refused because their tag was taken: kept so that postMain
// frees them like the registered ones.
std::vector<Enum*>& refused()
{
    // Built with new and never destroyed, so the list is still alive whenever postMain runs.
    static std::vector<Enum*>& list = *new std::vector<Enum*>;
    return list;
}

// The engine's own enumerations (named in PropertyType.h): tags add never
// hands out, registered yet or not.
constexpr PropertyType engineEnumerations[] = {
    PropertyType::BodyType,  PropertyType::ShapeType,   PropertyType::Shape,       PropertyType::Layer,
    PropertyType::WrapMode,  PropertyType::BlendFactor, PropertyType::StretchMode, PropertyType::AnimationType,
    PropertyType::SoundType, PropertyType::MusicTiming, PropertyType::Alignment,   PropertyType::EventLevel,
    PropertyType::StreamType, PropertyType::ForceType,
};

} // namespace

Enum::Enum(const char* name, PropertyType type, unsigned count, const EnumVal* values)
    : m_name(FixedSymbolize(name))
    , m_type(type)
{
    // A null table is read as empty, whatever count says.
    if (!values)
        count = 0;
    m_values.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        m_values.push_back({values[i].value, FixedSymbolize(values[i].label)});

    // emplace leaves an existing entry in place, so the first enumeration for a tag keeps it and
    // this one is only remembered for deletion.
    auto [it, inserted] = collection().emplace(type, this);
    if (!inserted) {
        VRN_LOG(Warning, "Enum: type %u already holds the enumeration \"%s\"; \"%s\" is not registered",
                         tagOf(type), it->second->name() ? it->second->name() : "",
                         m_name ? m_name : "");
        refused().push_back(this);
    }
}

Enum::Enum(const char* name, PropertyType type, std::initializer_list<EnumVal> values)
    : Enum(name, type, static_cast<unsigned>(values.size()), values.begin())
{
}

PropertyType Enum::add(const char* name, std::initializer_list<EnumVal> values)
{
    // Walks the tags upwards and takes the first one that is neither in engineEnumerations nor in
    // the registry. The new Enum is then sure to be inserted, since its tag was checked free.
    for (uint32_t tag = FirstEnumPropertyType; tag < PropertyTypeCount; ++tag) {
        const auto type = static_cast<PropertyType>(tag);
        bool engines = false;
        for (PropertyType engine : engineEnumerations)
            engines = engines || engine == type;
        if (engines || collection().count(type))
            continue;
        new Enum(name, type, values);
        return type;
    }
    VRN_LOG(Warning, "Enum: every enumeration type is taken; \"%s\" is not registered", name ? name : "");
    return PropertyType::none;
}

bool Enum::isRegistered() const
{
    auto it = collection().find(m_type);
    return it != collection().end() && it->second == this;
}

uint32_t Enum::getValue(const char* label) const
{
    if (!label)
        return 0;
    for (const EnumVal& pair : m_values)
        if (pair.label == label)
            return pair.value;
    // An unknown label answers 0, the same as a label whose value is 0.
    return 0;
}

const char* Enum::getLabel(uint32_t value) const
{
    // Fast path for tables whose values equal their positions: in EventLevel, value 2 sits at
    // index 2. BlendFactor's 0x302 is past the table size and Shape's index 1 holds value 2, so
    // both fall through to the scan.
    if (value < m_values.size() && m_values[value].value == value)
        return m_values[value].label;
    for (const EnumVal& pair : m_values)
        if (pair.value == value)
            return pair.label;
    return nullptr;
}

// Never destroyed, like the symbols the labels are: enumerations stay
// reachable until postMain, whenever the process ends.
std::map<PropertyType, Enum*>& Enum::collection()
{
    static std::map<PropertyType, Enum*>& registry = *new std::map<PropertyType, Enum*>;
    return registry;
}

const Enum* Enum::find(PropertyType type)
{
    auto it = collection().find(type);
    return it == collection().end() ? nullptr : it->second;
}

void Enum::preMain()
{
    // Every enumeration, also those registered later, is freed at shut-down.
    Initializer::AddTerminator(&Enum::postMain);
    new Enum("EventLevel", PropertyType::EventLevel, {{0, "global"}, {1, "root"}, {2, "owner"}});
    // Box2D's body types.
    new Enum("BodyType", PropertyType::BodyType, {{0, "static"}, {1, "kinematic"}, {2, "dynamic"}});
    // The particle emission shapes; 0 has no label.
    new Enum("Shape", PropertyType::Shape,
             {{1, "Point"}, {2, "Circle"}, {3, "CircleSquare"}, {4, "Square"}, {5, "CircleRim"}, {6, "Path"}});
    // The OpenGL blend-factor constants.
    new Enum("BlendFactor", PropertyType::BlendFactor,
             {{0x0, "zero"},
              {0x1, "one"},
              {0x300, "src color"},
              {0x301, "1 - src color"},
              {0x302, "src alpha"},
              {0x303, "1 - src alpha"},
              {0x304, "dst alpha"},
              {0x305, "1 - dst alpha"},
              {0x306, "dst color"},
              {0x307, "1 - dst color"},
              {0x308, "src alpha saturate"}});
}

void Enum::postMain()
{
    for (auto& [type, enumeration] : collection())
        delete enumeration;
    // Cleared after deleting, so a second call deletes nothing twice.
    collection().clear();
    for (Enum* enumeration : refused())
        delete enumeration;
    refused().clear();
}

} // namespace VRN
