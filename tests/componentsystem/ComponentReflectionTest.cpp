// Every registered component type, engine and game, against its own
// declaration: the record of defaults survives the trip through text and a
// component unchanged, every record property has a component property of the
// same name and type tag, and the record has no field that no property
// reaches (a level could never set it).
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

ComponentManager* components() { return Singleton<ComponentManager>::instance(); }

std::vector<const ComponentInfo*> registeredTypes()
{
    std::vector<const ComponentInfo*> types;
    for (uint32_t id = 0; id < components()->typeCount(); ++id) {
        if (const ComponentInfo* info = components()->getInfoSafe(id))
            types.push_back(info);
    }
    return types;
}

std::string defClassName(const ComponentInfo* info)
{
    return std::string(info->name) + "::Def";
}

std::vector<PropertyBase*> ownDefProperties(const ComponentInfo* info)
{
    std::vector<PropertyBase*> out;
    if (const char* symbol = FindFixedSymbol(defClassName(info).c_str()))
        Singleton<PropertyManager>::instance()->getClassProperties(&out, symbol);
    return out;
}

struct Field {
    std::size_t offset;
    std::size_t size;
    std::size_t align;
    const char* name;
};

// The plain fields the record properties of the class reach, by offset.
std::vector<Field> ownFields(const ComponentInfo* info, const void* record)
{
    std::vector<Field> fields;
    for (PropertyBase* property : ownDefProperties(info)) {
        Field field{0, 0, 1, property->name()};
        if (property->fieldLayout(record, &field.offset, &field.size, &field.align))
            fields.push_back(field);
    }
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.offset < b.offset; });
    return fields;
}

// The first byte after the fields of the record's ancestors (the tail padding
// of a base record may hold the first fields of the derived one).
std::size_t ancestorsEnd(const ComponentInfo* info, const void* record)
{
    // Component::Def: its name and its active flag.
    std::size_t end = sizeof(void*) + sizeof(const char*) + sizeof(bool);
    for (const ComponentInfo* parent = info->parentInfo; parent && parent->parentInfo; parent = parent->parentInfo) {
        for (const Field& field : ownFields(parent, record))
            end = std::max(end, field.offset + field.size);
    }
    return end;
}

class EveryComponentType : public NodeFixture {};

TEST_F(EveryComponentType, EachRecordPropertyHasAComponentPropertyOfTheSameNameAndTag)
{
    for (const ComponentInfo* info : registeredTypes()) {
        SCOPED_TRACE(info->name);
        std::vector<PropertyBase*> defProperties;
        components()->getComponentDefProperties(defProperties, info->name);
        for (PropertyBase* defProperty : defProperties) {
            PropertyBase* property = components()->getComponentProperty(info->name, defProperty->name());
            ASSERT_NE(property, nullptr) << "record property \"" << defProperty->fullName() << "\" unreachable";
            EXPECT_EQ(property->type(), defProperty->type()) << defProperty->fullName();
        }
    }
}

// Names resolve as a walk up the class chain by text would: the first class
// that has the name gives the property, and its record twin the record's.
TEST_F(EveryComponentType, PropertiesByNameAreTheFirstOfTheClassChain)
{
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    for (const ComponentInfo* info : registeredTypes()) {
        SCOPED_TRACE(info->name);
        std::vector<std::string> chain;
        for (const ComponentInfo* step = info; step; step = components()->getInfoSafe(step->parentId))
            chain.emplace_back(step->name);
        chain.emplace_back("Component");
        std::vector<PropertyBase*> all;
        components()->getComponentProperties(all, info->name);
        for (PropertyBase* member : all) {
            PropertyBase* expected = nullptr;
            for (const std::string& className : chain) {
                if ((expected = properties->get(className.c_str(), member->name())))
                    break;
            }
            ASSERT_NE(expected, nullptr) << member->fullName();
            EXPECT_EQ(components()->getComponentProperty(info->name, member->name()), expected) << member->fullName();
            const std::string record = std::string(expected->className()) + "::Def";
            EXPECT_EQ(components()->getComponentDefProperty(info->name, member->name()),
                properties->get(record.c_str(), member->name()))
                << member->fullName();
        }
        EXPECT_EQ(components()->getComponentProperty(info->name, "noSuchProperty"), nullptr);
        EXPECT_EQ(components()->getComponentDefProperty(info->name, ""), nullptr);
    }
}

