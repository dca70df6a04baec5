/*
 * Checks each value from data before it is used, and writes one warning line per cause when a
 * value fails. The tag's Shape chooses the path. Fixed-size values are scanned as text first
 * (scanFixed), then converted by StringUtils::toType, then their numbers are checked against the
 * bounds (checkNumbers). Lists are only scanned, item by item (scanList). Line builds the warning
 * from the holder, the property, the value, the reason, the value used and the place. firstTime
 * hashes the cause so that a repeated line is dropped. The file-wide s_readingFile, set by
 * ReadingFile, gives the file for sources that have a row but no file.
 */
#include "core/properties/CheckedParse.h"

#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "platform/Logger.h"
#include "utils/Enum.h"
#include "utils/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace VRN::CheckedParse {

namespace {

// The path set by the innermost live ReadingFile, or null when none is live; fileOf uses it.
const char* s_readingFile = nullptr;

// How the text of a tag reads: what one value holds.
enum class Kind : uint8_t { none, boolean, integer, floating, enumeration, floatList, pointList, byteList };

// Describes how the text of one tag reads. Kind::none marks tags that are taken as they come, with
// no checks.
struct Shape {
    Kind kind = Kind::none;
    // Numbers of one value (of one item, for a list).
    uint8_t count = 0;
    // Bytes of one number.
    uint8_t size = 0;
    // Whole numbers: whether negative ones are the type's own.
    bool isSigned = false;

