#pragma once
// The one door every value from data passes, whatever brings it: a
// component's attribute, an override on a template instance, a node's
// attribute, a level configuration entry, or a setter that an event or an
// action calls. The text must read as the property's type (numbers where
// numbers go, as many as the type holds and nothing else, whole numbers that
// fit, "true" or "false", a label of the enumeration), every number must be
// finite, and the row's options bound it ("atLeast=", "above=", "atMost=",
// "ordered=1").
// A value that fails is not used: one line names where it came from (file and
// row, or what set it), what holds it (component and node, node, or
// configuration group), the property, the value and what is used instead.
// Once per cause. For load time and for setters, never for a per-frame path.
#include "core/properties/PropertyType.h"

#include <cstddef>
#include <cstdint>

namespace VRN {

class PropertyBase;
struct ValueBounds;

// Where a value comes from, for the line that refuses it. Every text is
// read only when a value fails.
struct ValueSource {
    enum class Holder : uint8_t { component, node, configuration };
    // A template's own definition, or an override on a template instance
    // (the value kept is then the template's).
    enum class Template : uint8_t { none, definition, instance };

    Holder holder = Holder::component;
    // Component: its type and its name (null for none); a node template
    // nested in another: the nested node's name.
    const char* type = nullptr;
    const char* name = nullptr;
    // The node's path; null for a template's own definition.
    const char* node = nullptr;
    Template from = Template::none;
    // That template's name; null for one nested in another (it has none).
    const char* templateName = nullptr;
    // Configuration: the group ("camera1"; null for the root group) and the
    // entry's key, named in place of the property it is bound to.
    const char* group = nullptr;
    const char* key = nullptr;
    // The data file and the element's row; a null file with a row is the
    // file being read (ReadingFile). Row 0: no row.
    const char* file = nullptr;
    int row = 0;
    // At run time, in place of file and row: how the value came
    // ("set by the action SetProperty").
    const char* setter = nullptr;
    // What the line is said once for, besides the property and the value:
    // null for the place (holder, file and row); setters called again and
    // again pass something that stays (the node's given name).
    const void* once = nullptr;
};

namespace CheckedParse {

// The text into `value`, storage of the tag's value type holding the
// fallback: true when the text was used as it stands. A text that does not
// read as the type, or gives a number that is not finite, leaves `value` as
// it was; one below "atLeast=" gives that bound (each end of a vector); one
// at or below "above=" leaves it as it was; one above "atMost=" gives that
// ceiling; a range with "ordered=1" whose
// ends are swapped is put in order. For the tags with a value of fixed size
// (numbers, vectors, matrices, bool, enumerations); others are taken as
// they come.
bool read(PropertyType type, const ValueBounds& bounds, const char* property, const char* text, void* value,
          const ValueSource& source);

// The same through a property, into the object it belongs to: the object's
// value is set only from what passes (and from a bound), through the
// property's setter. The texts of lists ("V2fArray", "f32Array", "u8Array")
// are read whole or not at all.
bool read(const PropertyBase& property, void* object, const char* text, const ValueSource& source);

// A value a setter is given, of the tag's value type: checked as read checks
// its numbers, and replaced in place by `fallback` (storage of the same
// type), or by the bound, when it fails. True when it stands.
bool check(PropertyType type, const ValueBounds& bounds, const char* property, void* value, const void* fallback,
           const ValueSource& source);

// Whether the text reads as a value of the tag (the first check of read),
// without a line.
bool readsAs(PropertyType type, const char* text);

// Whether check checks values of the tag (numbers of a fixed size) that fit
// in `room` bytes, and their size.
bool checks(PropertyType type, std::size_t room);
std::size_t size(PropertyType type);

// The data file whose values are being read, for the lines of values read
// meanwhile whose source names no file. Set by whoever reads a level's files.
class ReadingFile {
public:
    explicit ReadingFile(const char* path);
    ~ReadingFile();
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    static const char* current();

private:
    const char* m_previous;
};

} // namespace CheckedParse

} // namespace VRN
