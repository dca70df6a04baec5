/*
 * Converts values between C++ types and text, either through a runtime type tag (toType, fromType)
 * or through typed to/from specializations. It also provides helpers for token scanning, trimming,
 * splitting, paths, UTF-8 decoding and bounded appends. Reading goes through the
 * anonymous-namespace readers: numbers through readDouble and readInteger, fixed-size vectors and
 * matrices through readComponents, and lists through readNumberList. Writing goes through Writer,
 * which picks a printf format with chooseFormat and appends each value's text to a std::string;
 * the from specializations then copy that string into the caller's buffer with copyBounded.
 * Integers that do not fit their type are logged and left unchanged rather than wrapped.
 */
#include "utils/StringUtils.h"

#include "core/Symbols.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"
#include "utils/Enum.h"

#include <glm/mat2x3.hpp>
#include <glm/mat3x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <string_view>

namespace VRN::StringUtils {

namespace {

// ---- Reading numbers: the C library's forms (white space skipped, the
// first character that cannot continue the number ends it, no number is 0).

double readDouble(const char* text)
{
    // The usual decimal forms without the C library's locale machinery; a
    // plus sign, a hexadecimal number or a value out of range (what
    // from_chars leaves aside) goes to strtod. Both round correctly.
    const char* at = text;
    while (std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    double value = 0.0;
    // from_chars takes no plus sign and no "0x" prefix. For "0x1p3" it reads only the 0 and stops
    // at 'x', so the check below sends the text to strtod for the full hexadecimal value 8.
    const auto [next, error] = std::from_chars(at, at + std::strlen(at), value);
    if (error == std::errc() && *next != 'x' && *next != 'X')
        return value;
    // strtod gets the original text and skips the white space itself: "+2.5" gives 2.5 and an
    // empty text gives 0.
    return std::strtod(text, nullptr);
}

// Out-of-range doubles become infinities instead of undefined behaviour.
float narrowToFloat(double value)
{
    // 1e39 is above FLT_MAX and becomes positive infinity; a NaN fails both tests and passes
    // through the cast.
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

float readFloat(const char* text)
{
    return narrowToFloat(readDouble(text));
}

// atoi's result, without its undefined behaviour on overflow.
long long readInteger(const char* text)
{
    // strtoll skips leading white space and reads base 10 only, so "0x10" gives 0 and "010" gives
    // 10. It returns 0 when there are no digits, and on overflow it returns LLONG_MAX or LLONG_MIN
    // with errno set to ERANGE.
    return std::strtoll(text, nullptr, 10);
}

// The number of the text as a T, when it fits: a value beyond the type is
// refused (logged, false) instead of wrapping to a small one (256 bars read
// as a byte would be 0). Unsigned types also take the negative values of
// their signed twin, as their two's complement ("-1" is the largest value).
template <typename T>
bool readIntegerAs(const char* text, T* out, std::size_t length)
{
    using Limits = std::numeric_limits<T>;
    // For an unsigned T the accepted range reaches down to the signed twin's minimum. For unsigned
    // char, 255 / 2 = 127 gives -127 - 1 = -128, so "-1" is stored as 255 while "-129" is refused.
    constexpr long long lowest = std::is_signed_v<T> ? static_cast<long long>(Limits::min())
                                                     : -static_cast<long long>(Limits::max() / 2) - 1;
    constexpr long long highest = static_cast<long long>(Limits::max());
    // strtoll sets errno only on failure, so errno is cleared first; an ERANGE left by an earlier
    // call would otherwise refuse a valid text.
    errno = 0;
    const long long value = readInteger(text);
    if (errno == ERANGE || value < lowest || value > highest) {
        // %.*s prints only the item's length, so a component of a longer list is logged on its
        // own, without the rest of the text.
        VRN_LOG(Warning, "StringUtils: \"%.*s\" does not fit in %lld..%lld; the value stays", int(length), text,
                lowest, highest);
        return false;
    }
    *out = static_cast<T>(value);
    return true;
}

template <typename T>
void readIntegerInto(T* out, const char* text)
{
    // A null text is read as the empty text. strtoll gives 0 for it, which fits every type, so
    // *out becomes 0 rather than keeping its value.
    const char* number = text ? text : "";
    readIntegerAs(number, out, std::strlen(number));
}

// The length of the item that starts at `at`, up to the separator.
std::size_t itemLength(const char* at, char separator)
{
    // Only the log message uses this length.
    const char* end = std::strchr(at, separator);
    return end ? std::size_t(end - at) : std::strlen(at);
}

// The separator at or after `from`, or null when the text ends first.
const char* findSeparator(const char* from, char separator)
{
    // scanNextToken stops at either the separator or the terminating NUL; the NUL case becomes
    // null here.
    const char* found = scanNextToken(from, separator);
    return *found ? found : nullptr;
}

// Reads `count` components: the first after leading white space, each later
// one right after the first separator at or after the character following
// the previous separator. Returns how many the text held.
template <class Read>
unsigned readComponents(const char* text, char separator, unsigned count, Read read)
{
    // The first component is read without a separator search, so even an empty text writes slot 0
    // (as 0) and counts as one component found.
    const char* cursor = ltrim(text);
    read(0u, cursor);
    // Trace "1 2" into a vec3 with ' ': slot 0 gets 1, the space leads to slot 1 = 2, no further
    // separator is found so 2 is returned, and slot 2 keeps its value.
    for (unsigned i = 1; i < count; ++i) {
        const char* found = findSeparator(cursor, separator);
        if (!found)
            return i;
        cursor = found + 1;
        read(i, cursor);
    }
    return count;
}

void reportMissing(const char* text, unsigned found, unsigned count)
{
    VRN_LOG(Warning, "StringUtils: \"%s\" holds %u of %u numbers; the others keep their value", text, found, count);
}

template <class Vector>
void readFloats(Vector* out, const char* text, char separator)
{
    constexpr unsigned count = static_cast<unsigned>(Vector::length());
    // Each component goes through readFloat, so a component that is not a number reads as 0
    // instead of stopping the read.
    unsigned found = readComponents(text, separator, count, [out](unsigned i, const char* at) {
        (*out)[static_cast<int>(i)] = readFloat(at);
    });
    // Missing components are reported together, and the components that were read keep their new
    // values.
    if (found < count)
        reportMissing(text, found, count);
}

template <class Vector>
void readUnsigneds(Vector* out, const char* text, char separator)
{
    constexpr unsigned count = static_cast<unsigned>(Vector::length());
    unsigned found = readComponents(text, separator, count, [out, separator](unsigned i, const char* at) {
        // A component outside the unsigned range is refused by readIntegerAs, logged on its own
        // and left at its old value, while the other components are still read.
        readIntegerAs(at, &(*out)[static_cast<int>(i)], itemLength(at, separator));
    });
    if (found < count)
        reportMissing(text, found, count);
}

// Column after column.
template <class Matrix>
void readMatrix(Matrix* out, const char* text, char separator)
{
    // glm indexes matrices column first, and col_type is one column, so its length is the row
    // count. For mat3x2, which has three columns of two, count is 6 and i = 3 lands at column 1,
    // row 1.
    constexpr unsigned rows = static_cast<unsigned>(Matrix::col_type::length());
    constexpr unsigned count = static_cast<unsigned>(Matrix::length()) * rows;
    unsigned found = readComponents(text, separator, count, [out](unsigned i, const char* at) {
        (*out)[static_cast<int>(i / rows)][static_cast<int>(i % rows)] = readFloat(at);
    });
    if (found < count)
        reportMissing(text, found, count);
}

// Numbers of a list: one per item, an item without a number reads as 0.
template <class T, class Read>
void readNumberList(std::vector<T>* out, const char* text, char separator, Read read)
{
    // The list is emptied first, so an empty text leaves an empty list.
    out->clear();
    const char* end = text + std::strlen(text);
    for (const char* cursor = text; cursor < end;) {
        // Each reader stops at the separator itself. "1,,2" gives 1, 0, 2, because the empty
        // middle item reads as 0.
        out->push_back(read(cursor));
        const char* found = findSeparator(cursor, separator);
        // "1,2," ends with the cursor at end after the last separator, so a trailing separator
        // adds no item.
        cursor = found ? found + 1 : end;
    }
}

// ---- Formats. Only a format that is exactly one conversion of the right
// kind ever reaches printf: '%', flags, width, precision, an optional 'l'
// for floats, the conversion.

bool fitsFormat(const char* format, bool floating)
{
    // A null format, or one that does not start with '%', is refused, and so is any literal text
    // around the conversion.
    if (!format || *format != '%')
        return false;
    const char* p = format + 1;
    while (*p && std::strchr("-+ #0", *p))
        ++p;
    // The width may have at most three digits. '*' is neither a digit nor a conversion, so a
    // format that would consume an extra argument fails below.
    for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
        if (++digits > 3)
            return false;
    // The precision may have at most two digits; a bare '.' with no digits is accepted.
    if (*p == '.') {
        ++p;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
            if (++digits > 2)
                return false;
    }
    if (floating && *p == 'l')
        ++p;
    // Floats take f, F, g or G, and integers take d, i, u, x, X or o. For example, "%08.3f" fits a
    // float, "%5d" fits an integer, and "%e" or "%.3fx" fits neither.
    if (!*p || !std::strchr(floating ? "fFgG" : "diuxXo", *p))
        return false;
    // The conversion must be the last character, which appendInteger relies on when it reads the
    // final character.
    return p[1] == '\0';
}

const char* chooseFormat(const char* format, PropertyType type, bool floating)
{
    // This fallback applies when the tag's registered default is missing or does not itself fit.
    // It is "%.6lf" for f64 and "%.3f" for other decimals; among integers, "%i" goes to the tags
    // toType reads as signed char, short and int, and "%u" to the rest.
    const char* fallback = floating ? (type == PropertyType::f64 ? "%.6lf" : "%.3f")
                                    : (tagOf(type) == 6 || tagOf(type) == 8 || tagOf(type) == 10 ? "%i" : "%u");
    const auto& table = TypeDefaultDescription();
    // A tag past the end of the default table takes the fallback instead of indexing the table.
    const char* standard = tagOf(type) < table.size() && fitsFormat(table[tagOf(type)].format.c_str(), floating)
                               ? table[tagOf(type)].format.c_str()
                               : fallback;
    // A null format takes the standard one without a warning.
    if (!format)
        return standard;
    // A caller's format is used only when it passes the same check as the standard one.
    if (fitsFormat(format, floating))
        return format;
    VRN_LOG(Warning, "StringUtils: format \"%s\" does not fit a %s value; \"%s\" is used", format,
                     floating ? "decimal" : "integer", standard);
    return standard;
}

// The format attribute lets the compiler check each call's arguments against its printf format.
void appendPrinted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendPrinted(std::string& out, const char* format, ...)
{
    // Most pieces fit this stack buffer, so the string is only resized for longer output.
    char piece[128];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    // A negative result is an encoding error, and nothing is appended.
    if (length < 0)
        return;
    if (static_cast<std::size_t>(length) < sizeof piece) {
        out.append(piece, static_cast<std::size_t>(length));
        return;
    }
    // vsnprintf returned the full length even though it cut the text. The string grows by length +
    // 1 for the NUL that vsnprintf writes, and the arguments are restarted because the first pass
    // consumed them. The extra byte is dropped afterwards.
    std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(length) + 1);
    va_start(arguments, format);
    std::vsnprintf(&out[start], static_cast<std::size_t>(length) + 1, format, arguments);
    va_end(arguments);
    out.resize(start + static_cast<std::size_t>(length));
}

// ---- Writing: each appends the text form of one value to `out`, with a
// format already chosen.

// 12.500 -> 12.5, 2.000 -> 2.0; texts without a point (or with an exponent)
// stay as printed.
void appendDecimal(std::string& out, double value, const char* format)
{
    // start marks where this value's text begins, so trimming never touches text already in out.
    std::size_t start = out.size();
    appendPrinted(out, format, value);
    std::string_view piece(out.data() + start, out.size() - start);
    // Zeros are only removed after a decimal point and with no exponent: "%.0f" of 3 gives "3" and
    // "%g" may give "1e+10", and both stay as they are.
    if (piece.find('.') == std::string_view::npos || piece.find_first_of("eE") != std::string_view::npos)
        return;
    while (out.size() > start && out.back() == '0')
        out.pop_back();
    // A point left at the end gets one zero back, so 2.000 becomes "2.0" rather than "2.".
    if (out.size() > start && out.back() == '.')
        out.push_back('0');
}

void appendInteger(std::string& out, long long value, const char* format)
{
    // The argument's type follows the conversion, whatever the value's type.
    char conversion = format[std::strlen(format) - 1];
    // 'd' and 'i' take an int and the other conversions an unsigned, so a u32 value of 4000000000
    // printed with "%u" comes out unchanged.
    if (conversion == 'd' || conversion == 'i')
        appendPrinted(out, format, static_cast<int>(value));
    else
        appendPrinted(out, format, static_cast<unsigned>(value));
}

template <class Vector>
void appendFloats(std::string& out, const Vector& value, const char* format)
{
    for (int i = 0; i < static_cast<int>(Vector::length()); ++i) {
        // Components are separated by single spaces, the separator toType passes when it reads
        // vectors back.
        if (i)
            out += ' ';
        appendDecimal(out, value[i], format);
    }
}

template <class Vector>
void appendUnsigneds(std::string& out, const Vector& value, const char* format)
{
    for (int i = 0; i < static_cast<int>(Vector::length()); ++i) {
        if (i)
            out += ' ';
        appendInteger(out, value[i], format);
    }
}

template <class Matrix>
void appendMatrix(std::string& out, const Matrix& value, const char* format)
{
    // A matrix prints column after column, the order readMatrix reads.
    for (int column = 0; column < static_cast<int>(Matrix::length()); ++column) {
        if (column)
            out += ' ';
        appendFloats(out, value[column], format);
    }
}

// The text form of one value, by value type, with the format chosen for the
// tag (`type` selects the default). Empty lists have no text: false, and
// nothing is appended.
class Writer {
public:
    // Only the format pointer is stored, so the text it points to must stay alive while the Writer
    // is used.
    Writer(const char* format, PropertyType type)
        : m_format(format)
        , m_type(type)
    {
    }

    template <class T>
    bool operator()(std::string& out, const T& value) const
    {
        // Only types with empty(), the lists, can be empty; for the other types the check is
        // dropped at compile time.
        if constexpr (requires { value.empty(); }) {
            if (value.empty())
                return false;
        }
        append(out, value);
        return true;
    }

private:
    // chooseFormat runs on each call, so a rejected format logs its warning once per value or list
    // written.
    const char* decimal() const { return chooseFormat(m_format, m_type, true); }
    const char* integer() const { return chooseFormat(m_format, m_type, false); }

    void append(std::string& out, float value) const { appendDecimal(out, value, decimal()); }
    void append(std::string& out, double value) const { appendDecimal(out, value, decimal()); }
    void append(std::string& out, long long value) const { appendInteger(out, value, integer()); }
    void append(std::string& out, bool value) const { out += value ? "true" : "false"; }
    void append(std::string& out, const glm::vec2& value) const { appendFloats(out, value, decimal()); }
    void append(std::string& out, const glm::vec3& value) const { appendFloats(out, value, decimal()); }
    void append(std::string& out, const glm::vec4& value) const { appendFloats(out, value, decimal()); }
    void append(std::string& out, const glm::uvec2& value) const { appendUnsigneds(out, value, integer()); }
    void append(std::string& out, const glm::uvec3& value) const { appendUnsigneds(out, value, integer()); }
    void append(std::string& out, const glm::mat3& value) const { appendMatrix(out, value, decimal()); }
    void append(std::string& out, const glm::mat3x2& value) const { appendMatrix(out, value, decimal()); }
    void append(std::string& out, const glm::mat2x3& value) const { appendMatrix(out, value, decimal()); }

    // Each item's text (a null item as the empty text), joined by commas.
    void append(std::string& out, const std::vector<const char*>& value) const
    {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ',';
            // Items are joined by ',' with no space, the separator toType splits symbol lists on.
            out += value[i] ? value[i] : "";
        }
    }

    // The number lists join their items with ", ".
    void append(std::string& out, const std::vector<unsigned char>& value) const
    {
        const char* format = integer();
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ", ";
            appendInteger(out, value[i], format);
        }
    }