    // Values whose storage has a fixed size of count × size bytes; only these go through readFixed
    // and check.
    bool fixed() const
    {
        return kind == Kind::boolean || kind == Kind::integer || kind == Kind::floating || kind == Kind::enumeration;
    }
    bool list() const { return kind == Kind::floatList || kind == Kind::pointList || kind == Kind::byteList; }
    // Storage of one fixed value. For example, a four-float vector has count 4 and size 4, giving
    // 16 bytes, which is exactly FixedStorage.
    std::size_t bytes() const { return std::size_t(count) * size; }
};

// The tags the text conversion reads (StringUtils::toType); the others are
// texts, symbols or have no text form, and are taken as they come.
Shape shapeOf(PropertyType type)
{
    const uint32_t tag = tagOf(type);
    // Every enumeration is stored as a 4-byte unsigned number and is read by its label.
    if (tag >= FirstEnumPropertyType)
        return {Kind::enumeration, 1, 4, false};
    switch (tag) {
    case 1: return {Kind::boolean, 1, 1, false};
    case 6: return {Kind::integer, 1, 1, true};
    case 7: return {Kind::integer, 1, 1, false};
    case 8: return {Kind::integer, 1, 2, true};
    case 9: return {Kind::integer, 1, 2, false};
    case 10: return {Kind::integer, 1, 4, true};
    case 11: return {Kind::integer, 1, 4, false};
    case 12: return {Kind::floating, 1, 4, false};
    case 13: return {Kind::floating, 1, 8, false};
    case 15:
    case 20: return {Kind::floating, 3, 4, false};
    case 16:
    case 24: return {Kind::floating, 4, 4, false};
    case 23: return {Kind::floating, 2, 4, false};
    case 29: return {Kind::integer, 2, 4, false};
    case 30: return {Kind::integer, 3, 4, false};
    case 37: return {Kind::byteList, 1, 1, false};
    case 38: return {Kind::pointList, 2, 4, false};
    case 39: return {Kind::floatList, 1, 4, false};
    // Any tag not listed gets Kind::none, so read stores its text through the conversion
    // unchecked, and check passes it.
    default: return {};
    }
}

// The whole numbers a text may give a number of `size` bytes, as the text
// conversion takes them: an unsigned type also takes the negative values of
// its signed twin.
void wholeRange(const Shape& shape, long long& lowest, long long& highest)
{
    // Range worked through for one byte: bits 8, half 128, lowest -128, highest 127 if signed or
    // 255 if unsigned. Eight bytes take the full long long range, because the shift below would
    // overflow there.
    const int bits = shape.size * 8;
    if (bits >= 64) {
        lowest = LLONG_MIN;
        highest = LLONG_MAX;
        return;
    }
    const long long half = 1ll << (bits - 1);
    lowest = -half;
    highest = shape.isSigned ? half - 1 : 2 * half - 1;
}

// ---- Reading the text as the conversion reads it.

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Returns end when the rest is all blank, so callers test p >= end for "nothing left".
const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

// notAValue, doesNotFit and notALabel come from the text. The remaining faults come from
// checkNumbers, and of those belowMinimum, aboveMaximum and swapped replace the value rather than
// keep the fallback (see keeps).
enum class Fault : uint8_t {
    none,
    notAValue,
    doesNotFit,
    notALabel,
    notFinite,
    notAbove,
    belowMinimum,
    aboveMaximum,
    swapped
};

// Reads `shape.count` numbers in [p, end), separated as the conversion
// separates them (it steps to the first blank after a number: a comma and
// other white space may come before it, nothing else), and nothing after the
// last but white space. Whole numbers must fit; with `finite`, decimal ones
// must be finite as floats (the items of a list, which are not checked after
// the conversion).
Fault scanNumbers(const char* p, const char* end, const Shape& shape, bool finite)
{
    long long lowest = 0;
    long long highest = 0;
    const bool whole = shape.kind == Kind::integer || shape.kind == Kind::byteList;
    if (whole)
        wholeRange(shape, lowest, highest);
    Fault fault = Fault::none;
    // For each number after the first, the cursor must reach a space. Commas and other blanks may
    // be skipped on the way. For example, "1, 2 3" reads with a count of 3, but "1,2" and "1\t2"
    // fail because a digit comes before any space.
    for (unsigned i = 0; i < shape.count; ++i) {
        if (i > 0) {
            while (p < end && *p != ' ') {
                if (*p != ',' && !isBlank(*p))
                    return Fault::notAValue;
                ++p;
            }
            if (p >= end)
                return Fault::notAValue;
        }
        p = skipBlanks(p, end);
        if (p >= end)
            return Fault::notAValue;
        char* next = nullptr;
        if (whole) {
            // strtoll sets errno only on overflow, so it is cleared first to tell a fresh ERANGE
            // from an old one.
            errno = 0;
            const long long value = std::strtoll(p, &next, 10);
            // A range fault is only recorded, and scanning goes on, so a later text fault still
            // returns notAValue ahead of it.
            if (next != p && (errno == ERANGE || value < lowest || value > highest))
                fault = Fault::doesNotFit;
        } else {
            const double value = std::strtod(p, &next);
            if (next != p && finite && (!std::isfinite(value) || std::fabs(value) > FLT_MAX))
                fault = Fault::notFinite;
        }
        // The text is not cut at end, so strtoll/strtod may read past an item's end (past a comma
        // it stopped before, say); such a number counts as not a value.
        if (next == p || next > end)
            return Fault::notAValue;
        p = next;
    }
    // Only blanks may follow the last number; for example "1 2 x" with count 2 fails.
    return skipBlanks(p, end) == end ? fault : Fault::notAValue;
}

// Items cut at each comma, each read on its own; a comma at the very end
// adds no item, and an empty text is an empty list. A text fault outweighs
// a number that does not fit or is not finite.
Fault scanList(const char* text, const Shape& shape)
{
    // Example with a count of 1: "1,2," gives items "1" and "2" and no third. "1,,2" has an empty
    // middle item, which is notAValue. An empty text runs no loop at all and returns none.
    const char* end = text + std::strlen(text);
    Fault fault = Fault::none;
    for (const char* cursor = text; cursor < end;) {
        const char* comma = std::strchr(cursor, ',');
        const char* itemEnd = comma ? comma : end;
        // With finite set to true, a list item that overflows a float is flagged here, because
        // lists get no checkNumbers pass after the conversion.
        const Fault item = scanNumbers(cursor, itemEnd, shape, true);
        if (item == Fault::notAValue)
            return item;
        if (item != Fault::none)
            fault = item;
        cursor = comma ? comma + 1 : end;
    }
    return fault;
}

const Enum* enumerationOf(PropertyType type) { return Enum::find(type); }

Fault scanFixed(PropertyType type, const Shape& shape, const char* text)
{
    switch (shape.kind) {
    case Kind::boolean:
        // Only the exact texts "true" and "false" pass; surrounding blanks or other casing do not.
        return std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0 ? Fault::none : Fault::notAValue;
    case Kind::enumeration: {
        const Enum* enumeration = enumerationOf(type);
        if (!enumeration)
            return Fault::none; // the conversion says so itself
        // Labels are compared as pointers, so the text must resolve to the same fixed symbol the
        // enumeration stores. A text with no symbol gives null and matches no label.
        const char* label = FindFixedSymbol(text);
        for (const EnumVal& pair : enumeration->values())
            if (label && pair.label == label)
                return Fault::none;
        return Fault::notALabel;
    }
    default:
        // Fixed numbers are scanned with finite off; checkNumbers checks finiteness after
        // conversion instead.
        return scanNumbers(text, text + std::strlen(text), shape, false);
    }
}

// ---- Numbers of a value read.

double numberAt(const Shape& shape, const void* value, unsigned i)
{
    // Numbers are copied out byte by byte with memcpy, so the storage needs no particular
    // alignment. The result is widened to double whatever its stored type.
    const auto* bytes = static_cast<const unsigned char*>(value) + std::size_t(i) * shape.size;
    if (shape.kind == Kind::floating) {
        if (shape.size == 8) {
            double v = 0.0;
            std::memcpy(&v, bytes, sizeof v);
            return v;
        }
        float v = 0.0f;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    switch (shape.size) {
    case 1: return shape.isSigned ? double(*reinterpret_cast<const signed char*>(bytes)) : double(*bytes);
    case 2: {
        uint16_t v = 0;
        std::memcpy(&v, bytes, sizeof v);
        return shape.isSigned ? double(int16_t(v)) : double(v);
    }
    case 4: {
        uint32_t v = 0;
        std::memcpy(&v, bytes, sizeof v);
        return shape.isSigned ? double(int32_t(v)) : double(v);
    }
    default: {
        uint64_t v = 0;
        std::memcpy(&v, bytes, sizeof v);
        return shape.isSigned ? double(int64_t(v)) : double(v);
    }
    }
}

void setNumberAt(const Shape& shape, void* value, unsigned i, double number)
{
    auto* bytes = static_cast<unsigned char*>(value) + std::size_t(i) * shape.size;
    if (shape.kind == Kind::floating) {
        if (shape.size == 8) {
            std::memcpy(bytes, &number, sizeof number);
        } else {
            const float v = static_cast<float>(number);
            std::memcpy(bytes, &v, sizeof v);
        }
        return;
    }
    // Whole numbers are truncated toward zero and then narrowed to their size, so a bound of 2.7
    // stores 2.
    const long long whole = static_cast<long long>(number);
    switch (shape.size) {
    case 1: *bytes = static_cast<unsigned char>(whole); break;
    case 2: {
        const auto v = static_cast<uint16_t>(whole);
        std::memcpy(bytes, &v, sizeof v);
        break;
    }
    case 4: {
        const auto v = static_cast<uint32_t>(whole);
        std::memcpy(bytes, &v, sizeof v);
        break;
    }
    default: {
        const auto v = static_cast<uint64_t>(whole);
        std::memcpy(bytes, &v, sizeof v);
        break;
    }
    }
}

// The fault of a value's numbers, with what to use (`used`, the value's
// storage) when it is a bound or an order: the value is refused when not
// finite or not above its bound, raised to its minimum (each end of a
// vector), and a two-number range with its ends swapped is put in order.
Fault checkNumbers(const Shape& shape, const ValueBounds& bounds, void* used, float& bound)
{
    // Booleans, enumerations and lists carry no number checks.
    if (shape.kind != Kind::floating && shape.kind != Kind::integer)
        return Fault::none;
    if (shape.kind == Kind::floating) {
        for (unsigned i = 0; i < shape.count; ++i)
            if (!std::isfinite(numberAt(shape, used, i)))
                return Fault::notFinite;
    }
    // Whole-number vectors (sizes) carry no bounds.
    if (shape.kind == Kind::integer && shape.count > 1)
        return Fault::none;
    // "above=" applies only to single values. The test is !(x > above), so a value equal to the
    // bound is refused, and the fallback is kept.
    if (shape.count == 1 && !std::isnan(bounds.above) && !(numberAt(shape, used, 0) > bounds.above)) {
        bound = bounds.above;
        return Fault::notAbove;
    }
    Fault fault = Fault::none;
    // A NaN bound means the option is not set. Each element is raised on its own; for example,
    // with atLeast 0 the vector (-1, 5) becomes (0, 5) with belowMinimum and a bound of 0.
    if (!std::isnan(bounds.atLeast)) {
        for (unsigned i = 0; i < shape.count; ++i) {
            if (numberAt(shape, used, i) < bounds.atLeast) {
                setNumberAt(shape, used, i, bounds.atLeast);
                bound = bounds.atLeast;
                fault = Fault::belowMinimum;
            }
        }
    }
    // The ceiling runs after the floor, so when atLeast is above atMost an element ends at atMost,
    // and the fault reported is aboveMaximum.
    if (!std::isnan(bounds.atMost)) {
        for (unsigned i = 0; i < shape.count; ++i) {
            if (numberAt(shape, used, i) > bounds.atMost) {
                setNumberAt(shape, used, i, bounds.atMost);
                bound = bounds.atMost;
                fault = Fault::aboveMaximum;
            }
        }
    }
    // Applies to two-number ranges only. For example, (5, 2) becomes (2, 5). It is reported as
    // swapped only when no bound fault came first, but the swap happens either way.
    if (bounds.ordered && shape.count == 2 && numberAt(shape, used, 0) > numberAt(shape, used, 1)) {
        const double low = numberAt(shape, used, 1);
        setNumberAt(shape, used, 1, numberAt(shape, used, 0));
        setNumberAt(shape, used, 0, low);
        if (fault == Fault::none)
            fault = Fault::swapped;
    }
    return fault;
}

// ---- The line.

class Line {
public:
    // Appends formatted text to a 1024-byte buffer. Once the buffer is full, further adds are
    // dropped and the text stays terminated.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_length >= sizeof m_text - 1)
            return;
        va_list arguments;
        va_start(arguments, format);
        const int written = std::vsnprintf(m_text + m_length, sizeof m_text - m_length, format, arguments);
        va_end(arguments);
        // vsnprintf returns the length it wanted, not what it wrote, so m_length is clamped to the
        // last usable byte.
        if (written > 0)
            m_length = std::min(sizeof m_text - 1, m_length + std::size_t(written));
    }
    // A text from data, quoted and cut to a readable length.
    void quoted(const char* text)
    {
        // Texts longer than 96 characters show their first 96 followed by "...", so a huge data
        // value cannot fill the line.
        constexpr int longest = 96;
        const std::size_t length = std::strlen(text);
        if (length > longest)
            add("\"%.*s...\"", longest, text);
        else
            add("\"%s\"", text);
    }
    const char* text() const { return m_text; }

private:
    char m_text[1024] = {};
    std::size_t m_length = 0;
};

// Writes a value as held in its storage. Enumerations show their label, or the bare number when
// none matches. Vectors are shown in parentheses, for example "(1, 2.5)".
void addValue(Line& line, PropertyType type, const Shape& shape, const void* value)
{
    switch (shape.kind) {
    case Kind::boolean:
        line.add("%s", *static_cast<const bool*>(value) ? "true" : "false");
        return;
    case Kind::enumeration: {
        uint32_t number = 0;
        std::memcpy(&number, value, sizeof number);
        const Enum* enumeration = enumerationOf(type);
        const char* label = enumeration ? enumeration->getLabel(number) : nullptr;
        if (label)
            line.add("\"%s\"", label);
        else
            line.add("%u", number);
        return;
    }
    case Kind::integer:
    case Kind::floating: {
        if (shape.count > 1)
            line.add("(");
        // Whole numbers (counts) in full.
        for (unsigned i = 0; i < shape.count; ++i) {
            if (i)
                line.add(", ");
            // Whole numbers come back from numberAt as doubles, so %.0f prints them in full rather
            // than in %g's exponent form.
            if (shape.kind == Kind::integer)
                line.add("%.0f", numberAt(shape, value, i));
            else
                line.add("%g", numberAt(shape, value, i));
        }
        if (shape.count > 1)
            line.add(")");
        return;
    }
    default:
        line.add("?");
        return;
    }
}

const char* countWord(unsigned count)
{
    static const char* const words[] = {"no", "one", "two", "three", "four"};
    // Counts 0 to 4 get a word; any larger count reads "several".
    return count < 5 ? words[count] : "several";
}

// Writes the reason part of the line. bound is used only by the bound faults, and doesNotFit
// recomputes the range the scan used.
void addWhy(Line& line, Fault fault, PropertyType type, const Shape& shape, float bound)
{
    switch (fault) {
    case Fault::notAValue:
        switch (shape.kind) {
        case Kind::boolean: line.add("is not true or false"); break;
        case Kind::integer:
            if (shape.count == 1)
                line.add("is not a whole number");
            else
                line.add("is not %s whole numbers", countWord(shape.count));
            break;
        case Kind::floating:
            if (shape.count == 1)
                line.add("is not a number");
            else
                line.add("is not %s numbers", countWord(shape.count));
            break;
        case Kind::floatList: line.add("is not a list of numbers"); break;
        case Kind::pointList: line.add("is not a list of points (two numbers each)"); break;
        case Kind::byteList: line.add("is not a list of whole numbers"); break;
        default: line.add("cannot be read"); break;
        }
        return;
    case Fault::doesNotFit: {
        long long lowest = 0;
        long long highest = 0;
        wholeRange(shape, lowest, highest);
        line.add("does not fit in %lld..%lld", lowest, highest);
        return;
    }
    case Fault::notALabel: {
        const Enum* enumeration = enumerationOf(type);
        line.add("is not a label of %s", enumeration && enumeration->name() ? enumeration->name() : "its enumeration");
        return;
    }
    case Fault::notFinite: line.add("is not finite"); return;
    case Fault::notAbove: line.add("is not above %g", static_cast<double>(bound)); return;
    case Fault::belowMinimum: line.add("is below its minimum %g", static_cast<double>(bound)); return;
    case Fault::aboveMaximum: line.add("is above its maximum %.0f", static_cast<double>(bound)); return;
    case Fault::swapped: line.add("has its ends swapped"); return;
    case Fault::none: return;
    }
}

void addHolder(Line& line, const ValueSource& source)
{
    // Names the template, or says "a nested template" when it has none. For a node of a template's
    // own definition the prefix holds the nested node's name; its temporary string lives until the
    // call returns.
    auto addTemplateName = [&line, &source](const char* before) {
        if (source.templateName)
            line.add("%s template \"%s\"", before, source.templateName);
        else
            line.add("%s a nested template", before);
    };
    switch (source.holder) {
    case ValueSource::Holder::component:
        line.add("%s", source.type ? source.type : "Component");
        if (source.name && *source.name)
            line.add(" \"%s\"", source.name);
        if (source.node)
            line.add(" on node %s", source.node);
        else if (source.from == ValueSource::Template::definition)
            addTemplateName(" of");
        return;
    case ValueSource::Holder::node:
        if (source.node)
            line.add("Node %s", source.node);
        else if (source.from == ValueSource::Template::definition && source.name)
            addTemplateName((std::string("Node ") + source.name + " of").c_str());
        else if (source.from == ValueSource::Template::definition)
            addTemplateName("Node");
        else
            line.add("Node");
        return;
    case ValueSource::Holder::configuration:
        line.add("Configuration \"%s\"", source.group ? source.group : "root");
        return;
    }
}

// The fallback of an override on a template instance is the template's.
void addTemplate(Line& line, const ValueSource& source)
{
    // The template's value is named only for an override on an instance, where the kept value is
    // the template's.
    if (source.from != ValueSource::Template::instance)
        return;
    if (source.templateName)
        line.add(" from template \"%s\"", source.templateName);
    else
        line.add(" from its template");
}

const char* fileOf(const ValueSource& source)
{
    if (source.file)
        return source.file;
    // The reading file stands in only for sources with a row, so a row-less source never borrows
    // an unrelated file name.
    return source.row > 0 ? s_readingFile : nullptr;
}

void addPlace(Line& line, const ValueSource& source)
{
    // A setter's description replaces file and row entirely.
    if (source.setter) {
        line.add(" (%s)", source.setter);
        return;
    }
    const char* file = fileOf(source);
    if (file && source.row > 0)
        line.add(" (\"%s\" row %d)", file, source.row);
    else if (file)
        line.add(" (\"%s\")", file);
    else if (source.row > 0)
        line.add(" (row %d)", source.row);
}

// ---- Once per cause.

struct Hash {
    // Mixes in each byte by xor with the running value and then a multiply, starting from this
    // seed.
    uint64_t value = 14695981039346656037ull;
    void bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    void text(const char* t)
    {
        if (t)
            bytes(t, std::strlen(t));
        // A zero byte follows every text, so the pairs ("ab", "c") and ("a", "bc") hash
        // differently. A null text hashes the same as an empty one.
        bytes("", 1);
    }
    void number(uint64_t n) { bytes(&n, sizeof n); }
};

// The one record of causes already said, shared by every call in this file; a line is written only
// when said.first returns true for its hash.
LogOnce said;

// `what` is the text given, or null for a value given (its bytes then).
bool firstTime(const ValueSource& source, const char* property, const char* what, const void* value, std::size_t size)
{
    Hash hash;
    // With once set, the cause is that pointer plus the component type rather than the place. A
    // setter called repeatedly from different places still warns only once per property and value.
    if (source.once) {
        hash.number(reinterpret_cast<uintptr_t>(source.once));
        hash.text(source.type);
    } else {
        hash.number(static_cast<uint64_t>(source.holder));
        hash.text(source.type);
        hash.text(source.name);
        hash.text(source.node);
        hash.text(source.templateName);
        hash.text(source.group);
        hash.text(fileOf(source));
        hash.number(static_cast<uint64_t>(source.row));
        hash.text(source.setter);
        hash.number(static_cast<uint64_t>(source.from));
    }
    // The property and the given value (its text, or its bytes when no text applies) are part of
    // every cause, so a different bad value warns again.
    hash.text(property);
    if (what)
        hash.text(what);
    else
        hash.bytes(value, size);
    return said.first(hash.value);
}

// What is used in place of a refused value: the value it keeps, or the
// value it was fixed to.
struct Outcome {
    Fault fault = Fault::none;
    float bound = 0.0f;
};

// True for faults that leave the fallback in place; false for those that replace the value with a
// bound or the swapped range.
bool keeps(Fault fault)
{
    return fault != Fault::belowMinimum && fault != Fault::aboveMaximum && fault != Fault::swapped;
}

// The line of a fault of a fixed-size value. `text` is the text given (null
// for a value a setter gave); `given` the value as read, `used` what is used.
void sayFixed(PropertyType type, const Shape& shape, const Outcome& outcome, const char* property, const char* text,
              const void* given, const void* used, const ValueSource& source)
{
    // For text faults no value was read, so the cause and the line use the text itself. For number
    // faults they use the converted bytes.
    const bool textFault = outcome.fault == Fault::notAValue || outcome.fault == Fault::doesNotFit ||
                           outcome.fault == Fault::notALabel;
    if (source.key)
        property = source.key;
    if (!firstTime(source, property, textFault ? text : nullptr, textFault ? nullptr : given, shape.bytes()))
        return;
    Line line;
    addHolder(line, source);
    line.add(": \"%s\" ", property ? property : "");
    if (textFault)
        line.quoted(text ? text : "");
    else
        addValue(line, type, shape, given);
    line.add(" ");
    addWhy(line, outcome.fault, type, shape, outcome.bound);
    line.add("; ");
    // used is the fallback for a kept fault and the bounded or swapped value otherwise; the
    // template is named only in the first case.
    addValue(line, type, shape, used);
    if (keeps(outcome.fault))
        addTemplate(line, source);
    line.add(" is used");
    addPlace(line, source);
    VRN_LOG(Warning, "%s", line.text());
}

// The largest value of fixed size (V4f).
constexpr std::size_t FixedStorage = 16;

// Reads and checks; `value` holds the fallback and gets what is used.
// Returns the fault (none: the text stood); `changed` when `value` changed.
Fault readFixed(PropertyType type, const Shape& shape, const ValueBounds& bounds, const char* property,
                const char* text, void* value, const ValueSource& source)
{
    // Storage starts holding the fallback. A text fault returns at once with it untouched, and the
    // line shows that fallback as both value and replacement.
    Outcome outcome;
    outcome.fault = scanFixed(type, shape, text);
    if (outcome.fault != Fault::none) {
        sayFixed(type, shape, outcome, property, text, value, value, source);
        return outcome.fault;
    }
    alignas(16) unsigned char given[FixedStorage] = {};
    // The conversion writes into a copy seeded with the fallback, so value stays intact until the
    // checks pass.
    std::memcpy(given, value, shape.bytes());
    StringUtils::toType(given, type, text);
    alignas(16) unsigned char used[FixedStorage] = {};
    // Checks run on a second copy, so given still holds the number as read for the line.
    std::memcpy(used, given, shape.bytes());
    outcome.fault = checkNumbers(shape, bounds, used, outcome.bound);
    if (outcome.fault == Fault::none) {
        std::memcpy(value, given, shape.bytes());
        return outcome.fault;
    }
    // Kept faults leave value as the fallback; bound and order faults store the fixed numbers.
    if (!keeps(outcome.fault))
        std::memcpy(value, used, shape.bytes());
    sayFixed(type, shape, outcome, property, text, given, value, source);
    return outcome.fault;
}

} // namespace

