#include "utils/XmlUtils.h"

#include "platform/system/File.h"
#include "platform/Logger.h"
#include "utils/DataLimits.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <tinyxml.h>

namespace VRN {

namespace {

// TinyXML 2.6 steps over a multi-byte sequence by its lead byte's length
// without looking for the end: a document cut inside one would be read
// past its end. Zero bytes beyond any such step stop it.
constexpr std::size_t padding = 8;

bool startsWith(const char* at, const char* end, const char* text, bool anyCase = false)
{
    const std::size_t length = std::strlen(text);
    if (static_cast<std::size_t>(end - at) < length)
        return false;
    if (!anyCase)
        return std::memcmp(at, text, length) == 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(at[i])) != text[i])
            return false;
    }
    return true;
}

// Skips to just past the text; the end when it never comes.
const char* skipPast(const char* at, const char* end, const char* text)
{
    const std::size_t length = std::strlen(text);
    for (; at < end; ++at) {
        if (static_cast<std::size_t>(end - at) < length)
            return end;
        if (std::memcmp(at, text, length) == 0)
            return at + length;
    }
    return end;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// TinyXML's white space in UTF-8 also takes a byte-order mark and the two
// non-characters U+FFFE and U+FFFF.
const char* skipSpace(const char* at, const char* end)
{
    while (at < end) {
        if (startsWith(at, end, "\xEF\xBB\xBF") || startsWith(at, end, "\xEF\xBF\xBE")
            || startsWith(at, end, "\xEF\xBF\xBF"))
            at += 3;
        else if (isSpace(*at))
            ++at;
        else
            break;
    }
    return at;
}

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalpha(u) || c == '_';
}

bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 127 || std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == ':';
}

// The bytes the element loop of measure acts on.
bool tagByte(char c)
{
    switch (c) {
    case '"':
    case '\'':
    case '>':
    case '/':
    case '=':
        return true;
    default:
        return false;
    }
}

} // namespace

XmlUtils::Shape XmlUtils::measure(const char* text, std::size_t size, std::vector<std::uint32_t>* starts)
{
    // Follows how TinyXML tells nodes apart, so that its recursion is never
    // deeper than the depth found here. Comments, CDATA and other "<!" or
    // "<?" nodes nest nothing; inside a tag quoted values are skipped whole;
    // a declaration is read as TinyXML reads it, its quoted values included.
    // Where TinyXML would stop with an error, the count stops. The text must
    // be valid UTF-8 (TinyXML steps over multi-byte sequences).
    Shape shape;
    const char* at = text;
    const char* end = text + size;
    unsigned depth = 0;
    while (at < end) {
        if (*at != '<') {
            const void* next = std::memchr(at, '<', static_cast<std::size_t>(end - at));
            at = next ? static_cast<const char*>(next) : end;
            continue;
        }
        // The byte after "<" tells which of the tests below can match.
        const char second = at + 1 < end ? at[1] : '\0';
        if (second == '?' && startsWith(at, end, "<?xml", true)) {
            at += 5;
            while (at < end) {
                if (*at == '>') {
                    ++at;
                    break;
                }
                at = skipSpace(at, end);
                if (at < end
                    && (startsWith(at, end, "version", true) || startsWith(at, end, "encoding", true)
                        || startsWith(at, end, "standalone", true))) {
                    while (at < end && isNameChar(*at))
                        ++at;
                    at = skipSpace(at, end);
                    if (at >= end || *at != '=')
                        return shape;
                    at = skipSpace(at + 1, end);
                    if (at >= end)
                        return shape;
                    if (*at == '"' || *at == '\'') {
                        const char quote = *at++;
                        while (at < end && *at != quote)
                            ++at;
                        if (at >= end)
                            return shape;
                        ++at;
                    } else {
                        for (; at < end && !isSpace(*at) && *at != '/' && *at != '>'; ++at) {
                            if (*at == '"' || *at == '\'')
                                return shape;
                        }
                    }
                } else {
                    while (at < end && *at != '>' && !isSpace(*at))
                        ++at;
                }
            }
        } else if (second == '!' && startsWith(at, end, "<!--")) {
            at = skipPast(at + 4, end, "-->");
        } else if (second == '!' && startsWith(at, end, "<![CDATA[")) {
            at = skipPast(at + 9, end, "]]>");
        } else if (second == '/') {
            if (depth > 0)
                --depth;
            at = skipPast(at + 2, end, ">");
        } else if (at + 1 < end && isNameStart(second)) {
            // An element: its name and attributes up to ">" or "/>".
            if (starts)
                starts->push_back(static_cast<std::uint32_t>(at - text));
            ++shape.items;
            ++depth;
            shape.depth = std::max(shape.depth, depth);
            ++at;
            while (at < end) {
                // Bytes that mean nothing here are stepped over in one go.
                while (at < end && !tagByte(*at))
                    ++at;
                if (at >= end)
                    break;
                if (*at == '"' || *at == '\'') {
                    const char quote = *at++;
                    const void* close = std::memchr(at, quote, static_cast<std::size_t>(end - at));
                    at = close ? static_cast<const char*>(close) + 1 : end;
                } else if (*at == '>') {
                    ++at;
                    break;
                } else if (*at == '/' && at + 1 < end && at[1] == '>') {
                    --depth;
                    at += 2;
                    break;
                } else {
                    if (*at == '=')
                        ++shape.items;
                    ++at;
                }
            }
        } else {
            at = skipPast(at + 1, end, ">");
        }
    }
    return shape;
}

