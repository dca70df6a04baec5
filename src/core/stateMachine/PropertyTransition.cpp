/*
 * Evaluates transitions guarded by bool properties: each PropertyCondition pairs a registered
 * property with the object to read it from and the expected value, and the transition holds when
 * all (requireAll) or any of its conditions match. The three addProperty overloads resolve the
 * property by full name, or by class and property name on a node's component, then pass it to the
 * PropertyBase overload, which checks its type and object. A condition whose property or object
 * could not be resolved is still stored with a null property and never matches. The transition
 * owns its conditions and deletes them in clearProperties and its destructor.
 */
#include "core/stateMachine/PropertyTransition.h"

#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"

namespace VRN {

bool PropertyTransition::PropertyCondition::matches() const
{
    if (!property)
        return false;
    // Seeding with the opposite of expected means a read that leaves the value untouched counts as
    // a mismatch.
    bool value = !expected;
    property->getValue(object, &value);
    return value == expected;
}

PropertyTransition::PropertyTransition(State* target, bool requireAll)
    : Transition(target)
    , requireAll(requireAll)
{
}

PropertyTransition::~PropertyTransition()
{
    clearProperties();
}

void PropertyTransition::addProperty(const char* fullName, bool expected, void* object)
{
    // Full property names are symbols: a text that is no symbol names none.
    const char* symbol = FindSymbol(fullName);
    // get takes the symbol and compares by address, so the text is first mapped to its existing
    // symbol.
    PropertyBase* property = symbol ? Singleton<PropertyManager>::instance()->get(symbol) : nullptr;
    if (!property)
        VRN_LOG(Warning, "PropertyTransition: no property \"%s\"", fullName ? fullName : "");
    addProperty(property, expected, object);
}

void PropertyTransition::addProperty(PropertyBase* property, bool expected, void* object)
{
    // The value is read into a bool; any other property would write past it.
    // A rejected condition stays in the list and never matches, so a broken
    // condition cannot make an all-conditions transition fire.
    if (property && (property->type() != PropertyType::boolType || property->isWriteOnly())) {
        VRN_LOG(Warning, "PropertyTransition: property \"%s\" is not a readable bool property",
                         property->fullName() ? property->fullName() : "");
        property = nullptr;
    }
    if (property && !object) {
        VRN_LOG(Warning, "PropertyTransition: no object to read \"%s\" from",
                         property->fullName() ? property->fullName() : "");
        property = nullptr;
    }
    PropertyCondition* condition = new PropertyCondition;
    condition->property = property;
    condition->object = object;
    condition->expected = expected;
    conditions.push_back(condition);
}

void PropertyTransition::addProperty(const char* className, const char* propertyName, bool expected, Node* node)
{
    PropertyBase* property = Singleton<PropertyManager>::instance()->getAsserted(className, propertyName);
    void* object = nullptr;
    if (property && node) {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        // A class name with no registered component type gives NONE, and no component is searched
        // for.
        const uint32_t typeId = components->typeSafe(Symbol::find(className));
        Component* component = typeId == ComponentInfo::NONE
                                   ? nullptr
                                   : components->getComponentThatImplements(typeId, node->components());
        if (!component)
            VRN_LOG(Warning, "PropertyTransition: the node has no component that implements \"%s\"",
                             className ? className : "");
        object = component;
    }
    // Nulling the property here keeps the PropertyBase overload from logging a second warning
    // about the missing object; with no node the condition is stored silently and never matches.
    if (!object)
        property = nullptr;
    addProperty(property, expected, object);
}

void PropertyTransition::clearProperties()
{
    // The transition owns its conditions; emptying the list afterwards lets new conditions be
    // added to a clean list.
    for (PropertyCondition* condition : conditions)
        delete condition;
    conditions.clear();
}

bool PropertyTransition::conditionsHold() const
{
    // An empty list holds when requireAll is set and fails otherwise, so with no conditions
    // evaluate returns true every time in all-mode and never in any-mode.
    if (requireAll) {
        for (const PropertyCondition* condition : conditions) {
            if (!condition->matches())
                return false;
        }
        return true;
    }
    for (const PropertyCondition* condition : conditions) {
        if (condition->matches())
            return true;
    }
    return false;
}

bool PropertyTransition::evaluate()
{
    return conditionsHold();
}

} // namespace VRN
