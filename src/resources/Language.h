#pragma once
// A language: the table from a text's base wording (its key) to its
// translation, read from "languages/<name>.strings" of the project.
#include "core/Resource.h"

#include <cstddef>
#include <map>
#include <string>

namespace VRN {

class Language : public Resource {
public:
    struct Def {
        const char* scope = nullptr;
    };

    Language() = default;
    ~Language() override = default;

    // Nothing of the record is used.
    void fromDef(const Def*) {}

    // The translation of the key, or the key itself.
    std::string translate(const std::string& key) const;

    // Empties the table and fills it from the text of a ".strings" file:
    // lines "key" = "text"; (see the definition for the exact rules).
    // `source` names the file in log lines.
    void readStrings(const char* data, std::size_t size, const char* source);

    std::map<std::string, std::string> translations;
};

} // namespace VRN