bool read(PropertyType type, const ValueBounds& bounds, const char* property, const char* text, void* value,
          const ValueSource& source)
{
    // Without storage nothing is read and false is returned. A null text reads as the empty
    // string.
    if (!value)
        return false;
    const Shape shape = shapeOf(type);
    // Kinds with no checks are converted straight into value and always count as used.
    if (!shape.fixed() || shape.bytes() > FixedStorage) {
        StringUtils::toType(value, type, text);
        return true;
    }
    return readFixed(type, shape, bounds, property, text ? text : "", value, source) == Fault::none;
}

bool read(const PropertyBase& property, void* object, const char* text, const ValueSource& source)
{
    // Properties without a value (for example callbacks) and null objects are refused without a
    // line.
    if (!object || !property.hasValue())
        return false;
    if (!text)
        text = "";
    const Shape shape = shapeOf(property.type());
    if (shape.fixed() && shape.bytes() <= FixedStorage) {
        alignas(16) unsigned char value[FixedStorage] = {};
        // The object's current value is the fallback. setValue is called only when the text stood
        // or a bound replaced it, so a kept fault never runs the property's setter.
        property.getValue(object, value);
        const Fault fault = readFixed(property.type(), shape, property.bounds(), property.name(), text, value, source);
        if (fault == Fault::none || !keeps(fault))
            property.setValue(object, value);
        return fault == Fault::none;
    }
    if (shape.list()) {
        // A list is scanned whole before anything is stored. On a fault the object keeps its list,
        // and the line quotes the kept list as text, or says empty when the property gives no
        // text.
        const Fault fault = scanList(text, shape);
        if (fault != Fault::none) {
            const char* name = source.key ? source.key : property.name();
            if (firstTime(source, name, text, nullptr, 0)) {
                Line line;
                addHolder(line, source);
                line.add(": \"%s\" ", name);
                line.quoted(text);
                line.add(" ");
                addWhy(line, fault, property.type(), shape, 0.0f);
                std::string kept;
                if (property.getString(object, kept)) {
                    line.add("; ");
                    line.quoted(kept.c_str());
                } else {
                    line.add("; the empty list");
                }
                addTemplate(line, source);
                line.add(" is used");
                addPlace(line, source);
                VRN_LOG(Warning, "%s", line.text());
            }
            return false;
        }
    }
    // Lists that scan and every unchecked kind go through the property's own text reading.
    property.setString(object, text);
    return true;
}

