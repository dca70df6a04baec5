// Prints a libFuzzer dictionary of the level files' words: every registered
// component type as an element, and every property a level can set on a
// node or a component as an attribute. tools/run-fuzz.sh adds it to the XML
// dictionary for the scene target, so the fuzzer writes real wirings.
#include "FuzzSupport.h"

#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

int main()
{
    VRN::FuzzSupport::boot();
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
    for (const std::string& word : words) {
        std::string quoted;
        for (char c : word) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        std::printf("\"%s\"\n", quoted.c_str());
    }
    return 0;
}
