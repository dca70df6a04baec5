/*
 * Holds the shared part of a reflected property descriptor. The constructor interns the class
 * name, the member name and the joined "Class.member" name as fixed symbols, takes the tag's
 * default format from TypeDefaultDescription, and then lets parseDescription read bounds and an
 * optional precision from the option text. The value operations here do nothing or report failure,
 * so getString yields text only once a derived class supplies writeText. Text conversion in both
 * directions goes to StringUtils with the property's type and format, and an empty format is
 * passed as null.
 */
#include "core/properties/PropertyBase.h"

#include "core/Symbols.h"
#include "core/properties/PropertyManager.h"
#include "utils/StringUtils.h"

#include <cstdio>
#include <cstring>

namespace VRN {

namespace {

// The printf conversion a numeric tag's precision applies to, or null for
// tags whose format the precision does not touch.
const char* precisionConversion(PropertyType type)
{
    switch (tagOf(type)) {
    // Returning null makes parseDescription stop before building a format, so tags not listed keep
    // the format the default table gave them.
    case 6: case 8: case 10: case 32:
        return "i";
    case 7: case 9: case 11: case 29: case 30: case 33: case 37:
        return "u";
    case 12: case 15: case 16: case 18: case 20: case 23: case 24: case 25: case 26: case 27: case 28:
    case 38: case 39:
        return "f";
    case 13: case 19: case 21:
        return "lf";
    default:
        return nullptr;
    }
}

float defaultPrecision(PropertyType type)
{
    const char* conversion = precisionConversion(type);
    // Integer conversions default to one digit and the others to three. parseDescription adds 0.5
    // and truncates, so these defaults give "%.1i" or "%.1u" and "%.3f" or "%.3lf".
    return conversion && (conversion[0] == 'i' || conversion[0] == 'u') ? 1.0f : 3.0f;
}

} // namespace

PropertyBase::PropertyBase(PropertyType type, const char* className, const char* name, const char* options,
                           bool listed)
    : m_type(type)
    , m_name(FixedSymbolize(name))
    , m_className(FixedSymbolize(className))
    , m_description(options ? options : "")
    , m_listed(listed)
{
    // Null class or member names become empty, so a null class with member "x" gives the full name
    // ".x".
    std::string fullName = className ? className : "";
    fullName += '.';
    fullName += name ? name : "";
    m_fullName = FixedSymbolize(fullName.c_str());

    const auto& defaults = TypeDefaultDescription();
    // The table stays empty until PropertyManager::initTypes fills it. A property built before
    // that, or with a tag past the table's end, starts with an empty format.
    if (tagOf(type) < defaults.size())
        m_format = defaults[tagOf(type)].format;
    parseDescription();
}

PropertyBase::~PropertyBase() = default;

void PropertyBase::call(void*) const {}

void PropertyBase::setValue(void*, const void*) const {}

void PropertyBase::getValue(const void*, void* out) const
{
    // Only the first byte of `out` is set to zero, whatever the value type.
    if (out)
        *static_cast<char*>(out) = 0;
}

void PropertyBase::transferValue(const void*, void*) const {}

bool PropertyBase::isCallback() const { return false; }

void PropertyBase::defaultValue(void*) const {}

bool PropertyBase::isDefault(const void*) const { return false; }

bool PropertyBase::compare(const void*, const void*) const { return false; }

void PropertyBase::setString(void*, const char*) const {}

bool PropertyBase::writeText(const void*, std::string&) const { return false; }

bool PropertyBase::getString(const void* object, std::string& out) const
{
    return writeText(object, out);
}

bool PropertyBase::getString(const void* object, char* buffer, std::size_t size) const
{
    std::string text;
    if (!buffer || size == 0 || !writeText(object, text))
        return false;
    // Text longer than the buffer is cut. With size 4, "hello" copies "hel" and the NUL, while
    // "hi" copies two bytes and the NUL.
    std::size_t length = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return true;
}

void PropertyBase::readText(void* value, const char* text) const
{
    StringUtils::toType(value, m_type, text);
}

bool PropertyBase::formatValue(const void* value, std::string& out) const
{
    return StringUtils::fromType(out, value, m_type, m_format.empty() ? nullptr : m_format.c_str());
}

bool PropertyBase::fieldLayout(const void*, std::size_t*, std::size_t*, std::size_t*) const
{
    return false;
}

float PropertyBase::getMin() const { return getDescriptionValue("min", -99999.0f); }

float PropertyBase::getMax() const { return getDescriptionValue("max", 99999.0f); }

float PropertyBase::getStep() const
{
    uint32_t tag = tagOf(m_type);
    // Only tags 6 to 11 default to a step of 1. Every other tag defaults to 0.1, including tags
    // that precisionConversion maps to "i" or "u".
    return getDescriptionValue("step", tag >= 6 && tag <= 11 ? 1.0f : 0.1f);
}

float PropertyBase::getDescriptionValue(const char* key, float defaultValue) const
{
    if (!key || !*key)
        return defaultValue;
    // With the text "min=0 max=10" and the key "max", strstr stops at "max=10". The value pointer
    // then skips "max" and the "=", and "10" parses to 10.
    const char* found = std::strstr(m_description.c_str(), key);
    if (!found)
        return defaultValue;
    // The character after the key is taken to be the '='; a key at the very
    // end of the text has no value.
    const char* value = found + std::strlen(key);
    if (*value)
        ++value;
    std::string number(value, StringUtils::scanNextToken(value, ' '));
    // The result starts at 0 before to<float> reads the token into it.
    float result = 0.0f;
    StringUtils::to<float>(&result, number.c_str());
    return result;
}

void PropertyBase::parseDescription()
{
    // Each bound starts as NaN from ValueBounds, so a missing key leaves it unset. "ordered" is
    // true for any nonzero number.
    m_bounds.atLeast = getDescriptionValue("atLeast", m_bounds.atLeast);
    m_bounds.above = getDescriptionValue("above", m_bounds.above);
    m_bounds.atMost = getDescriptionValue("atMost", m_bounds.atMost);
    m_bounds.ordered = getDescriptionValue("ordered", 0.0f) != 0.0f;
    const char* conversion = precisionConversion(m_type);
    if (!conversion)
        return;
    // Adding 0.5 before truncation rounds the precision. "precision=4" on an "lf" tag gives 4.5,
    // then 4, and the format "%.4lf"; "precision=2.6" gives 3.
    float precision = getDescriptionValue("precision", defaultPrecision(m_type)) + 0.5f;
    // Bounded so that the built format stays a valid conversion.
    int digits = precision >= 0.0f ? (precision <= 30.0f ? static_cast<int>(precision) : 30) : 0;
    char format[16];
    // The longest result, "%.30lf", fits in the 16-byte buffer.
    std::snprintf(format, sizeof format, "%%.%d%s", digits, conversion);
    m_format = format;
}

} // namespace VRN
