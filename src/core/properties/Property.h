#pragma once
// The property templates and the helpers a class declares its property table
// with. The type tag, not the value type, decides how text is read and
// written, so the two must agree (checked at registration).
//
//     PropertyTable<Fireshy::Def>("Fireshy::Def")
//         .member(&Fireshy::Def::fireDistance, PropertyType::f32, "fireDistance", 30, "min=0")
//         .member(&Fireshy::Def::target, PropertyType::objectName, "target", nullptr);
//     PropertyTable<Varnel>("Varnel")
//         .readWrite<&Varnel::timeScale, &Varnel::setTimeScale>(PropertyType::f32, "timeScale", 1,
//                                                              "step=0.005 min=0 ");
#include "core/properties/PropertyBase.h"
#include "core/properties/ValueTypeFits.h"

#include <glm/fwd.hpp>

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace VRN {

namespace detail {

// A mismatch is a programmer error; release builds fall back to a property
// without text form rather than writing a wrong-sized value.
template <class T>
PropertyType checkedType(PropertyType type)
{
    const bool fits = valueTypeFits<T>(type);
    assert(fits && "the value type does not fit the property's type tag");
    return fits ? type : PropertyType::none;
}

// Class and value type of a getter (`R (C::*)() const`) or a setter
// (`void (C::*)(A)`).
template <class F>
struct MemberFunction;
template <class C, class R>
struct MemberFunction<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct MemberFunction<R (C::*)() const noexcept> : MemberFunction<R (C::*)() const> {};
template <class C, class A>
struct MemberFunction<void (C::*)(A)> {
    using Class = C;
    using Value = std::remove_cvref_t<A>;
};
template <class C, class A>
struct MemberFunction<void (C::*)(A) noexcept> : MemberFunction<void (C::*)(A)> {};

template <auto F>
using ValueOf = typename MemberFunction<decltype(F)>::Value;
template <auto F>
using ClassOf = typename MemberFunction<decltype(F)>::Class;

} // namespace detail

// A data member of C, read and written in place.
template <class C, class T>
class Property : public PropertyBase {
public:
    Property(T C::*member, PropertyType type, const char* className, const char* name, const T& defaultValue,
             const char* options = "", bool listed = true)
        : PropertyBase(detail::checkedType<T>(type), className, name, options, listed)
        , m_member(member)
        , m_default(defaultValue)
    {
    }

    void setValue(void* object, const void* value) const override { ref(object) = *static_cast<const T*>(value); }
    void getValue(const void* object, void* out) const override { *static_cast<T*>(out) = ref(object); }
    void transferValue(const void* source, void* destination) const override { ref(destination) = ref(source); }
    bool isDefault(const void* object) const override { return ref(object) == m_default; }
    bool compare(const void* a, const void* b) const override { return ref(a) == ref(b); }
    void setString(void* object, const char* text) const override { readText(&ref(object), text); }
    bool fieldLayout(const void* object, std::size_t* offset, std::size_t* size, std::size_t* align) const override
    {
        *offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&ref(object)) -
                                           static_cast<const char*>(object));
        *size = sizeof(T);
        *align = alignof(T);
        return true;
    }

    const T& getDefault() const { return m_default; }

protected:
    bool writeText(const void* object, std::string& out) const override { return formatValue(&ref(object), out); }

private:
    T& ref(void* object) const { return static_cast<C*>(object)->*m_member; }
    const T& ref(const void* object) const { return static_cast<const C*>(object)->*m_member; }

    T C::*m_member;
    T m_default;
};

// A field of a record the object keeps as a member (C::*record), read and
// written in place: the settings a component holds in its own copy of its
// record's fields.
template <class C, class S, class T>
class RecordProperty : public PropertyBase {
public:
    RecordProperty(S C::*record, T S::*field, PropertyType type, const char* className, const char* name,
                   const T& defaultValue, const char* options = "", bool listed = true)
        : PropertyBase(detail::checkedType<T>(type), className, name, options, listed)
        , m_record(record)
        , m_field(field)
        , m_default(defaultValue)
    {
    }

