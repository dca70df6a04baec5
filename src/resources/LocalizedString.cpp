/*
 * Implements the checked printf-style formatting behind LocalizedString. parseConversions walks a
 * text and turns each '%' it accepts into a Conversion record, numbering plain conversions in
 * order and "n$" ones by their position. formatText copies the text between conversions and writes
 * each one whose argument exists and fits through appendConversion; it copies any other as
 * written. appendConversion never passes the data's format through: it rebuilds one from the
 * parsed flags, width and precision, with a length modifier that matches the value it passes.
 * sameConversions compares the sets of (argument, kind) pairs two texts use, which decides whether
 * a translation is used.
 */
#include "resources/LocalizedString.h"

#include "core/Singleton.h"
#include "platform/Logger.h"
#include "resources/LanguageManager.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace VRN {

namespace {

// What a conversion consumes.
enum class Needs : uint8_t { integer, character, floating, text, pointer };

// One parsed conversion; begin and length cover the text it replaces.
struct Conversion {
    std::size_t begin = 0;  // position of the '%'
    std::size_t length = 0; // through the conversion letter
    bool literalPercent = false;
    std::size_t argument = 0; // 0-based
    Needs needs = Needs::integer;
    std::string flags;
    std::string width;
    std::string precision; // with its '.', or empty
    std::string modifier;
    char letter = 0;
};

// Four digits keep stoul from overflowing and keep widths and precisions below 10000.
constexpr std::size_t maxDigits = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t readDigits(const std::string& text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end;
}

// Parses the conversion whose '%' is at `at`. False when it is none of the
// accepted forms: the caller then keeps the '%' as text.
bool parseConversion(const std::string& text, std::size_t at, std::size_t& nextSequential, Conversion& out)
{
    // A '%' at the very end of the text is no conversion.
    std::size_t i = at + 1;
    if (i >= text.size())
        return false;
    out.begin = at;
    if (text[i] == '%') {
        out.literalPercent = true;
        out.length = 2;
        return true;
    }
    // "n$": an explicit argument position, counted from 1.
    bool positional = false;
    std::size_t position = 0;
    // Example: in "%2$s" the digit 2 is followed by '$', so it becomes argument index 1 and i
    // moves to 's'; "%12d" has no '$', and its digits are read as width below.
    if (std::size_t end = readDigits(text, i); end > i && end < text.size() && text[end] == '$') {
        if (end - i > maxDigits)
            return false;
        position = std::stoul(text.substr(i, end - i));
        // Positions count from 1, so "%0$d" is refused.
        if (position == 0)
            return false;
        positional = true;
        i = end + 1;
    }
    std::size_t flagsEnd = i;
    // strchr also matches the string's terminating zero, so the extra test keeps a '\0' byte
    // inside the text from counting as a flag.
    while (flagsEnd < text.size() && std::strchr("-+ #0'", text[flagsEnd]) && text[flagsEnd] != '\0')
        ++flagsEnd;
    out.flags = text.substr(i, flagsEnd - i);
    i = flagsEnd;
    std::size_t end = readDigits(text, i);
    if (end - i > maxDigits)
        return false;
    out.width = text.substr(i, end - i);
    i = end;
    if (i < text.size() && text[i] == '.') {
        end = readDigits(text, i + 1);
        if (end - (i + 1) > maxDigits)
            return false;
        // The precision keeps its '.', so "%.f" stores ".", which printf reads as precision zero.
        out.precision = text.substr(i, end - i);
        i = end;
    }
    // "*" widths would consume arguments that data chooses: not accepted.
    static const char* const modifiers[] = {"hh", "h", "ll", "l", "j", "z", "t", "L", "q"};
    // Two-letter forms come before their one-letter prefixes, so "hh" is not read as "h" with the
    // letter 'h'.
    for (const char* modifier : modifiers) {
        const std::size_t n = std::strlen(modifier);
        if (text.compare(i, n, modifier) == 0) {
            out.modifier = modifier;
            i += n;
            break;
        }
    }
    if (i >= text.size())
        return false;
    out.letter = text[i];
    switch (out.letter) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': out.needs = Needs::integer; break;
    case 'c': out.needs = Needs::character; break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': out.needs = Needs::floating; break;
    case 's': out.needs = Needs::text; break;
    case 'p': out.needs = Needs::pointer; break;
    default: return false; // %n and unknown letters
    }
    out.length = i + 1 - at;
    // A positional conversion does not advance nextSequential, so "%2$s %d" uses arguments 1 and
    // 0.
    out.argument = positional ? position - 1 : nextSequential++;
    return true;
}

