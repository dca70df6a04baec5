#pragma once
// A class's reflected settings, each declared once in one row: the record
// field, the object's member (or its getter and setter), the name, the type
// tag and the option text. From the rows come the record's property table
// ("<Class>::Def"), the object's property table ("<Class>"), the copies from
// the record to the object and back, and the reset to the defaults. The
// default of each setting is written once, in the record struct.
//
//     rows.bind<&Def::density, &Box2dFixture::density, &Box2dFixture::setDensity>(
//             PropertyType::f32, "density", "min=0 step=0.01 precision=4");
#include "core/properties/Property.h"
#include "core/properties/PropertyRow.h"

#include <type_traits>
#include <vector>

namespace VRN {

namespace detail {

template <class M>
struct DataMember;
template <class K, class T>
struct DataMember<T K::*> {
    using Class = K;
    using Value = T;
};

template <auto M>
using MemberValue = typename DataMember<decltype(M)>::Value;

} // namespace detail

// C is the object's class and D its record; the rows are stored for objects
// of class B and records of class BD (bases of C and D), so that one list can
// serve a whole class family (see PropertyRow).
template <class C, class D, class B = C, class BD = D>
class PropertyRows {
public:
    PropertyRows(const char* className, const char* defClassName, const D& defaults, std::vector<PropertyRow>& rows)
        : m_table(className)
        , m_defTable(defClassName)
        , m_defaults(defaults)
        , m_rows(rows)
    {
    }

    // A record field bound to a data member of the object.
    template <auto Field, auto Member>
    PropertyRows& bind(PropertyType type, const char* name, const char* options = "", bool listed = true)
    {
        using T = detail::MemberValue<Field>;
        static_assert(!std::is_function_v<detail::MemberValue<Member>>, "two accessors need both a getter and a setter");
        static_assert(std::is_same_v<T, detail::MemberValue<Member>>, "the record field and the member disagree on the type");
        static_assert(std::is_base_of_v<typename detail::DataMember<decltype(Field)>::Class, D>,
                      "the field does not belong to the record");
        constexpr T D::*field = Field;
        constexpr T C::*member = Member;
        m_defTable.member(field, type, name, m_defaults.*field, options, listed);
        m_table.member(member, type, name, m_defaults.*field, options, listed);
        m_rows.push_back(PropertyRow{
            [](void* object, const void* def) { self(object).*member = record(def).*field; },
            [](void* object, void* def) { record(def).*field = self(object).*member; },
        });
        return *this;
    }

    // A record field bound to the object's getter and setter: the setter's
    // checks and side effects run on every copy from the record.
    template <auto Field, auto Getter, auto Setter>
    PropertyRows& bind(PropertyType type, const char* name, const char* options = "", bool listed = true)
    {
        using T = detail::MemberValue<Field>;
        static_assert(std::is_same_v<T, detail::ValueOf<Getter>>, "the record field and the getter disagree on the type");
        constexpr T D::*field = Field;
        m_defTable.member(field, type, name, m_defaults.*field, options, listed);
        m_table.template readWrite<Getter, Setter>(type, name, m_defaults.*field, options, listed);
        m_rows.push_back(PropertyRow{
            [](void* object, const void* def) { (self(object).*Setter)(record(def).*field); },
            [](void* object, void* def) { record(def).*field = (self(object).*Getter)(); },
        });
        return *this;
    }

    // Rows for the settings the object keeps in its own record: Record is
    // the object's member holding them (a struct S the class's Def derives
    // from, so its defaults are written once, in S). Each bind names a field
    // of S; the object's property and the record's are that field.
    //
    //     rows.settings<&Gust::m_settings>()
    //         .bind<&Settings::blowForce>(PropertyType::V2f, "blowForce")
    //         .bind<&Settings::blowPause>(PropertyType::V2f, "blowPause", "atLeast=0 ordered=1");
    template <auto Record>
    class SettingsRows {
    public:
        using S = detail::MemberValue<Record>;
        static_assert(std::is_base_of_v<S, D>, "the class's record does not extend the settings it keeps");

        explicit SettingsRows(PropertyRows& rows)
            : m_rows(rows)
        {
        }

        template <auto Field>
        SettingsRows& bind(PropertyType type, const char* name, const char* options = "", bool listed = true)
        {
            using T = detail::MemberValue<Field>;
            static_assert(std::is_same_v<typename detail::DataMember<decltype(Field)>::Class, S>,
                          "the field does not belong to the settings record");
            constexpr T S::*field = Field;
            constexpr S C::*holder = Record;
            const D& defaults = m_rows.m_defaults;
            m_rows.m_defTable.member(static_cast<T D::*>(field), type, name, defaults.*field, options, listed);
            m_rows.m_table.recordField(holder, field, type, name, defaults.*field, options, listed);
            m_rows.m_rows.push_back(PropertyRow{
                [](void* object, const void* def) { (self(object).*holder).*field = record(def).*field; },
                [](void* object, void* def) { record(def).*field = (self(object).*holder).*field; },
            });
            return *this;
        }

    private:
        PropertyRows& m_rows;
    };

    template <auto Record>
    SettingsRows<Record> settings()
    {
        return SettingsRows<Record>(*this);
    }

    // Properties of the object alone (read-only values, callbacks); they
    // have no record field, so data cannot set them.
    PropertyTable<C>& objectTable() { return m_table; }

private:
    static C& self(void* object) { return static_cast<C&>(*static_cast<B*>(object)); }
    static const D& record(const void* def) { return static_cast<const D&>(*static_cast<const BD*>(def)); }
    static D& record(void* def) { return static_cast<D&>(*static_cast<BD*>(def)); }

    PropertyTable<C> m_table;
    PropertyTable<D> m_defTable;
    const D& m_defaults;
    std::vector<PropertyRow>& m_rows;
};

// Runs the rows over an object (a B*) and a record (a BD*), in row order.
inline void applyRows(const std::vector<PropertyRow>& rows, void* object, const void* def)
{
    for (const PropertyRow& row : rows)
        row.fromDef(object, def);
}

inline void storeRows(const std::vector<PropertyRow>& rows, void* object, void* def)
{
    for (const PropertyRow& row : rows)
        row.toDef(object, def);
}

} // namespace VRN