    void append(std::string& out, const std::vector<float>& value) const
    {
        const char* format = decimal();
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ", ";
            appendDecimal(out, value[i], format);
        }
    }

    void append(std::string& out, const std::vector<glm::vec2>& value) const
    {
        const char* format = decimal();
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ", ";
            appendFloats(out, value[i], format);
        }
    }

    const char* m_format;
    PropertyType m_type;
};

// Copies the text into the caller's buffer, cut to its size.
char* copyBounded(char* buffer, const std::string& text, unsigned size)
{
    // A null buffer or a zero size writes nothing, not even a terminator.
    if (!buffer || size == 0)
        return buffer;
    // At most size - 1 characters are copied, leaving room for the NUL: "hello" into size 4 gives
    // "hel".
    std::size_t length = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return buffer;
}

template <class T>
char* writeInto(char* buffer, const T& value, unsigned size, const char* format, PropertyType type)
{
    std::string text;
    // An empty list writes nothing, so the buffer keeps its previous contents.
    if (Writer(format, type)(text, value))
        copyBounded(buffer, text, size);
    return buffer;
}

// ---- Enumerations.

void readEnum(void* value, PropertyType type, const char* text)
{
    // The enumeration is looked up by the full tag; when none is registered, the value is left
    // untouched.
    const Enum* enumeration = Enum::find(type);
    if (!enumeration) {
        VRN_LOG(Warning, "StringUtils: no enumeration is registered under type %u; \"%s\" ignored", tagOf(type),
                         text);
        return;
    }
    // Labels are fixed symbols: a text without one matches no label.
    const char* label = FindFixedSymbol(text);
    // result starts at 0, so a text that matches no label stores 0.
    uint32_t result = 0;
    bool known = false;
    for (const EnumVal& pair : enumeration->values()) {
        // A null label, which comes from a text that is not a fixed symbol, matches nothing.
        if (label && pair.label == label) {
            result = pair.value;
            known = true;
            break;
        }
    }
    if (!known)
        VRN_LOG(Warning, "StringUtils: \"%s\" is not a label of %s; 0 is used", text,
                         enumeration->name() ? enumeration->name() : "the enumeration");
    // The enumeration's storage is written as exactly four bytes through memcpy.
    std::memcpy(value, &result, sizeof result);
}