    void setValue(void* object, const void* value) const override { ref(object) = *static_cast<const T*>(value); }
    void getValue(const void* object, void* out) const override { *static_cast<T*>(out) = ref(object); }
    void transferValue(const void* source, void* destination) const override { ref(destination) = ref(source); }
    bool isDefault(const void* object) const override { return ref(object) == m_default; }
    bool compare(const void* a, const void* b) const override { return ref(a) == ref(b); }
    void setString(void* object, const char* text) const override { readText(&ref(object), text); }
    bool fieldLayout(const void* object, std::size_t* offset, std::size_t* size, std::size_t* align) const override
    {
        *offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&ref(object)) -
                                           static_cast<const char*>(object));
        *size = sizeof(T);
        *align = alignof(T);
        return true;
    }

    const T& getDefault() const { return m_default; }

protected:
    bool writeText(const void* object, std::string& out) const override { return formatValue(&ref(object), out); }

private:
    T& ref(void* object) const { return (static_cast<C*>(object)->*m_record).*m_field; }
    const T& ref(const void* object) const { return (static_cast<const C*>(object)->*m_record).*m_field; }

    S C::*m_record;
    T S::*m_field;
    T m_default;
};

// A value read through a const getter of C; writes do nothing.
template <class C, class T, auto Getter>
class RoProperty : public PropertyBase {
public:
    RoProperty(PropertyType type, const char* className, const char* name, const char* options = "")
        : PropertyBase(detail::checkedType<T>(type), className, name, options, false)
    {
        m_readOnly = true;
        m_description += " readonly=true ";
    }

    void getValue(const void* object, void* out) const override { *static_cast<T*>(out) = get(object); }

protected:
    bool writeText(const void* object, std::string& out) const override
    {
        T value = get(object);
        return formatValue(&value, out);
    }

private:
    static T get(const void* object) { return (static_cast<const C*>(object)->*Getter)(); }
};

// A value read through a getter and written through a setter, so every write
// (value, transfer, text) runs the setter's checks.
template <class C, class T, auto Getter, auto Setter>
class RwProperty : public PropertyBase {
public:
    RwProperty(PropertyType type, const char* className, const char* name, const T& defaultValue,
               const char* options = "", bool listed = true)
        : PropertyBase(detail::checkedType<T>(type), className, name, options, listed)
        , m_default(defaultValue)
    {
    }

    void setValue(void* object, const void* value) const override { set(object, *static_cast<const T*>(value)); }
    void getValue(const void* object, void* out) const override { *static_cast<T*>(out) = get(object); }
    void transferValue(const void* source, void* destination) const override { set(destination, get(source)); }
    bool isDefault(const void* object) const override { return get(object) == m_default; }
    bool compare(const void* a, const void* b) const override { return get(a) == get(b); }
    // Starts from the current value, so parts the text does not give stay.
    void setString(void* object, const char* text) const override
    {
        T value = get(object);
        readText(&value, text);
        set(object, value);
    }

    const T& getDefault() const { return m_default; }

protected:
    bool writeText(const void* object, std::string& out) const override
    {
        T value = get(object);
        return formatValue(&value, out);
    }

private:
    static T get(const void* object) { return (static_cast<const C*>(object)->*Getter)(); }
    static void set(void* object, const T& value) { (static_cast<C*>(object)->*Setter)(value); }

    T m_default;
};

// A value written through a setter; reads give an empty value and text.
template <class C, class T, auto Setter>
class WoProperty : public PropertyBase {
public:
    WoProperty(PropertyType type, const char* className, const char* name, const char* options = "",
               bool listed = true)
        : PropertyBase(detail::checkedType<T>(type), className, name, options, listed)
    {
        m_writeOnly = true;
    }

    void setValue(void* object, const void* value) const override
    {
        (static_cast<C*>(object)->*Setter)(*static_cast<const T*>(value));
    }
    void getValue(const void*, void* out) const override { *static_cast<T*>(out) = T{}; }

protected:
    bool writeText(const void*, std::string& out) const override
    {
        out.clear();
        return true;
    }
};

// A member function of C without arguments, run by call().
template <class C, auto Method>
class CallbackProperty : public PropertyBase {
public:
    CallbackProperty(const char* className, const char* name)
        : PropertyBase(PropertyType::callback, className, name, "", false)
    {
    }

    void call(void* object) const override { (static_cast<C*>(object)->*Method)(); }
    bool isCallback() const override { return true; }
};

// Hands the property to the PropertyManager, which owns it from now on.
// Returns the filed property (the earlier one when the full name was taken).
PropertyBase* addProperty(PropertyBase* property);

