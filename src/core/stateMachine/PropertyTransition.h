#pragma once

#include "core/properties/PropertyReference.h"
#include "core/stateMachine/Transition.h"

#include <vector>

namespace VRN {

class Node;
class PropertyBase;

// Fires from the values of reflected bool properties: all of them (the
// default) or any of them matching their expected values.
class PropertyTransition : public Transition {
public:
    // A bool property read from one object, and the value that matches. A
    // condition whose property could not be found (null) never matches.
    struct PropertyCondition : PropertyReference {
        bool expected = true;

        bool matches() const;
    };

    explicit PropertyTransition(State* target = nullptr, bool requireAll = true);
    ~PropertyTransition() override;

    // By the full reflected name ("Class.property").
    void addProperty(const char* fullName, bool expected, void* object);
    void addProperty(PropertyBase* property, bool expected, void* object);
    // Read from the node's component that implements the class.
    void addProperty(const char* className, const char* propertyName, bool expected, Node* node);
    void clearProperties();

    bool evaluate() override;

    std::vector<PropertyCondition*> conditions;
    bool requireAll;

protected:
    // The conditions alone, as evaluate judges them.
    bool conditionsHold() const;
};

} // namespace VRN