// The conversions in text order; `rejected` (may be null) tells whether a
// '%' began something that is not an accepted conversion.
std::vector<Conversion> parseConversions(const std::string& text, bool* rejected = nullptr)
{
    std::vector<Conversion> conversions;
    std::size_t nextSequential = 0;
    for (std::size_t at = text.find('%'); at != std::string::npos;) {
        Conversion conversion;
        if (parseConversion(text, at, nextSequential, conversion)) {
            conversions.push_back(conversion);
            // The search resumes after the whole conversion, so the second '%' of "%%" is not
            // parsed again.
            at = text.find('%', at + conversion.length);
        } else {
            if (rejected)
                *rejected = true;
            // A refused '%' is skipped alone and the search goes on, so "%y%d" still yields its
            // %d.
            at = text.find('%', at + 1);
        }
    }
    return conversions;
}

bool fits(Needs needs, FormatArgument::Kind kind)
{
    using K = FormatArgument::Kind;
    switch (needs) {
    case Needs::integer:
    // A character takes either integer kind; appendConversion narrows it to a byte.
    case Needs::character: return kind == K::integer || kind == K::unsignedInteger;
    case Needs::floating: return kind == K::floating;
    case Needs::text: return kind == K::text;
    // A text can feed %p, which then prints the address of its characters.
    case Needs::pointer: return kind == K::pointer || kind == K::text;
    }
    return false;
}

template <class... Value>
void appendFormatted(std::string& out, const std::string& format, Value... value)
{
    // n is the full length snprintf wanted, so a result of 128 bytes or more is formatted again
    // into a string of n+1 bytes.
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), value...);
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    std::string large(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(large.data(), large.size(), format.c_str(), value...);
    // The extra byte held snprintf's terminating zero and is cut off.
    large.resize(static_cast<std::size_t>(n));
    out += large;
}

// Writes one checked conversion. The format handed to snprintf is rebuilt
// from the parsed pieces, with the length that matches the value passed.
void appendConversion(std::string& out, const Conversion& c, const FormatArgument& argument)
{
    // Only the flags and precision the C library defines for the letter, so
    // no combination from data is left to undefined behaviour.
    std::string flags;
    for (char flag : c.flags) {
        // Example: "%#08.3s" has flags "#0", and a text keeps only '-', so it is written with
        // "%8.3s".
        const bool keep = c.needs == Needs::text || c.needs == Needs::character || c.needs == Needs::pointer
                              ? flag == '-'
                              : !(flag == '#' && (c.letter == 'd' || c.letter == 'i' || c.letter == 'u'));
        if (keep)
            flags += flag;
    }
    // %c and %p get no precision, since the C library does not define one for them.
    const bool takesPrecision = c.needs != Needs::character && c.needs != Needs::pointer;
    const std::string head = "%" + flags + c.width + (takesPrecision ? c.precision : std::string());
    const std::string letter(1, c.letter);
    switch (c.needs) {
    // Example: "%-5lu" with an unsigned argument becomes "%-5llu"; "%hhd" with 300 is narrowed to
    // the signed char 44 before "%lld" prints it.
    case Needs::integer: {
        const bool isSigned = c.letter == 'd' || c.letter == 'i';
        if (isSigned) {
            long long value = argument.integer();
            if (c.modifier == "hh")
                value = static_cast<signed char>(value);
            else if (c.modifier == "h")
                value = static_cast<short>(value);
            appendFormatted(out, head + "ll" + letter, value);
        } else {
            unsigned long long value = argument.unsignedInteger();
            if (c.modifier == "hh")
                value = static_cast<unsigned char>(value);
            else if (c.modifier == "h")
                value = static_cast<unsigned short>(value);
            appendFormatted(out, head + "ll" + letter, value);
        }
        break;
    }
    case Needs::character:
        // A wide character ("%lc") is shown as the byte it truncates to.
        appendFormatted(out, head + "c", static_cast<int>(static_cast<unsigned char>(argument.integer())));
        break;
    case Needs::floating: appendFormatted(out, head + letter, argument.floating()); break;
    case Needs::text: appendFormatted(out, head + "s", argument.text()); break;
    case Needs::pointer: appendFormatted(out, head + "p", argument.pointer()); break;
    }
}

