/*
 * Tests XmlUtils on top of TinyXML. loadDocument reads a file into a TiXmlDocument. parse reads a
 * byte buffer, and row reports each element's line number from it. dump logs a node tree. Rows and
 * error positions are checked against TinyXML's own count on the same bytes, using parseReference
 * and elementsOf. LogCapture collects the logged text for the checks, and files live in a
 * TempFolder made per test or per case.
 */
#include "utils/XmlUtils.h"

#include "platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

using VRN::XmlUtils;
using VarnelTest::LogCapture;
using VarnelTest::TempFolder;
using VarnelTest::writeFile;

namespace {

TEST(XmlUtils, LoadsAWellFormedFileAsUtf8)
{
    TempFolder folder;
    // folder / name builds the path of a file inside the temporary folder.
    const std::string path = folder / "level.objects.xml";
    writeFile(path, "<?xml version=\"1.0\"?>\n"
                    "<objects>\n"
                    "  <node name=\"caf&#xE9;\" type=\"Grüße\"/>\n"
                    "  <node name=\"second\"/>\n"
                    "</objects>\n");
    LogCapture log;
    TiXmlDocument document;
    ASSERT_TRUE(XmlUtils::loadDocument(&document, path.c_str()));
    // An empty log shows a successful load writes no message.
    EXPECT_EQ(log.text(), "");

    TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "objects");
    TiXmlElement* first = root->FirstChildElement("node");
    ASSERT_NE(first, nullptr);
    // A character reference becomes its UTF-8 bytes; UTF-8 text stays as is.
    EXPECT_STREQ(first->Attribute("name"), "caf\xC3\xA9");
    EXPECT_STREQ(first->Attribute("type"), "Grüße");
    ASSERT_NE(first->NextSiblingElement("node"), nullptr);
    EXPECT_STREQ(first->NextSiblingElement("node")->Attribute("name"), "second");
}

// Loading a second file into the same document leaves only the second tree: one root, "second",
// with no sibling kept from the first.
TEST(XmlUtils, LoadingReplacesWhatTheDocumentHeld)
{
    TempFolder folder;
    writeFile(folder / "a.xml", "<first/>");
    writeFile(folder / "b.xml", "<second/>");
    TiXmlDocument document;
    ASSERT_TRUE(XmlUtils::loadDocument(&document, (folder / "a.xml").c_str()));
    ASSERT_TRUE(XmlUtils::loadDocument(&document, (folder / "b.xml").c_str()));
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->Value(), "second");
    EXPECT_EQ(document.RootElement()->NextSibling(), nullptr);
}

