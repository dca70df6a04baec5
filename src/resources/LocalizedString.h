#pragma once
// Texts for the player: translated through the current language, then
// formatted printf-style with arguments. The texts come from data, so they
// are never handed to printf as they are: every conversion is checked
// against the argument it would consume, and a translation that asks for
// other arguments than its key is not used.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace VRN {

// One argument of a localized text, kept with the kind of value it is.
class FormatArgument {
public:
    enum class Kind : uint8_t { none, integer, unsignedInteger, floating, text, pointer };

    FormatArgument() = default;

    template <class T>
    FormatArgument(const T& value) // NOLINT: implicit, made from each argument
    {
        using D = std::decay_t<T>;
        if constexpr (std::is_array_v<T>) {
            kind = Kind::text;
            m_text = value;
        } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
            kind = Kind::text;
            m_text = value ? value : "(null)";
        } else if constexpr (std::is_same_v<D, std::string>) {
            kind = Kind::text;
            m_text = value.c_str();
        } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
            kind = Kind::pointer;
            m_pointer = nullptr;
        } else if constexpr (std::is_pointer_v<D>) {
            kind = Kind::pointer;
            m_pointer = static_cast<const void*>(value);
        } else if constexpr (std::is_enum_v<D>) {
            *this = FormatArgument(static_cast<std::underlying_type_t<D>>(value));
        } else if constexpr (std::is_same_v<D, bool>) {
            kind = Kind::integer;
            m_integer = value ? 1 : 0;
        } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
            kind = Kind::integer;
            m_integer = static_cast<long long>(value);
        } else if constexpr (std::is_integral_v<D>) {
            kind = Kind::unsignedInteger;
            m_unsigned = static_cast<unsigned long long>(value);
        } else if constexpr (std::is_floating_point_v<D>) {
            kind = Kind::floating;
            m_floating = static_cast<double>(value);
        } else {
            static_assert(sizeof(D) == 0, "LocalizedString takes numbers, texts and pointers");
        }
    }

    Kind kind = Kind::none;
    long long integer() const { return kind == Kind::unsignedInteger ? static_cast<long long>(m_unsigned) : m_integer; }
    unsigned long long unsignedInteger() const
    {
        return kind == Kind::integer ? static_cast<unsigned long long>(m_integer) : m_unsigned;
    }
    double floating() const { return m_floating; }
    const char* text() const { return m_text; }
    const void* pointer() const { return kind == Kind::text ? static_cast<const void*>(m_text) : m_pointer; }

private:
    union {
        long long m_integer = 0;
        unsigned long long m_unsigned;
        double m_floating;
        const char* m_text;
        const void* m_pointer;
    };
};

// printf-style formatting of a text from data: "%%", and conversions
// d i c u o x X f F e E g G a A s p with flags, width and precision (at most
// four digits each), length modifiers and "n$" argument positions. A
// conversion whose argument is missing or of another kind, and anything that
// is not such a conversion (%n, a "*" width, a lone "%"), is written as it
// stands; such a mismatch is logged once per text.
std::string formatText(const std::string& text, const FormatArgument* arguments, std::size_t count);

// Forgets which texts formatText has reported, so each is reported again.
void clearFormatReports();

// Whether the two texts ask for the same arguments: the same argument
// positions with the same kinds of value.
bool sameConversions(const std::string& a, const std::string& b);

// The translation of `format` in the current language when it asks for the
// same arguments as `format`, else `format` itself (also without a current
// language), formatted with the arguments.
std::string localizedStringWith(const std::string& format, const FormatArgument* arguments, std::size_t count);

template <class... Args>
std::string LocalizedString(const std::string& format, const Args&... args)
{
    const FormatArgument arguments[sizeof...(Args) + 1] = {FormatArgument(args)..., FormatArgument()};
    return localizedStringWith(format, arguments, sizeof...(Args));
}

} // namespace VRN
