/*
 * Implements the two property actions, both of which reach their target through a
 * PropertyReference taken from the shared PropertyReferenceManager under Symbols::temp.
 * SetProperty saves the property's current text before writing its own text through CheckedParse,
 * and reverse swaps the two texts so the next trigger writes the saved one back. PropertyLerp
 * computes a delta when it starts and writes from + t * delta at each step. Its reverse swaps the
 * endpoints and recomputes the delta. The template is built here for float and glm::vec2 only,
 * each with its own class-info record.
 */
#include "core/actions/PropertyActions.h"

#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyReference.h"
#include "core/properties/PropertyReferenceManager.h"

namespace VRN::Actions {

// SetProperty uses the registration macro, while each PropertyLerp instantiation gets a
// specialized _info record carrying its own name.
VRN_REGISTER_ACTION(SetProperty)
template <>
ActionClassInfo PropertyLerp<float>::_info{0, "FloatPropertyLerp"};
template <>
ActionClassInfo PropertyLerp<glm::vec2>::_info{0, "Vec2PropertyLerp"};

namespace {

PropertyReferenceManager* references() { return Singleton<PropertyReferenceManager>::instance(); }

} // namespace

// ---- SetProperty --------------------------------------------------------------------

SetProperty::SetProperty(PropertyBase* property, void* object, const char* value)
    : m_value(value ? value : "")
{
    // Without both a property and an object no reference is made, so trigger later returns at
    // once.
    if (property && object)
        m_reference = references()->add(property, object, nullptr, nullptr, Symbols::temp);
}

void SetProperty::trigger()
{
    if (!m_reference || !m_reference->property || !m_reference->object)
        return;
    // Cleared so that only this trigger's text is held, taken before the write below changes the
    // property.
    m_previous.clear();
    m_reference->property->getString(m_reference->object, m_previous);
    // Through the door a value from data passes: a text that is not a value
    // of the property's type leaves it as it is, with its line.
    ValueSource source;
    // The source passes the property's class name and a setter label to CheckedParse along with
    // the text.
    source.type = m_reference->property->className();
    source.setter = "set by the action SetProperty";
    CheckedParse::read(*m_reference->property, m_reference->object, m_value.c_str(), source);
}

void SetProperty::reverse()
{
    ActionBase::reverse();
    // With value "3" and previous "1", value becomes "1" and previous "3". The next trigger writes
    // "1" and captures the then-current text again.
    m_value.swap(m_previous);
}

// ---- PropertyLerp -------------------------------------------------------------------

template <class T>
PropertyLerp<T>::PropertyLerp(Node* node, const char* componentType, const char* property, float duration,
                              const T& from, const T& to)
    : FiniteTimeAction(duration)
    , m_reference(references()->get(node, componentType, property, Symbols::temp))
    , m_from(from)
    , m_to(to)
{
}

template <class T>
PropertyLerp<T>::PropertyLerp(PropertyReference* reference, float duration, const T& from, const T& to)
    : FiniteTimeAction(duration)
    , m_reference(reference)
    , m_from(from)
    , m_to(to)
{
}

template <class T>
PropertyLerp<T>::PropertyLerp(Node* node, const char* componentType, const char* property, float duration,
                              const T& to)
    : FiniteTimeAction(duration)
    , m_reference(references()->get(node, componentType, property, Symbols::temp))
    , m_to(to)
{
    // The start value is read now, at construction, not when the action starts. An unbound
    // reference leaves m_from as T{}.
    if (m_reference && m_reference->property && m_reference->object)
        m_reference->property->getValue(m_reference->object, &m_from);
}

template <class T>
void PropertyLerp<T>::start()
{
    FiniteTimeAction::start();
    // From 2 to 10 the delta is 8.
    m_delta = m_to - m_from;
}

template <class T>
void PropertyLerp<T>::step(float t)
{
    // The base step runs before the binding check, so it runs even for an unbound tween.
    FiniteTimeAction::step(t);
    if (!m_reference || !m_reference->property || !m_reference->object)
        return;
    // With from 2 and delta 8, t = 0.25 writes 4.
    const T value = m_from + t * m_delta;
    m_reference->property->setValue(m_reference->object, &value);
}

template <class T>
void PropertyLerp<T>::reverse()
{
    ActionBase::reverse();
    std::swap(m_from, m_to);
    // The delta must follow the swap: 2→10 becomes 10→2 with a delta of -8. Keeping the old delta
    // would move the value past the new end.
    m_delta = m_to - m_from;
}

// The member definitions live only in this source, so these two explicit instantiations are the
// only T that link.
template class PropertyLerp<float>;
template class PropertyLerp<glm::vec2>;

} // namespace VRN::Actions
