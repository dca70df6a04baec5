/*
 * Reads a language's ".strings" text into its table and looks keys up in it. readStrings splits
 * the text into lines and keeps only those that start with a quote after blanks. On each kept
 * line, the part before the first '=' is the key and the part between that '=' and the last ';' is
 * the text. It drops the first and last character of each and stores the pair; a later line with
 * the same key replaces an earlier one. After reading, each pair is checked with sameConversions,
 * so a translation that asks for other arguments is logged once per file read rather than at each
 * use.
 */
#include "resources/Language.h"

#include "core/Initializer.h"
#include "platform/Logger.h"
#include "resources/LocalizedString.h"

#include <cstring>
#include <string_view>

namespace VRN {

namespace {

// Blanks and tabs only: a carriage return before the newline stays.
std::string_view trimBlanks(std::string_view text)
{
    // An all-blank line returns empty here, so npos never reaches the substr below.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

// A missing key returns the key itself, so an untranslated text still shows its base wording.
std::string Language::translate(const std::string& key) const
{
    auto it = translations.find(key);
    return it == translations.end() ? key : it->second;
}

void Language::readStrings(const char* data, std::size_t size, const char* source)
{
    // Cleared first, so a null buffer or a file with no valid lines leaves an empty table, not the
    // previous contents.
    translations.clear();
    if (!data)
        return;
    if (!source)
        source = "";
    const std::string_view text(data, size);
    std::size_t at = 0;
    // A byte-order mark would hide the first line's quote.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        at = 3;
    unsigned lineNumber = 0;
    // Example: a line "\"Hi\" = \"Salut\";\r" keeps its \r after trimming, but it lies after the
    // ';', so the rfind below still finds the end of the text.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimBlanks(text.substr(at, end - at));
        // Steps past the newline; on a last line without one, `at` becomes size()+1 and the loop
        // ends.
        at = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() != '"')
            continue;
        // The first '=' splits key from text, so a text may contain '='; the last ';' ends the
        // text, so a text may contain ';'.
        const std::size_t equals = line.find('=');
        const std::size_t semicolon = line.rfind(';');
        if (equals == std::string_view::npos || semicolon == std::string_view::npos)
            continue;
        // Example: "\"a;b\" = \"c\"" has its only ';' before the '=', so it is logged and skipped.
        if (semicolon < equals) {
            VRN_LOG(Warning, "Language: %s line %u has no \";\" after its \"=\"; the line is skipped", source,
                             lineNumber);
            continue;
        }
        const std::string_view key = trimBlanks(line.substr(0, equals));
        const std::string_view value = trimBlanks(line.substr(equals + 1, semicolon - equals - 1));
        // Both must at least hold their two quotes.
        if (key.size() < 2 || value.size() < 2) {
            VRN_LOG(Warning, "Language: %s line %u: the %s is not quoted; the line is skipped", source, lineNumber,
                             key.size() < 2 ? "key" : "text");
            continue;
        }
        // Example: the key view "\"Hi\"" becomes Hi and the value view "\"Salut\"" becomes Salut;
        // a repeated key keeps the last line's text.
        translations[std::string(key.substr(1, key.size() - 2))] = std::string(value.substr(1, value.size() - 2));
    }

    // LocalizedString formats with the key instead of such a translation.
    for (const auto& [key, translation] : translations)
        if (!sameConversions(key, translation))
            VRN_LOG(Warning, "Language: %s: the text of \"%s\" asks for other arguments than its key; the key is "
                             "shown instead",
                             source, key.c_str());
}

} // namespace VRN