bool writeEnum(std::string& out, const void* value, PropertyType type)
{
    const Enum* enumeration = Enum::find(type);
    if (!enumeration)
        return false;
    uint32_t number = 0;
    // The value is read as four bytes, the same width that readEnum writes.
    std::memcpy(&number, value, sizeof number);
    const char* label = enumeration->getLabel(number);
    // When there is no enumeration or the number has no label, false is returned and out is left
    // as it was.
    if (!label)
        return false;
    out = label;
    return true;
}

} // namespace

// ---- Conversion driven by a type tag ---------------------------------------

void toType(void* value, PropertyType type, const char* text)
{
    // A call with a null value does nothing; a null text is read as the empty text.
    if (!value)
        return;
    if (!text)
        text = "";
    const uint32_t tag = tagOf(type);
    // Every tag at or above FirstEnumPropertyType is an enumeration, so the switch only sees lower
    // tags.
    if (tag >= FirstEnumPropertyType) {
        readEnum(value, type, text);
        return;
    }
    // Each case casts value to the C++ type named there, so the caller must pass storage of
    // exactly that type. Vectors read space-separated components and lists read comma-separated
    // items.
    switch (tag) {
    case 1: to(static_cast<bool*>(value), text); break;
    case 6: to(static_cast<signed char*>(value), text); break;
    case 7: to(static_cast<unsigned char*>(value), text); break;
    case 8: to(static_cast<short*>(value), text); break;
    case 9: to(static_cast<unsigned short*>(value), text); break;
    case 10: to(static_cast<int*>(value), text); break;
    case 11: to(static_cast<unsigned*>(value), text); break;
    case 12: to(static_cast<float*>(value), text); break;
    case 13: to(static_cast<double*>(value), text); break;
    case 15:
    case 20: to(static_cast<glm::vec3*>(value), text, ' '); break;
    case 16:
    case 24: to(static_cast<glm::vec4*>(value), text, ' '); break;
    // The std::string is assigned the text as it is, without trimming.
    case 17: *static_cast<std::string*>(value) = text; break;
    case 23: to(static_cast<glm::vec2*>(value), text, ' '); break;
    case 29: to(static_cast<glm::uvec2*>(value), text, ' '); break;
    case 30: to(static_cast<glm::uvec3*>(value), text, ' '); break;
    case 34:
    case 40:
    case 42:
    // These tags store the pointer Symbolize returns.
    case 43: *static_cast<const char**>(value) = Symbolize(text); break;
    case 35: to(static_cast<std::vector<const char*>*>(value), text, ','); break;
    case 37: to(static_cast<std::vector<unsigned char>*>(value), text, ','); break;
    case 38: to(static_cast<std::vector<glm::vec2>*>(value), text, ','); break;
    case 39: to(static_cast<std::vector<float>*>(value), text, ','); break;
    // A tag without a case leaves the value as it was.
    default: break; // no text form: the value stays
    }
}

