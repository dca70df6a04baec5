#pragma once
// Reading the engine's XML data files (TinyXML 2.6) and printing trees to
// the log.
class TiXmlDocument;
class TiXmlNode;

namespace VRN {

class XmlUtils {
public:
    // Reads the whole file and parses it from memory as UTF-8 into the
    // document, replacing what it held. False, with a log line naming the
    // file, when it cannot be read (document untouched) or does not parse
    // (document holds what was built before the error; an empty file is an
    // error too).
    static bool loadDocument(TiXmlDocument* document, const char* path);
    // Logs the node and its subtree, one message per piece; null logs nothing.
    static void dump(TiXmlNode* node, unsigned indent);
};

} // namespace VRN
