// The XML utility: any bytes, as a data file. Beyond not crashing, the
// nesting and item counts the utility measures before parsing must never be
// below what TinyXML builds, or the depth limit would not hold; and the rows
// it gives elements, or an error, are those TinyXML counts itself.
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

void elementsOf(const TiXmlNode* node, std::vector<const TiXmlElement*>* elements)
{
    // Preorder without recursion: files nest up to the depth limit.
    while (node) {
        if (const TiXmlElement* element = node->ToElement())
            elements->push_back(element);
        if (const TiXmlNode* child = node->FirstChild()) {
            node = child;
            continue;
        }
        while (node && !node->NextSibling())
            node = node->Parent();
        node = node ? node->NextSibling() : nullptr;
    }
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

        copy.resize(copy.size() + 8, '\0');
        TiXmlDocument reference;
        reference.Parse(copy.data(), nullptr, TIXML_ENCODING_UTF8);
        if (reference.Error() != document.Error() || reference.ErrorRow() != document.ErrorRow()
            || reference.ErrorCol() != document.ErrorCol())
            __builtin_trap();
        std::vector<const TiXmlElement*> ours;
        std::vector<const TiXmlElement*> theirs;
        elementsOf(document.FirstChild(), &ours);
        elementsOf(reference.FirstChild(), &theirs);
        if (ours.size() != theirs.size())
            __builtin_trap();
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (VRN::XmlUtils::row(ours[i]) != theirs[i]->Row())
                __builtin_trap();
        }
    }
    return 0;
}