// A read-only property says so in its option text once: the property adds
// the words itself, so a type that passes them too says it twice.
TEST_F(EveryComponentType, ReadOnlyIsSaidOnceInTheOptionText)
{
    unsigned readOnly = 0;
    for (const ComponentInfo* info : registeredTypes()) {
        SCOPED_TRACE(info->name);
        std::vector<PropertyBase*> properties;
        components()->getComponentProperties(properties, info->name);
        for (const PropertyBase* property : properties) {
            const std::string text = property->description() ? property->description() : "";
            const std::size_t first = text.find("readonly=true");
            EXPECT_EQ(first != std::string::npos, property->isReadOnly()) << property->fullName() << ": " << text;
            if (first == std::string::npos)
                continue;
            ++readOnly;
            EXPECT_EQ(text.find("readonly=true", first + 1), std::string::npos)
                << property->fullName() << ": \"" << text << "\"";
        }
    }
    EXPECT_GT(readOnly, 0u);
}

// Gaps between the fields the properties reach are alignment padding only:
// anything larger is a field that data cannot set.
TEST_F(EveryComponentType, EveryRecordFieldIsReachedByAProperty)
{
    for (const ComponentInfo* info : registeredTypes()) {
        SCOPED_TRACE(info->name);
        ASSERT_NE(info->defaults, nullptr) << "no record of defaults";
        ASSERT_GT(info->defSize, 0u);
        const auto* record = static_cast<const Component::Def*>(info->defaults);
        // Field properties are bound to the record's own class: offsets from the record's start.
        std::size_t end = ancestorsEnd(info, record);
        const std::vector<Field> fields = ownFields(info, record);
        // A settings record the Def extends starts at its own alignment, the
        // largest of its fields': the padding before it reaches nothing.
        std::size_t recordAlign = 1;
        for (const Field& field : fields)
            recordAlign = std::max(recordAlign, field.align);
        bool first = true;
        for (const Field& field : fields) {
            EXPECT_LT(field.offset - std::min(field.offset, end), first ? recordAlign : field.align)
                << "unreached bytes " << end << " to " << field.offset << " before \"" << field.name << "\"";
            end = std::max(end, field.offset + field.size);
            first = false;
        }
        if (info->parentInfo && info->defSize > end) {
            EXPECT_LT(info->defSize - end, info->defAlign) << "unreached bytes " << end << " to " << info->defSize
                                                           << " at the end of " << defClassName(info);
        }
    }
}

// Record values a type replaces by a rule of its own, whatever the record
// says: the moving-texture sprite always draws with its clone of
// "movingTexturedAlpha".
bool replacedByItsType(const ComponentInfo* info, const PropertyBase* property)
{
    return std::string(info->name) == "MovingTextureRenderer" && std::string(property->name()) == "material";
}

// defToXml, xmlToDef, fromDef and toDef in turn leave the defaults as they are.
TEST_F(EveryComponentType, DefaultRecordSurvivesTextAndAComponent)
{
    Node* node = make("owner");
    ASSERT_NE(node, nullptr);
    unsigned concrete = 0;
    for (const ComponentInfo* info : registeredTypes()) {
        if (!components()->pool(info->id))
            continue; // abstract
        ++concrete;
        SCOPED_TRACE(info->name);
        std::unique_ptr<Component::Def> defaults(components()->createDef(info->name, nullptr));
        ASSERT_NE(defaults, nullptr);

        TiXmlElement element(info->name);
        components()->defToXml(info->name, defaults.get(), &element);
        std::unique_ptr<Component::Def> read(components()->createDef(info->name, nullptr));
        components()->xmlToDef(info->name, &element, read.get());

        Component* component = node->addComponent(info->id, nullptr);
        ASSERT_NE(component, nullptr);
        component->fromDef(read.get(), false);
        std::unique_ptr<Component::Def> back(components()->createDef(info->name, nullptr));
        component->toDef(back.get());
        node->removeComponent(component, true);

        std::vector<PropertyBase*> defProperties;
        components()->getComponentDefProperties(defProperties, info->name);
        for (PropertyBase* property : defProperties) {
            std::string expected;
            std::string got;
            property->getString(defaults.get(), expected);
            property->getString(read.get(), got);
            EXPECT_TRUE(property->compare(defaults.get(), read.get()))
                << property->fullName() << " through text: \"" << expected << "\" became \"" << got << "\"";
            if (replacedByItsType(info, property))
                continue;
            got.clear();
            property->getString(back.get(), got);
            // The link-point marker keeps itself inactive whatever its record
            // says; a gust is active only in its start-up, a twister only
            // while it holds a body, a pedestal only while enabled.
            const std::string type = info->name;
            if ((type == "LinkPointRenderer" || type == "LocalWindGust" || type == "Twister" ||
                 type == "ShardDropZone") &&
                property->fullName() == std::string("Component::Def.active"))
                continue;
            // The chase is active exactly while its target names a node.
            if (std::string(info->name) == "CatchTarget" && property->fullName() == std::string("Component::Def.active"))
                continue;
            // Buoyancy is off while its body is in no water, whatever its record says.
            if (std::string(info->name) == "Buoyancy" && property->fullName() == std::string("Component::Def.active"))
                continue;
            // A diving fish is on only while its brain is alarmed or accomplished.
            if (std::string(info->name) == "DiveOnGrabbed" &&
                property->fullName() == std::string("Component::Def.active"))
                continue;
            EXPECT_TRUE(property->compare(defaults.get(), back.get()))
                << property->fullName() << " through the component: \"" << expected << "\" became \"" << got << "\"";
        }
    }
    EXPECT_GT(concrete, 0u);
}