bool check(PropertyType type, const ValueBounds& bounds, const char* property, void* value, const void* fallback,
           const ValueSource& source)
{
    const Shape shape = shapeOf(type);
    if (!value || !shape.fixed() || shape.bytes() > FixedStorage)
        return true;
    // Keeps the number as given for the line, since checkNumbers edits value in place.
    alignas(16) unsigned char given[FixedStorage] = {};
    std::memcpy(given, value, shape.bytes());
    Outcome outcome;
    outcome.fault = checkNumbers(shape, bounds, value, outcome.bound);
    if (outcome.fault == Fault::none)
        return true;
    // For kept faults checkNumbers has not edited value, so value becomes the fallback, or stays
    // as given when there is none.
    if (keeps(outcome.fault))
        std::memcpy(value, fallback ? fallback : given, shape.bytes());
    sayFixed(type, shape, outcome, property, nullptr, given, value, source);
    return false;
}

// Runs only the text scan: no bounds, no conversion, no line and no hashing. Unchecked kinds
// always pass.
bool readsAs(PropertyType type, const char* text)
{
    const Shape shape = shapeOf(type);
    if (!text)
        text = "";
    if (shape.fixed())
        return scanFixed(type, shape, text) == Fault::none;
    if (shape.list())
        return scanList(text, shape) == Fault::none;
    return true;
}

bool checks(PropertyType type, std::size_t room)
{
    const Shape shape = shapeOf(type);
    // Only plain numbers and number vectors count; booleans and enumerations are fixed but are not
    // bound-checked.
    return (shape.kind == Kind::integer || shape.kind == Kind::floating) && shape.bytes() <= room;
}

std::size_t size(PropertyType type)
{
    const Shape shape = shapeOf(type);
    // Zero means the tag has no fixed-size storage.
    return shape.fixed() ? shape.bytes() : 0;
}

// Readers nest: each one saves the file before it and restores it when destroyed. The path is kept
// only as a pointer, so it must live as long as this object does.
ReadingFile::ReadingFile(const char* path)
    : m_previous(s_readingFile)
{
    s_readingFile = path;
}

ReadingFile::~ReadingFile() { s_readingFile = m_previous; }

const char* ReadingFile::current() { return s_readingFile; }

} // namespace VRN::CheckedParse
