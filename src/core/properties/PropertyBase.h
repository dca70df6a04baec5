#pragma once

#include "core/properties/PropertyType.h"

#include <cstddef>
#include <limits>
#include <string>

namespace VRN {

// The bounds a row's options set on a value from data (see CheckedParse):
// "atLeast=" (a lower bound the value is raised to), "above=" (a bound the
// value must exceed), "atMost=" (a ceiling the value is lowered to) and "ordered=1" (a range whose ends come in order). NaN
// for a bound that is not set.
struct ValueBounds {
    float atLeast = std::numeric_limits<float>::quiet_NaN();
    float above = std::numeric_limits<float>::quiet_NaN();
    // The ceiling of a count that sizes storage or makes objects (links,
    // nodes, bodies): one above it is read as the ceiling.
    float atMost = std::numeric_limits<float>::quiet_NaN();
    bool ordered = false;
};

// Descriptor of one reflected value of a class: reads, writes, copies,
// compares and converts it from and to text through untyped object pointers.
// Object pointers must point at the class the property was registered for.
// Created during start-up, owned by the PropertyManager, never changed after.
//
// The option text (description) is blank-separated key=value items such as
// "min=0 max=10 step=0.1 precision=4"; "precision" shapes the format at
// construction, "min", "max" and "step" are read by getMin/getMax/getStep,
// everything else is kept for tools.
class PropertyBase {
public:
    PropertyBase(PropertyType type, const char* className, const char* name, const char* options, bool listed);
    virtual ~PropertyBase();

    PropertyBase(const PropertyBase&) = delete;
    PropertyBase& operator=(const PropertyBase&) = delete;

    // Calls the bound method (callback properties only).
    virtual void call(void* object) const;
    // `value` and `out` point at storage of the property's value type.
    virtual void setValue(void* object, const void* value) const;
    virtual void getValue(const void* object, void* out) const;
    virtual void transferValue(const void* source, void* destination) const;
    virtual bool isCallback() const;
    // Kept for the reflection interface; never changes the object.
    virtual void defaultValue(void* object) const;
    // Equality with the registered default (symbols by address).
    virtual bool isDefault(const void* object) const;
    // Equality of the two objects' values, not an ordering.
    virtual bool compare(const void* a, const void* b) const;
    // Sets the value from its text form (see StringUtils::toType).
    virtual void setString(void* object, const char* text) const;
    // Where a plain field property keeps its value inside the object: byte
    // offset, size and alignment. False for properties behind accessors.
    virtual bool fieldLayout(const void* object, std::size_t* offset, std::size_t* size, std::size_t* align) const;

    // Replaces `out` with the value's text form. False, and `out` untouched,
    // when there is none (no value type, null symbol, empty string or list,
    // enumeration value without a label).
    bool getString(const void* object, std::string& out) const;
    // Bounded form: at most size - 1 bytes and a NUL; the buffer is left
    // untouched when there is no text.
    bool getString(const void* object, char* buffer, std::size_t size) const;

    // The options "min" (default -99999), "max" (99999) and "step" (1 for the
    // integer tags, else 0.1).
    float getMin() const;
    float getMax() const;
    float getStep() const;
    // "atLeast=", "above=" and "ordered=" of the option text, read once.
    const ValueBounds& bounds() const { return m_bounds; }
    // The number after the first occurrence of `key` in the option text
    // (anywhere, even inside a longer word), up to the next blank; the
    // default when the key does not occur.
    float getDescriptionValue(const char* key, float defaultValue) const;

    PropertyType type() const { return m_type; }
    const char* name() const { return m_name; }
    const char* className() const { return m_className; }
    const char* fullName() const { return m_fullName; }
    const char* description() const { return m_description.c_str(); }
    const char* format() const { return m_format.c_str(); }
    bool isListed() const { return m_listed; }
    bool isReadOnly() const { return m_readOnly; }
    bool isWriteOnly() const { return m_writeOnly; }
    // Whether the property carries a value (not none, not a callback).
    bool hasValue() const { return m_type != PropertyType::none && m_type != PropertyType::callback; }

protected:
    // The value's text form into `out`; false when there is none.
    virtual bool writeText(const void* object, std::string& out) const;
    // Text conversion of a value of this property's type, with its format.
    void readText(void* value, const char* text) const;
    bool formatValue(const void* value, std::string& out) const;
    // Builds the format from the "precision" option.
    void parseDescription();

    PropertyType m_type;
    const char* m_name;
    const char* m_className;
    const char* m_fullName;
    std::string m_description;
    bool m_listed;
    bool m_readOnly = false;
    bool m_writeOnly = false;
    std::string m_format;
    ValueBounds m_bounds;
};

} // namespace VRN
