// The XML utility: any bytes, as a data file. Beyond not crashing, the
// nesting and item counts the utility measures before parsing must never be
// below what TinyXML builds, or the depth limit would not hold.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "utils/DataLimits.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

std::pair<unsigned, unsigned> built(const TiXmlNode* root)
{
    unsigned deepest = 0;
    unsigned items = 0;
    std::vector<std::pair<const TiXmlNode*, unsigned>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (const TiXmlElement* element = node->ToElement()) {
            ++depth;
            ++items;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                ++items;
        }
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            stack.emplace_back(child, depth);
    }
    return {deepest, items};
}

} // namespace

int VRN::FuzzEntries::fuzzXml(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<char> copy(text, text + strnlen(text, size));
    VRN::XmlUtils::replaceInvalidUtf8(copy.data(), copy.size());
    const VRN::XmlUtils::Shape shape = VRN::XmlUtils::measure(copy.data(), copy.size());

    TiXmlDocument document;
    VRN::XmlUtils::parse(&document, text, size, "fuzz");
    if (shape.depth <= VRN::DataLimits::xmlDepth && shape.items <= VRN::DataLimits::xmlItems) {
        const auto [depth, items] = built(&document);
        if (depth > shape.depth || items > shape.items)
            __builtin_trap();
    }
    return 0;
}