// One-line registrations; the class is that of the member or getter.
template <class C, class T>
PropertyBase* addProperty(T C::*member, PropertyType type, const char* className, const char* name,
                          const std::type_identity_t<T>& defaultValue, const char* options = "", bool listed = true)
{
    return addProperty(new Property<C, T>(member, type, className, name, defaultValue, options, listed));
}

template <auto Getter, auto Setter>
PropertyBase* addRwProperty(PropertyType type, const char* className, const char* name,
                            const detail::ValueOf<Getter>& defaultValue, const char* options = "", bool listed = true)
{
    using T = detail::ValueOf<Getter>;
    static_assert(std::is_same_v<T, detail::ValueOf<Setter>>, "getter and setter disagree on the value type");
    return addProperty(new RwProperty<detail::ClassOf<Getter>, T, Getter, Setter>(type, className, name,
                                                                                   defaultValue, options, listed));
}

template <auto Getter>
PropertyBase* addRoProperty(PropertyType type, const char* className, const char* name, const char* options = "")
{
    return addProperty(
        new RoProperty<detail::ClassOf<Getter>, detail::ValueOf<Getter>, Getter>(type, className, name, options));
}

template <auto Setter>
PropertyBase* addWoProperty(PropertyType type, const char* className, const char* name, const char* options = "",
                            bool listed = true)
{
    return addProperty(new WoProperty<detail::ClassOf<Setter>, detail::ValueOf<Setter>, Setter>(
        type, className, name, options, listed));
}

// A class's property table, declared once: each row is one registration
// under the table's class name. Members and accessors of base classes are
// accepted and bound to C, so object pointers are always C pointers.
template <class C>
class PropertyTable {
public:
    explicit PropertyTable(const char* className)
        : m_className(className)
    {
    }

    template <class M, class T>
    PropertyTable& member(T M::*field, PropertyType type, const char* name, const std::type_identity_t<T>& defaultValue,
                          const char* options = "", bool listed = true)
    {
        static_assert(std::is_base_of_v<M, C>, "the member does not belong to the table's class");
        addProperty(new Property<C, T>(static_cast<T C::*>(field), type, m_className, name, defaultValue, options,
                                       listed));
        return *this;
    }

    // A field of the record the object keeps in *record.
    template <class M, class S, class T>
    PropertyTable& recordField(S M::*record, T S::*field, PropertyType type, const char* name,
                               const std::type_identity_t<T>& defaultValue, const char* options = "",
                               bool listed = true)
    {
        static_assert(std::is_base_of_v<M, C>, "the record does not belong to the table's class");
        addProperty(new RecordProperty<C, S, T>(static_cast<S C::*>(record), field, type, m_className, name,
                                                defaultValue, options, listed));
        return *this;
    }

    template <auto Getter, auto Setter>
    PropertyTable& readWrite(PropertyType type, const char* name, const detail::ValueOf<Getter>& defaultValue,
                             const char* options = "", bool listed = true)
    {
        using T = detail::ValueOf<Getter>;
        static_assert(std::is_same_v<T, detail::ValueOf<Setter>>, "getter and setter disagree on the value type");
        static_assert(std::is_base_of_v<detail::ClassOf<Getter>, C> && std::is_base_of_v<detail::ClassOf<Setter>, C>,
                      "the accessors do not belong to the table's class");
        addProperty(new RwProperty<C, T, Getter, Setter>(type, m_className, name, defaultValue, options, listed));
        return *this;
    }

    template <auto Getter>
    PropertyTable& readOnly(PropertyType type, const char* name, const char* options = "")
    {
        static_assert(std::is_base_of_v<detail::ClassOf<Getter>, C>, "the getter does not belong to the table's class");
        addProperty(new RoProperty<C, detail::ValueOf<Getter>, Getter>(type, m_className, name, options));
        return *this;
    }

    template <auto Setter>
    PropertyTable& writeOnly(PropertyType type, const char* name, const char* options = "", bool listed = true)
    {
        static_assert(std::is_base_of_v<detail::ClassOf<Setter>, C>, "the setter does not belong to the table's class");
        addProperty(new WoProperty<C, detail::ValueOf<Setter>, Setter>(type, m_className, name, options, listed));
        return *this;
    }

    template <auto Method>
    PropertyTable& callback(const char* name)
    {
        addProperty(new CallbackProperty<C, Method>(m_className, name));
        return *this;
    }

    const char* className() const { return m_className; }

private:
    const char* m_className;
};

} // namespace VRN