// Returns whether text was produced. out is replaced only in that case, so a failed call leaves it
// as it was.
bool fromType(std::string& out, const void* value, PropertyType type, const char* format)
{
    if (!value)
        return false;
    const uint32_t tag = tagOf(type);
    if (tag >= FirstEnumPropertyType)
        return writeEnum(out, value, type);

    // The text is built in a local string and moved into out only at the end, so a partial result
    // never reaches the caller.
    std::string text;
    const Writer write(format, type);
    bool written = false;
    switch (tag) {
    case 1: written = write(text, *static_cast<const bool*>(value)); break;
    // Integers are widened to long long so that one Writer::append serves every size;
    // appendInteger narrows them again to int or unsigned according to the conversion.
    case 6: written = write(text, static_cast<long long>(*static_cast<const signed char*>(value))); break;
    case 7: written = write(text, static_cast<long long>(*static_cast<const unsigned char*>(value))); break;
    case 8: written = write(text, static_cast<long long>(*static_cast<const short*>(value))); break;
    case 9: written = write(text, static_cast<long long>(*static_cast<const unsigned short*>(value))); break;
    case 10: written = write(text, static_cast<long long>(*static_cast<const int*>(value))); break;
    case 11: written = write(text, static_cast<long long>(*static_cast<const unsigned*>(value))); break;
    case 12: written = write(text, *static_cast<const float*>(value)); break;
    case 13: written = write(text, *static_cast<const double*>(value)); break;
    case 15:
    case 20: written = write(text, *static_cast<const glm::vec3*>(value)); break;
    case 16:
    case 24: written = write(text, *static_cast<const glm::vec4*>(value)); break;
    case 17:
        text = *static_cast<const std::string*>(value);
        // An empty string counts as having no text, like an empty list.
        written = !text.empty();
        break;
    case 23: written = write(text, *static_cast<const glm::vec2*>(value)); break;
    case 29: written = write(text, *static_cast<const glm::uvec2*>(value)); break;
    case 30: written = write(text, *static_cast<const glm::uvec3*>(value)); break;
    case 34:
    case 40:
    case 41:
    case 43:
        // A null symbol has no text form.
        if (const char* symbol = *static_cast<const char* const*>(value)) {
            text = symbol;
            written = true;
        }
        break;
    case 35: written = write(text, *static_cast<const std::vector<const char*>*>(value)); break;
    case 37: written = write(text, *static_cast<const std::vector<unsigned char>*>(value)); break;
    case 38: written = write(text, *static_cast<const std::vector<glm::vec2>*>(value)); break;
    case 39: written = write(text, *static_cast<const std::vector<float>*>(value)); break;
    default: break; // no text form
    }
    if (written)
        out = std::move(text);
    return written;
}