// A set ignores order and repeats, so "%1$s %1$s" and "%s" have the same signature.
struct Signature {
    std::set<std::pair<std::size_t, int>> uses;
    bool operator==(const Signature&) const = default;
};

// A character is passed as an integer.
int kindClass(Needs needs)
{
    // Thus "%c" and "%d" count as the same kind when two texts are compared.
    return static_cast<int>(needs == Needs::character ? Needs::integer : needs);
}

Signature signatureOf(const std::string& text)
{
    Signature signature;
    for (const Conversion& c : parseConversions(text))
        if (!c.literalPercent)
            signature.uses.emplace(c.argument, kindClass(c.needs));
    return signature;
}

std::set<std::string>& reportedTexts()
{
    // Allocated and never freed, so the set is never destroyed and stays usable by code that runs
    // during static destruction.
    static std::set<std::string>& reported = *new std::set<std::string>;
    return reported;
}

// Each text whose conversions do not fit its arguments is reported once.
void reportMismatch(const std::string& text)
{
    // insert tells whether the text is new, so each text is logged only once until
    // clearFormatReports.
    if (reportedTexts().insert(text).second)
        VRN_LOG(Warning, "LocalizedString: \"%s\" does not fit its arguments; those conversions are shown as written",
                         text.c_str());
}

} // namespace

std::string formatText(const std::string& text, const FormatArgument* arguments, std::size_t count)
{
    std::string out;
    out.reserve(text.size());
    bool mismatch = false;
    std::size_t at = 0;
    // The parse also sets mismatch for a refused '%'; that '%' lies between accepted conversions
    // and is copied with the plain text.
    for (const Conversion& c : parseConversions(text, &mismatch)) {
        out.append(text, at, c.begin - at);
        at = c.begin + c.length;
        if (c.literalPercent) {
            out += '%';
        } else if (c.argument < count && arguments && fits(c.needs, arguments[c.argument].kind)) {
            appendConversion(out, c, arguments[c.argument]);
        } else {
            mismatch = true;
            // Example: "%d" given a text argument is written out as "%d".
            out.append(text, c.begin, c.length);
        }
    }
    // Copies the text after the last conversion, or the whole text when there is none.
    out.append(text, at, std::string::npos);
    if (mismatch)
        reportMismatch(text);
    return out;
}

void clearFormatReports() { reportedTexts().clear(); }

bool sameConversions(const std::string& a, const std::string& b) { return signatureOf(a) == signatureOf(b); }

std::string localizedStringWith(const std::string& format, const FormatArgument* arguments, std::size_t count)
{
    // Without a current language, the format serves as its own text.
    const Language* language = Singleton<LanguageManager>::instance()->currentLanguage;
    if (language) {
        // Looked up by the untranslated format, the same key readStrings stored.
        auto it = language->translations.find(format);
        // A translation that asks for other arguments was reported when its
        // file was read; the key stands in for it.
        if (it != language->translations.end() && sameConversions(format, it->second))
            return formatText(it->second, arguments, count);
    }
    return formatText(format, arguments, count);
}

} // namespace VRN