// Every failure gives false and exactly one log line naming the file.
TEST(XmlUtils, FailuresAreReportedWithTheFileAndPosition)
{
    struct Case {
        const char* what;
        const char* content; // null: no such file
        bool keepsDocument;  // unreadable files leave the document alone
        const char* logged;  // beside the path
    };
    // A folder path fails to read like a missing file and keeps the document. An empty file or
    // broken XML is read but fails to parse, and that replaces the old tree.
    const Case cases[] = {
        {"missing file", nullptr, true, "cannot read"},
        {"folder", "", true, "cannot read"},
        {"empty file", "", false, "cannot parse"},
        {"broken off inside an element", "<objects>\n  <node name=\"a", false, "(row 2, column 9)"},
        {"unclosed root", "<objects>\n<node/>\n", false, "cannot parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::string path = folder / "data.xml";
        // The folder case passes the temporary folder's own path, so the read itself fails.
        if (std::string(c.what) == "folder")
            path = folder.path();
        else if (c.content)
            writeFile(path, c.content);

        TiXmlDocument document;
        // A "before" root shows whether a failed load cleared the document.
        document.LinkEndChild(new TiXmlElement("before"));
        LogCapture log;
        EXPECT_FALSE(XmlUtils::loadDocument(&document, path.c_str()));

        const std::string& text = log.text();
        EXPECT_NE(text.find("\"" + path + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        // The only newline must be the last character, which makes the report exactly one line.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
        if (!c.keepsDocument) {
            // Parse failures must include TinyXML's error description in the message.
            EXPECT_NE(text.find(document.ErrorDesc()), std::string::npos) << text;
        }
        const TiXmlElement* root = document.RootElement();
        if (c.keepsDocument) {
            ASSERT_NE(root, nullptr);
            EXPECT_STREQ(root->Value(), "before");
        } else if (root) {
            EXPECT_STRNE(root->Value(), "before");
        }
    }
}

// The elements of a tree in document order.
std::vector<const TiXmlElement*> elementsOf(const TiXmlNode* root)
{
    std::vector<const TiXmlElement*> elements;
    // Children are pushed last first, so the first child is popped next; this gives depth-first
    // document order.
    std::vector<const TiXmlNode*> stack{root};
    while (!stack.empty()) {
        const TiXmlNode* node = stack.back();
        stack.pop_back();
        if (const TiXmlElement* element = node->ToElement())
            elements.push_back(element);
        for (const TiXmlNode* child = node->LastChild(); child; child = child->PreviousSibling())
            stack.push_back(child);
    }
    return elements;
}

// TinyXML's own count on the same bytes (bad UTF-8 read as "?", as the
// engine reads it), parsed with its rows and columns on.
void parseReference(TiXmlDocument* reference, const std::string& text)
{
    std::string copy = text;
    XmlUtils::replaceInvalidUtf8(copy.data(), copy.size());
    copy.append(8, '\0');
    reference->Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
}

// Each element's row, as the engine reports it, is the row TinyXML counts.
TEST(XmlUtils, ElementRowsAreTheRowsTinyXmlCounts)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // Builds 40 nested elements, each opened after a line end that cycles through CR LF, LF and
    // CR. They close with a comment spanning a line after each, so row counts are tested across
    // mixed line ends at depth.
    const std::string deep = [] {
        std::string text;
        for (int i = 0; i < 40; ++i) {
            text += std::string(i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
            text += "<d" + std::to_string(i) + " a=\"1\">";
        }
        for (int i = 39; i >= 0; --i)
            text += "</d" + std::to_string(i) + ">\n<!-- \n -->";
        return text;
    }();
    // Cases cover each kind of line end and places where tags or line breaks sit inside text the
    // scan must skip: comments, CDATA, declarations, processing instructions, attribute values,
    // element text, a byte order mark and invalid UTF-8.
    const Case cases[] = {
        {"one line", "<a><b/><c x='1'/></a>"},
        {"LF", "<?xml version=\"1.0\"?>\n<a>\n  <b/>\n\n  <c>\n    <d/>\n  </c>\n</a>\n"},
        {"CR LF", "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b/>\r\n\r\n  <c>\r\n    <d/>\r\n  </c>\r\n</a>\r\n"},
        {"lone CR", "<a>\r<b/>\r\r<c>\r<d/></c>\r</a>"},
        {"LF CR counts once, CR CR twice", "<a>\n\r<b/>\r\r<c/>\n\n\r\n<d/>\r\n\r<e/>\n\r\r\n<f/></a>"},
        {"mixed", "<a>\n<b/>\r\n<c/>\r<d/>\n\r\n<e/>\r\r\n\n<f/></a>"},
        {"comments holding tags and lines",
         "<!-- <x>\n<y/> -->\n<a><!-- <b>\r\n</b> --><c/>\n<!---->\n<d/><!-- - -- \r--><e/></a>"},
        {"CDATA holding tags and lines", "<a>\n<![CDATA[<b>\n<c/>\r\n]]]]><d/>\n<![CDATA[]]><e/></a>"},
        {"declaration and doctype over lines",
         "<?xml version='1.0'\n encoding=\"UTF-8\"\r\n standalone='yes'?>\n"
         "<!DOCTYPE a\n[ <!ELEMENT a ANY>\n<b/>\n<a/>"},
        {"processing instructions", "<a>\n<?pi one <x\n two ?>\n<b/><?other\r\n?><c/></a>"},
        {"attributes over lines", "<a\n  x=\"1\"\n  y='2\n3'\r\n  z=\"<b>\n>\"\n><b\r\nq='>'/>\n<c\n/></a>"},
        {"elements after text", "<a>text\nmore<b/>\ntail\r\n<c>in\rside</c>x<d/>\n&lt;e&gt;\n<f/></a>"},
        {"tabs and UTF-8",
         "\xEF\xBB\xBF<a>\t\n\t<b n=\"Gr\xC3\xBC\xC3\x9F" "e\"/>\n\xE2\x82\xAC<c/>\n<\xC3\xA9l\xC3\xA9ment/>\n<d/></a>"},
        {"bad UTF-8 read as ?", "<a>\n\xFF\xFE<b/>\n\xC3<c x='\xE0\x80'/>\n<d/></a>"},
        {"text after the root", "<a>\n<b/></a>\ntext\n<c/>\n"},
        {"closing tag outside the root", "</x>\n<a>\n<b/>\n</a>\n</y>"},
        {"deep nesting", "<root>" + deep + "</root>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument reference;
        parseReference(&reference, c.text);
        // The reference must parse cleanly, or there are no reference rows to compare against.
        ASSERT_FALSE(reference.Error()) << reference.ErrorDesc();

        LogCapture log;
        TiXmlDocument document;
        ASSERT_TRUE(XmlUtils::parse(&document, c.text.data(), c.text.size(), "rows"));
        EXPECT_EQ(document.TabSize(), reference.TabSize()) << "the caller's tab size is kept";
        const auto elements = elementsOf(&document);
        const auto expected = elementsOf(&reference);
        ASSERT_EQ(elements.size(), expected.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(expected[i]->Value());
            EXPECT_STREQ(elements[i]->Value(), expected[i]->Value());
            // For the element at the same position in document order, row must give exactly what
            // TinyXML's Row() gives.
            EXPECT_EQ(XmlUtils::row(elements[i]), expected[i]->Row());
        }
        // Clones, as templates are made, keep their rows.
        if (!elements.empty()) {
            // Clone returns a new node that unique_ptr deletes; its row must still be the original
            // element's.
            const std::unique_ptr<TiXmlNode> clone(elements.back()->Clone());
            EXPECT_EQ(XmlUtils::row(clone.get()), expected.back()->Row());
        }
    }
}

// Nodes no file gave fall back to TinyXML's own row.
TEST(XmlUtils, RowsOfNodesFromElsewhereAreTinyXmlsOwn)
{
    // A null node gives 0, and an element built in code reports TinyXML's own Row().
    EXPECT_EQ(XmlUtils::row(nullptr), 0);
    TiXmlElement built("built");
    EXPECT_EQ(XmlUtils::row(&built), built.Row());

    TiXmlDocument parsed;
    // Parsed by TinyXML alone, <b> follows two line ends and sits on row 3, which row returns
    // unchanged.
    parsed.Parse("<a>\n\n<b/></a>", nullptr, TIXML_ENCODING_UTF8);
    ASSERT_NE(parsed.RootElement(), nullptr);
    EXPECT_EQ(XmlUtils::row(parsed.RootElement()->FirstChildElement()), 3);
}

// A parse error names the row and column TinyXML counts, whatever the line ends.
TEST(XmlUtils, ParseErrorsGiveTinyXmlsRowAndColumn)
{
    const std::string cases[] = {
        "<a>\n  <b x=\"1\"\n     y=>\n</a>",
        "<a>\r\n\r\n<b>\r\n</c>\r\n</a>",
        "<a>\r<!-- \r\r -->\r\t<b x='1' x='2'/></a>",
        "<a>\n\r<b/>\n<c/>\n",
        "<a>\n<b/>\n<c\r\n  x='\n' 2/></a>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        TiXmlDocument reference;
        parseReference(&reference, text);
        // Each case must fail past the first row, so a wrong count of line ends would show up as a
        // different position.
        ASSERT_TRUE(reference.Error());
        ASSERT_GT(reference.ErrorRow(), 1);

        LogCapture log;
        TiXmlDocument document;
        EXPECT_FALSE(XmlUtils::parse(&document, text.data(), text.size(), "broken"));
        // The document carries TinyXML's own error row and column, and the log quotes them as
        // "(row R, column C)".
        EXPECT_EQ(document.ErrorRow(), reference.ErrorRow());
        EXPECT_EQ(document.ErrorCol(), reference.ErrorCol());
        const std::string position = "(row " + std::to_string(reference.ErrorRow()) + ", column "
                                     + std::to_string(reference.ErrorCol()) + ")";
        EXPECT_TRUE(log.contains(position)) << log.text();
    }
}

// A null path or a null document makes loadDocument return false and log a message.
TEST(XmlUtils, NullArgumentsAreRefused)
{
    LogCapture log;
    TiXmlDocument document;
    EXPECT_FALSE(XmlUtils::loadDocument(&document, nullptr));
    EXPECT_FALSE(XmlUtils::loadDocument(nullptr, "/tmp"));
    EXPECT_NE(log.text(), "");
}

TEST(XmlUtils, DumpLogsOneMessagePerPiece)
{
    TiXmlElement node("node");
    node.SetAttribute("name", "a");
    node.SetAttribute("type", "b");
    node.LinkEndChild(new TiXmlText("hi"));

    LogCapture log;
    // Each piece is logged as a separate message: the element line, each attribute, the child
    // marker and the text.
    XmlUtils::dump(&node, 0);
    // logFormat ends every message with a newline, so "\n" gives an empty line.
    EXPECT_EQ(log.text(), "\n"
                          "Element \"node\"\n"
                          " name=\"a\"\n"
                          " type=\"b\"\n"
                          "\n\n"
                          "+ \n"
                          "Text: [hi]\n"
                          "\n\n");
}

TEST(XmlUtils, DumpOfADocumentNamesEveryKind)
{
    TiXmlDocument document;
    document.Parse("<?xml version=\"1.0\"?><!DOCTYPE objects><!-- note %s --><objects><n v=\"%d%s\">t</n></objects>",
                   nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();

    LogCapture log;
    XmlUtils::dump(&document, 0);
    // Data texts are arguments, never formats: "%s" comes out literally.
    EXPECT_EQ(log.text(), "\nDocument\n\n\n"
                          "+ \nDeclaration\n\n\n"
                          "+ \nUnknown\n\n\n"
                          "+ \nComment: \" note %s \"\n\n\n"
                          "+ \nElement \"objects\"\n\n\n"
                          "  + \nElement \"n\"\n v=\"%d%s\"\n\n\n"
                          "    + \nText: [t]\n\n\n");
}

TEST(XmlUtils, DumpIndentationStopsAtFortyCharacters)
{
    struct Case {
        unsigned indent;
        std::string expected;
    };
    // The indent is printed as spaces with "+ " as its last two characters: 4 gives "  + " and 1
    // gives a single space. Anything from 40 up is capped at 38 spaces and "+ ".
    const Case cases[] = {
        {1, " "},
        {4, "  + "},
        {40, std::string(38, ' ') + "+ "},
        {100, std::string(38, ' ') + "+ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indent);
        TiXmlComment comment("c");
        LogCapture log;
        XmlUtils::dump(&comment, c.indent);
        EXPECT_EQ(log.text(), c.expected + "\nComment: \"c\"\n\n\n");
    }

    LogCapture log;
    // Dumping a null node logs nothing.
    XmlUtils::dump(nullptr, 0);
    EXPECT_EQ(log.text(), "");
}

} // namespace