// ---- Typed conversion ------------------------------------------------------

template <> void to<float>(float* out, const char* text, char) { *out = readFloat(text ? text : ""); }
template <> void to<double>(double* out, const char* text, char) { *out = readDouble(text ? text : ""); }
// The integer readers keep the old value when the number does not fit, and set 0 for a null text
// or a text with no number.
template <> void to<int>(int* out, const char* text, char) { readIntegerInto(out, text); }
template <> void to<unsigned>(unsigned* out, const char* text, char) { readIntegerInto(out, text); }
template <> void to<char>(char* out, const char* text, char) { readIntegerInto(out, text); }
template <> void to<signed char>(signed char* out, const char* text, char) { readIntegerInto(out, text); }
template <> void to<unsigned char>(unsigned char* out, const char* text, char) { readIntegerInto(out, text); }
template <> void to<short>(short* out, const char* text, char) { readIntegerInto(out, text); }
template <> void to<unsigned short>(unsigned short* out, const char* text, char) { readIntegerInto(out, text); }
// Only the exact text "true": no trimming, no other spelling.
template <> void to<bool>(bool* out, const char* text, char) { *out = text && std::strcmp(text, "true") == 0; }

template <> void to<glm::vec2>(glm::vec2* out, const char* text, char separator) { readFloats(out, text ? text : "", separator); }
template <> void to<glm::vec3>(glm::vec3* out, const char* text, char separator) { readFloats(out, text ? text : "", separator); }
template <> void to<glm::vec4>(glm::vec4* out, const char* text, char separator) { readFloats(out, text ? text : "", separator); }
template <> void to<glm::uvec2>(glm::uvec2* out, const char* text, char separator)
{
    readUnsigneds(out, text ? text : "", separator);
}
template <> void to<glm::uvec3>(glm::uvec3* out, const char* text, char separator)
{
    readUnsigneds(out, text ? text : "", separator);
}
template <> void to<glm::mat3>(glm::mat3* out, const char* text, char separator) { readMatrix(out, text ? text : "", separator); }
template <> void to<glm::mat3x2>(glm::mat3x2* out, const char* text, char separator)
{
    readMatrix(out, text ? text : "", separator);
}
template <> void to<glm::mat2x3>(glm::mat2x3* out, const char* text, char separator)
{
    readMatrix(out, text ? text : "", separator);
}

