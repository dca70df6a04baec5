#pragma once
// Reading the engine's XML data files (TinyXML 2.6) and printing trees to
// the log.
#include <cstddef>
#include <cstdint>
#include <vector>

class TiXmlDocument;
class TiXmlNode;

namespace VRN {

class XmlUtils {
public:
    // Reads the whole file and parses it from memory as UTF-8 into the
    // document, replacing what it held, from a copy with zero bytes past
    // its end. False, with a log line naming the
    // file, when it cannot be read (document untouched) or does not parse
    // (document holds what was built before the error; an empty file is an
    // error too).
    // Files beyond DataLimits (size, nesting depth, elements and attributes)
    // are refused with a log line; a file that is not valid UTF-8 is logged
    // and read with "?" for its bad bytes.
    static bool loadDocument(TiXmlDocument* document, const char* path);
    // The same for text in memory (size bytes, up to any zero byte); source
    // names it in the log.
    static bool parse(TiXmlDocument* document, const char* text, std::size_t size, const char* source);
    // The row of an element's start tag in its text (1 for the first line;
    // a CR LF, LF CR, lone CR or lone LF ends a line). Elements read by
    // loadDocument and parse carry it, and so do their clones; for any other
    // node it is TinyXML's Row().
    static int row(const TiXmlNode* node);

    // Deepest element nesting and the count of elements and attributes, as
    // TinyXML would build them from this valid UTF-8 text.
    struct Shape {
        unsigned depth = 0;
        unsigned items = 0;
    };
    // With starts, the byte offset of every element's "<" is appended, in
    // document order.
    static Shape measure(const char* text, std::size_t size, std::vector<std::uint32_t>* starts = nullptr);
    // True when the bytes are well-formed UTF-8; otherwise the offset of the
    // first bad sequence.
    static bool validUtf8(const char* text, std::size_t size, std::size_t* badOffset);
    // Turns every byte of a malformed sequence into "?".
    static void replaceInvalidUtf8(char* text, std::size_t size);
    // Logs the node and its subtree, one message per piece; null logs nothing.
    static void dump(TiXmlNode* node, unsigned indent);
};

} // namespace VRN
