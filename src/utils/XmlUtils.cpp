#include "utils/XmlUtils.h"

#include "platform/system/File.h"
#include "platform/Logger.h"

#include <algorithm>
#include <memory>
#include <tinyxml.h>

namespace VRN {

bool XmlUtils::loadDocument(TiXmlDocument* document, const char* path)
{
    if (!document || !path) {
        VRN_LOG(Warning, "XmlUtils: no %s to load", document ? "path" : "document");
        return false;
    }
    std::unique_ptr<char[]> data;
    int size = 0;
    if (!File::load(path, data, size)) {
        VRN_LOG(Error, "XmlUtils: cannot read \"%s\"", path);
        return false;
    }
    // Parse() appends to what the document holds; a document is one file.
    document->Clear();
    document->Parse(data.get(), nullptr, TIXML_ENCODING_UTF8);
    data.reset();
    if (!document->Error())
        return true;
    // Row 0: TinyXML has no position (an empty document).
    if (document->ErrorRow() > 0)
        VRN_LOG(Warning, "XmlUtils: cannot parse \"%s\" (row %d, column %d): %s", path,
                         document->ErrorRow(), document->ErrorCol(), document->ErrorDesc());
    else
        VRN_LOG(Warning, "XmlUtils: cannot parse \"%s\": %s", path, document->ErrorDesc());
    return false;
}

void XmlUtils::dump(TiXmlNode* node, unsigned indent)
{
    if (!node)
        return;
    // The indentation is the tail of this text: "", "+ ", "  + ", ...
    static const char pad[] = "                                      + ";
    constexpr unsigned padLength = sizeof pad - 1;
    VRN_LOG(Warning, "%s", pad + padLength - std::min(indent, padLength));

    switch (node->Type()) {
    case TiXmlNode::TINYXML_DOCUMENT:
        VRN_LOG(Warning, "Document");
        break;
    case TiXmlNode::TINYXML_ELEMENT:
        VRN_LOG(Warning, "Element \"%s\"", node->Value());
        for (const TiXmlAttribute* a = node->ToElement()->FirstAttribute(); a; a = a->Next())
            VRN_LOG(Warning, " %s=\"%s\"", a->Name(), a->Value());
        break;
    case TiXmlNode::TINYXML_COMMENT:
        VRN_LOG(Warning, "Comment: \"%s\"", node->Value());
        break;
    case TiXmlNode::TINYXML_UNKNOWN:
        VRN_LOG(Warning, "Unknown");
        break;
    case TiXmlNode::TINYXML_TEXT:
        VRN_LOG(Warning, "Text: [%s]", node->Value());
        break;
    case TiXmlNode::TINYXML_DECLARATION:
        VRN_LOG(Warning, "Declaration");
        break;
    default:
        break;
    }
    VRN_LOG(Warning, "\n");

    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        dump(child, indent + 2);
}

} // namespace VRN