// Items cut at each separator, each the symbol of its trimmed text (null for
// an empty item); a separator at the very end adds no item.
template <> void to<std::vector<const char*>>(std::vector<const char*>* out, const char* text, char separator)
{
    // The list is cleared first, so a null text leaves it empty.
    out->clear();
    if (!text)
        return;
    // Trace "a,b,": "a" and "b" are pushed, then the cursor reaches the NUL after the last comma
    // and the loop ends. ",a" gives an empty first item followed by a.
    for (const char* cursor = text; *cursor;) {
        const char* end = scanNextToken(cursor, separator);
        std::string item(cursor, end);
        out->push_back(Symbolize(item.c_str()));
        if (!*end)
            break;
        cursor = end + 1;
    }
}

template <> void to<std::vector<unsigned char>>(std::vector<unsigned char>* out, const char* text, char separator)
{
    // One item that does not fit refuses the whole list: a list with an item
    // left out would give the later items the wrong places.
    const char* list = text ? text : "";
    // Items are gathered in a separate vector, so a refused list leaves out untouched.
    std::vector<unsigned char> items;
    bool fits = true;
    readNumberList(&items, list, separator, [&fits, separator](const char* at) {
        unsigned char item = 0;
        // The read comes before && fits, so every item is still read and each misfit is logged,
        // not only the first. "1,300,2" fails on 300, and out keeps its old items.
        fits = readIntegerAs(at, &item, itemLength(at, separator)) && fits;
        return item;
    });
    if (fits)
        out->swap(items);
}

template <> void to<std::vector<float>>(std::vector<float>* out, const char* text, char separator)
{
    // Items that are not numbers read as 0, and out-of-range values become infinities through
    // readFloat.
    readNumberList(out, text ? text : "", separator, [](const char* at) { return readFloat(at); });
}

// Each item is read on its own, so an item short of a number does not take
// it from the next one.
template <> void to<std::vector<glm::vec2>>(std::vector<glm::vec2>* out, const char* text, char separator)
{
    readNumberList(out, text ? text : "", separator, [separator](const char* at) {
        // A zero separator makes the whole text one item. Each item is copied so the vec2 reader
        // sees only that item: "1 2, 3" gives (1, 2), then (3, 0) with a warning for the missing
        // number.
        const char* end = separator ? scanNextToken(at, separator) : at + std::strlen(at);
        std::string item(at, end);
        glm::vec2 point(0.0f);
        to(&point, item.c_str(), ' ');
        return point;
    });
}

