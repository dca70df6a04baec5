#pragma once
// Actions on reflected properties: set one from text (and back, reversed),
// or tween a float or a 2-D vector property over a duration. References live
// in the property-reference manager's "temp" scope, which the level unload
// empties; a tween whose node has no such component or property does nothing.
#include "core/actions/ActionBase.h"

#include <glm/vec2.hpp>

#include <string>
#include <utility>

namespace VRN {
class Node;
class PropertyBase;
class PropertyReference;
} // namespace VRN

namespace VRN::Actions {

class SetProperty : public Oneshot {
public:
    static ActionClassInfo _info;
    SetProperty(PropertyBase* property, void* object, const char* value);

    void trigger() override;
    // Swaps the value with the one the last trigger replaced, so that running
    // the reversed action restores it.
    void reverse() override;

    const std::string& value() const { return m_value; }
    const std::string& previous() const { return m_previous; }

private:
    PropertyReference* m_reference = nullptr;
    std::string m_value;
    // As long as the text form needs.
    std::string m_previous;
};

// From and to of a float or 2-D vector property; `T` is float or glm::vec2.
template <class T>
class PropertyLerp : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    PropertyLerp(Node* node, const char* componentType, const char* property, float duration, const T& from,
                 const T& to);
    // From the value the property has now, when the action is built.
    PropertyLerp(Node* node, const char* componentType, const char* property, float duration, const T& to);
    // On a reference resolved before (PropertyReferenceManager::get while
    // the level loads): building the tween looks up no name and allocates
    // nothing. A null reference is unbound.
    PropertyLerp(PropertyReference* reference, float duration, const T& from, const T& to);

    void start() override;
    void step(float t) override;
    void reverse() override;

    // False when the node has no such component or property.
    bool bound() const { return m_reference != nullptr; }
    const T& from() const { return m_from; }
    const T& to() const { return m_to; }

private:
    PropertyReference* m_reference = nullptr;
    T m_from{};
    T m_to{};
    T m_delta{};
};

// The two records are defined in the source; declared here so that the type
// lists can name them.
template <>
ActionClassInfo PropertyLerp<float>::_info;
template <>
ActionClassInfo PropertyLerp<glm::vec2>::_info;

using FloatPropertyLerp = PropertyLerp<float>;
using Vec2PropertyLerp = PropertyLerp<glm::vec2>;

} // namespace VRN::Actions