// Texts a value type cannot read, through the record properties as a level
// hands them over: one line naming the type, the attribute and the text, and
// the record keeps the value it had (the type's default), whatever part of
// the text the conversion could have read.
TEST_F(EveryComponentType, BadPropertyTextsAreLoggedAndTheRecordKeepsItsValue)
{
    struct Case {
        const char* type;
        const char* attribute;
        const char* text;
    };
    const Case cases[] = {
        {"Box2dFixture", "density", "heavy"},
        {"Box2dFixture", "density", "0.5kg"},
        {"Box2dFixture", "density", ""},
        {"Box2dFixture", "density", "nan"},
        {"Box2dFixture", "sensor", "yes"},
        {"Box2dFixture", "sensor", "1"},
        {"Box2dFixture", "shapeType", "square"},
        {"SpriteRenderer", "layerZ", "front"},
        {"SpriteRenderer", "frame", "third"},
        {"SpriteRenderer", "size", "wide"},
        {"SpriteRenderer", "size", "1e39 1"},
        {"SpriteRenderer", "blendColor", "0.5 0.5 0.5"},
        {"ProbeC", "depth", "deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.attribute + "=\"" + c.text + "\"");
        const char* type = FindFixedSymbol(c.type);
        ASSERT_NE(type, nullptr);
        PropertyBase* property = components()->getComponentDefProperty(type, c.attribute);
        ASSERT_NE(property, nullptr);

        TiXmlElement element(c.type);
        element.SetAttribute(c.attribute, c.text);
        std::unique_ptr<Component::Def> read(components()->createDef(type, nullptr));
        LogCapture log;
        components()->xmlToDef(type, &element, read.get());
        EXPECT_TRUE(log.contains(std::string(c.type) + ": \"" + c.attribute + "\" ")) << log.text();
        EXPECT_TRUE(log.contains(" is used\n")) << log.text();

        std::unique_ptr<Component::Def> defaults(components()->createDef(type, nullptr));
        std::string got;
        std::string want;
        property->getString(read.get(), got);
        property->getString(defaults.get(), want);
        EXPECT_TRUE(property->compare(read.get(), defaults.get())) << "\"" << got << "\", not \"" << want << "\"";
    }
}

TEST_F(EveryComponentType, GoodPropertyTextsAreReadWithoutAWord)
{
    TiXmlElement element("SpriteRenderer");
    element.SetAttribute("layerZ", "3");
    element.SetAttribute("size", " 2 1.5 ");
    element.SetAttribute("blendColor", "1 0.5 0.25 1");
    element.SetAttribute("visible", "false");
    const char* type = FindFixedSymbol("SpriteRenderer");
    std::unique_ptr<Component::Def> read(components()->createDef(type, nullptr));
    LogCapture log;
    components()->xmlToDef(type, &element, read.get());
    EXPECT_EQ(log.text(), "");
}

} // namespace