template <> char* from<float>(char* buffer, const float* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::f32);
}
template <> char* from<double>(char* buffer, const double* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::f64);
}
template <> char* from<int>(char* buffer, const int* value, unsigned size, const char* format)
{
    return writeInto(buffer, static_cast<long long>(*value), size, format, PropertyType::i32);
}
template <> char* from<unsigned>(char* buffer, const unsigned* value, unsigned size, const char* format)
{
    return writeInto(buffer, static_cast<long long>(*value), size, format, PropertyType::u32);
}
// A plain char is written under the i8 tag, as a signed value.
template <> char* from<char>(char* buffer, const char* value, unsigned size, const char* format)
{
    return writeInto(buffer, static_cast<long long>(*value), size, format, PropertyType::i8);
}
template <> char* from<signed char>(char* buffer, const signed char* value, unsigned size, const char* format)
{
    return writeInto(buffer, static_cast<long long>(*value), size, format, PropertyType::i8);
}
template <> char* from<unsigned char>(char* buffer, const unsigned char* value, unsigned size, const char* format)
{
    return writeInto(buffer, static_cast<long long>(*value), size, format, PropertyType::u8);
}
template <> char* from<short>(char* buffer, const short* value, unsigned size, const char* format)
{
    return writeInto(buffer, static_cast<long long>(*value), size, format, PropertyType::i16);
}
template <> char* from<unsigned short>(char* buffer, const unsigned short* value, unsigned size, const char* format)
{
    return writeInto(buffer, static_cast<long long>(*value), size, format, PropertyType::u16);
}
// true or false is written whatever the format, since Writer's bool overload uses no format.
template <> char* from<bool>(char* buffer, const bool* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::boolType);
}
template <> char* from<glm::vec2>(char* buffer, const glm::vec2* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::V2f);
}
template <> char* from<glm::vec3>(char* buffer, const glm::vec3* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::V3f);
}
template <> char* from<glm::vec4>(char* buffer, const glm::vec4* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::V4f);
}
template <> char* from<glm::uvec2>(char* buffer, const glm::uvec2* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::V2u);
}
template <> char* from<glm::uvec3>(char* buffer, const glm::uvec3* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::V3u);
}
template <> char* from<glm::mat3>(char* buffer, const glm::mat3* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::M33f);
}
template <> char* from<glm::mat3x2>(char* buffer, const glm::mat3x2* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::M32f);
}
template <> char* from<glm::mat2x3>(char* buffer, const glm::mat2x3* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::M23f);
}
template <>
char* from<std::vector<const char*>>(char* buffer, const std::vector<const char*>* value, unsigned size,
                                     const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::symbolArray);
}
template <>
char* from<std::vector<unsigned char>>(char* buffer, const std::vector<unsigned char>* value, unsigned size,
                                       const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::u8Array);
}
template <>
char* from<std::vector<glm::vec2>>(char* buffer, const std::vector<glm::vec2>* value, unsigned size,
                                   const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::V2fArray);
}
template <>
char* from<std::vector<float>>(char* buffer, const std::vector<float>* value, unsigned size, const char* format)
{
    return writeInto(buffer, *value, size, format, PropertyType::f32Array);
}

// A strict reader: the whole text must be decimal digits that fit an unsigned. " 42", "+42", "42x"
// and "" all give false, and value is only written on success.
bool to(const std::string& text, unsigned& value)
{
    unsigned v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    value = v;
    return true;
}

// ---- Tokens and trimming ---------------------------------------------------

const char* scanNextToken(const char* text, char separator)
{
    // Returns the first separator or the terminating NUL, never null; a zero separator always
    // gives the end.
    while (*text && *text != separator)
        ++text;
    return text;
}

char* scanNextToken(char* text, char separator)
{
    return const_cast<char*>(scanNextToken(const_cast<const char*>(text), separator));
}

unsigned getNextTokenPosition(const char* text, char separator, unsigned start)
{
    // A start past the end is refused, and a start exactly at the end finds nothing, so both give
    // npos.
    if (!text || start > std::strlen(text))
        return npos;
    const char* found = scanNextToken(text + start, separator);
    // Positions are offsets from the start of text, not from start.
    return *found ? static_cast<unsigned>(found - text) : npos;
}

bool hasToken(const char* text, char separator, unsigned start)
{
    return getNextTokenPosition(text, separator, start) != npos;
}

unsigned getTokenPositions(const char* text, char separator, unsigned* positions, unsigned maxCount, unsigned start)
{
    unsigned count = 0;
    if (!positions)
        return 0;
    // Each search resumes one past the previous separator, so adjacent separators are each
    // counted: ",," from 0 gives 0 and 1. At most maxCount positions are written.
    for (unsigned at = getNextTokenPosition(text, separator, start); count < maxCount && at != npos;
         at = getNextTokenPosition(text, separator, at + 1))
        positions[count++] = at;
    return count;
}

