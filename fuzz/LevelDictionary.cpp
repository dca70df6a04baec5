// Prints a libFuzzer dictionary of the level files' words: every registered
// component type as an element, every property a level can set on a node or
// a component as an attribute, and every enumeration's labels as values; the
// game's as well as the engine's, registered as the game registers them.
// tools/run-fuzz.sh adds it to the XML dictionary for the scene target, so
// the fuzzer writes real wirings.
//   fuzz_level_dictionary <output file>
// (The engine's start-up prints to the standard output: the words go to the
// file.)
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "utils/Enum.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    VRN::FuzzSupport::boot(&VRN::FuzzEntries::game());
    VRN::ComponentManager* components = VRN::Singleton<VRN::ComponentManager>::instance();
    std::set<std::string> words;
    std::vector<VRN::PropertyBase*> properties;
    VRN::Singleton<VRN::PropertyManager>::instance()->getClassProperties(&properties, "Node::Def");
    for (uint32_t type = 0; type < components->typeCount(); ++type) {
        const char* name = components->getNameSafe(type);
        if (!name || !*name)
            continue;
        words.insert(std::string("<") + name);
        words.insert(std::string("</") + name + ">");
        components->getComponentDefProperties(properties, name);
    }
    for (const VRN::PropertyBase* property : properties) {
        if (property && property->name() && *property->name())
            words.insert(std::string(" ") + property->name() + "=\"");
    }
    for (const auto& [type, enumeration] : VRN::Enum::collection()) {
        for (const VRN::EnumVal& pair : enumeration->values())
            if (pair.label && *pair.label)
                words.insert(std::string("\"") + pair.label + "\"");
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    for (const std::string& word : words) {
        std::string quoted;
        for (char c : word) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        std::fprintf(out, "\"%s\"\n", quoted.c_str());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