namespace {

// Length of the well-formed UTF-8 sequence at i, or 0.
std::size_t sequenceLength(const unsigned char* bytes, std::size_t size, std::size_t i)
{
    const unsigned char lead = bytes[i];
    std::size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (size - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
        || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

void XmlUtils::replaceInvalidUtf8(char* text, std::size_t size)
{
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    for (std::size_t i = 0; i < size;) {
        const std::size_t length = sequenceLength(bytes, size, i);
        if (length == 0)
            bytes[i++] = '?';
        else
            i += length;
    }
}

bool XmlUtils::validUtf8(const char* text, std::size_t size, std::size_t* badOffset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        // Most data is ASCII: eight bytes at a time while no high bit is set.
        while (size - i >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const std::size_t length = sequenceLength(bytes, size, i);
        if (length == 0)
            break;
        i += length;
    }
    if (badOffset)
        *badOffset = i;
    return i >= size;
}

namespace {

// Rows at increasing offsets of a text, counted as TinyXML counts them: a
// CR or LF ends a line, and the other one right after it belongs to it.
class RowCounter {
public:
    RowCounter(const char* text, std::size_t size)
        : m_text(text)
        , m_crs(std::memchr(text, '\r', size) != nullptr)
    {
    }

    // The offset is never inside a line end (it is a "<").
    int rowAt(std::size_t offset)
    {
        if (!m_crs) {
            // LF only, by far the usual case: a count the compiler vectorises.
            int lines = 0;
            for (std::size_t i = m_at; i < offset; ++i)
                lines += m_text[i] == '\n';
            m_row += lines;
            m_at = offset;
            return m_row;
        }
        while (m_at < offset) {
            const char c = m_text[m_at++];
            if (c == '\n' || c == '\r') {
                ++m_row;
                if (m_text[m_at] == (c == '\n' ? '\r' : '\n'))
                    ++m_at;
            }
        }
        return m_row;
    }

private:
    const char* m_text;
    bool m_crs;
    std::size_t m_at = 0;
    int m_row = 1;
};

// Gives each element of the document, in document order, the row of the
// start tag the scan found for it. False when they do not pair up: another
// count of elements, or a start tag that does not carry the element's name.
bool attachRows(TiXmlDocument* document, const char* text, std::size_t size, const std::vector<std::uint32_t>& starts)
{
    RowCounter rows(text, size);
    std::size_t next = 0;
    TiXmlNode* node = document->FirstChild();
    while (node) {
        if (node->Type() == TiXmlNode::TINYXML_ELEMENT) {
            if (next == starts.size())
                return false;
            const std::uint32_t offset = starts[next++];
            const char* name = node->Value();
            const std::size_t length = std::strlen(name);
            // The padding keeps the byte after a name at the very end readable.
            if (offset + 1 + length > size || std::memcmp(text + offset + 1, name, length) != 0
                || isNameChar(text[offset + 1 + length]))
                return false;
            node->SetUserData(reinterpret_cast<void*>(static_cast<std::intptr_t>(rows.rowAt(offset))));
        }
        if (TiXmlNode* child = node->FirstChild()) {
            node = child;
            continue;
        }
        while (node != document && !node->NextSibling())
            node = node->Parent();
        node = node == document ? nullptr : node->NextSibling();
    }
    return next == starts.size();
}

} // namespace

int XmlUtils::row(const TiXmlNode* node)
{
    if (!node)
        return 0;
    const auto recorded = reinterpret_cast<std::intptr_t>(node->GetUserData());
    return recorded > 0 ? static_cast<int>(recorded) : node->Row();
}

bool XmlUtils::loadDocument(TiXmlDocument* document, const char* path)
{
    if (!document || !path) {
        VRN_LOG(Warning, "XmlUtils: no %s to load", document ? "path" : "document");
        return false;
    }
    if (!DataLimits::fileWithin(path, DataLimits::xmlFileBytes, "XML"))
        return false;
    std::unique_ptr<char[]> data;
    int size = 0;
    if (!File::load(path, data, size)) {
        VRN_LOG(Error, "XmlUtils: cannot read \"%s\"", path);
        return false;
    }
    return parse(document, data.get(), static_cast<std::size_t>(size), path);
}

bool XmlUtils::parse(TiXmlDocument* document, const char* text, std::size_t size, const char* source)
{
    if (!source)
        source = "(memory)";
    if (!document) {
        VRN_LOG(Warning, "XmlUtils: no document to load \"%s\" into", source);
        return false;
    }
    // Parse() appends to what the document holds; a document is one file.
    document->Clear();
    if (size > static_cast<std::size_t>(DataLimits::xmlFileBytes)) {
        VRN_LOG(Warning, "XmlUtils: \"%s\" is %zu bytes, beyond the limit of %lld; not loaded", source, size,
                         DataLimits::xmlFileBytes);
        return false;
    }
    // TinyXML reads up to the first zero byte; so does everything here.
    const std::size_t length = text ? strnlen(text, size) : 0;
    std::vector<char> padded;
    padded.reserve(length + padding);
    if (length > 0)
        padded.assign(text, text + length);
    padded.resize(length + padding, '\0');
    // Bad sequences become "?": TinyXML would step over the bytes after them.
    std::size_t badOffset = 0;
    if (!validUtf8(padded.data(), length, &badOffset)) {
        VRN_LOG(Warning, "XmlUtils: \"%s\" is not valid UTF-8 (byte %zu); its bad bytes are read as \"?\"", source,
                         badOffset);
        replaceInvalidUtf8(padded.data(), length);
    }
    std::vector<std::uint32_t> starts;
    const Shape shape = measure(padded.data(), length, &starts);
    if (shape.depth > DataLimits::xmlDepth) {
        VRN_LOG(Warning, "XmlUtils: \"%s\" nests elements %u deep, beyond the limit of %u; not loaded", source,
                         shape.depth, DataLimits::xmlDepth);
        return false;
    }
    if (shape.items > DataLimits::xmlItems) {
        VRN_LOG(Warning, "XmlUtils: \"%s\" holds %u elements and attributes, beyond the limit of %u; not loaded",
                         source, shape.items, DataLimits::xmlItems);
        return false;
    }
    // TinyXML's count of rows and columns walks every byte once more per
    // node, a fifth of its parse; the rows come from the scan above instead.
    const int tabSize = document->TabSize();
    document->SetTabSize(0);
    document->Parse(padded.data(), nullptr, TIXML_ENCODING_UTF8);
    document->SetTabSize(tabSize);
    if (!document->Error() && attachRows(document, padded.data(), length, starts))
        return true;
    // Either the error's row and column are wanted, or the scan and TinyXML
    // do not agree on where the elements start (TinyXML stops at text after
    // the root, for one): TinyXML counts for itself, never a wrong row.
    document->Clear();
    document->Parse(padded.data(), nullptr, TIXML_ENCODING_UTF8);
    if (!document->Error())
        return true;
    // Row 0: TinyXML has no position (an empty document).
    if (document->ErrorRow() > 0)
        VRN_LOG(Warning, "XmlUtils: cannot parse \"%s\" (row %d, column %d): %s", source,
                         document->ErrorRow(), document->ErrorCol(), document->ErrorDesc());
    else
        VRN_LOG(Warning, "XmlUtils: cannot parse \"%s\": %s", source, document->ErrorDesc());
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