const char* scanLastToken(const char* text, char separator)
{
    // A zero separator gives null here, where strrchr would otherwise return the terminating NUL.
    if (!text || !separator)
        return nullptr;
    return std::strrchr(text, separator);
}

char* scanLastToken(char* text, char separator)
{
    return const_cast<char*>(scanLastToken(const_cast<const char*>(text), separator));
}

unsigned lastSubstringPosition(const char* text, const char* sought)
{
    if (!text || !sought || !*sought)
        return npos;
    // "a/b/c" with "/" gives 3, the last match. An empty sought text gave npos above instead of a
    // position.
    std::size_t found = std::string_view(text).rfind(sought);
    return found == std::string_view::npos ? npos : static_cast<unsigned>(found);
}

bool isWhite(char c)
{
    // Accepts the same six characters that isspace accepts in the C locale, without depending on
    // the current locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* ltrim(const char* text)
{
    while (isWhite(*text))
        ++text;
    return text;
}

char* ltrim(char* text)
{
    return const_cast<char*>(ltrim(const_cast<const char*>(text)));
}

char* trim(char* text)
{
    // Trailing white space is cut by writing NULs into the text. Leading white space is skipped by
    // returning a later pointer, so the caller's own pointer still starts with it.
    char* end = text + std::strlen(text);
    while (end > text && isWhite(end[-1]))
        *--end = '\0';
    return ltrim(text);
}

// ---- Other helpers ---------------------------------------------------------

std::vector<std::string> splitString(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> parts;
    // A run of delimiters counts as one, and leading or trailing delimiters give no empty parts: "
    // a  b " split on " " gives "a" and "b". An empty text gives no parts.
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        std::string::size_type end = text.find_first_of(delimiters, start);
        parts.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(delimiters, end);
    }
    return parts;
}

std::vector<std::string> splitString(const std::string& text, char delimiter)
{
    return splitString(text, std::string(1, delimiter));
}

std::string basePath(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    // The slash stays in the result: "a/b/c.txt" gives "a/b/", and a path with no slash gives the
    // empty text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

char* basePath(char* destination, std::size_t size, const char* path)
{
    // Without a slash, the destination is left as it was rather than cleared.
    if (!destination || size == 0 || !path || !std::strchr(path, '/'))
        return destination;
    // size is capped at npos before it is narrowed to copyBounded's unsigned size.
    return copyBounded(destination, basePath(std::string(path)), static_cast<unsigned>(std::min<std::size_t>(size, npos)));
}

uint32_t decodeUTF8Char(const char* text, unsigned* length)
{
    // All bits set marks failure; length is only written on success.
    constexpr uint32_t invalid = 0xFFFFFFFFu;
    if (!text)
        return invalid;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        if (length)
            *length = 1;
        return lead;
    }
    unsigned expected = 0;
    uint32_t value = 0;
    // The lead byte's high bits give the sequence length and its low bits the first bits of the
    // value: 0xC3 keeps 3, and with the continuation byte 0xA9 this gives (3 << 6) | 0x29 = 0xE9
    // in two bytes.
    if ((lead & 0xE0) == 0xC0) {
        value = lead & 0x1F;
        if (value < 2) // 0xC0 and 0xC1 only give overlong forms
            return invalid;
        expected = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        value = lead & 0x0F;
        expected = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        value = lead & 0x07;
        expected = 4;
    } else {
        // A continuation byte (0x80 to 0xBF) or any byte from 0xF8 up cannot start a sequence.
        return invalid;
    }
    // A NUL is no continuation byte, so a cut sequence never reads past it.
    for (unsigned i = 1; i < expected; ++i) {
        // Each later byte must have the form 10xxxxxx and adds six bits to the value.
        if ((bytes[i] & 0xC0) != 0x80)
            return invalid;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    if (length)
        *length = expected;
    return value;
}

char* append(char* destination, std::size_t size, std::initializer_list<const char*> texts)
{
    if (!destination || size == 0)
        return destination;
    // used is the current length, capped at size - 1, so a destination with no NUL in range is
    // treated as full.
    std::size_t used = strnlen(destination, size - 1);
    for (const char* text : texts) {
        // A null text ends the list, and the texts after it are not appended.
        if (!text)
            break;
        // Each text is cut to the room left: "abc" in size 6 plus "de" and "fgh" gives "abcde",
        // with the second text adding nothing.
        std::size_t length = std::min(std::strlen(text), size - 1 - used);
        std::memcpy(destination + used, text, length);
        used += length;
    }
    // The terminator is written even when nothing was appended.
    destination[used] = '\0';
    return destination;
}

} // namespace VRN::StringUtils
