#include "utils/XmlUtils.h"

#include "platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tinyxml.h>

using VRN::XmlUtils;
using VarnelTest::LogCapture;
using VarnelTest::TempFolder;
using VarnelTest::writeFile;

namespace {

TEST(XmlUtils, LoadsAWellFormedFileAsUtf8)
{
    TempFolder folder;
    const std::string path = folder / "level.objects.xml";
    writeFile(path, "<?xml version=\"1.0\"?>\n"
                    "<objects>\n"
                    "  <node name=\"caf&#xE9;\" type=\"Grüße\"/>\n"
                    "  <node name=\"second\"/>\n"
                    "</objects>\n");
    LogCapture log;
    TiXmlDocument document;
    ASSERT_TRUE(XmlUtils::loadDocument(&document, path.c_str()));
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
        if (std::string(c.what) == "folder")
            path = folder.path();
        else if (c.content)
            writeFile(path, c.content);

        TiXmlDocument document;
        document.LinkEndChild(new TiXmlElement("before"));
        LogCapture log;
        EXPECT_FALSE(XmlUtils::loadDocument(&document, path.c_str()));

        const std::string& text = log.text();
        EXPECT_NE(text.find("\"" + path + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
        if (!c.keepsDocument) {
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
    XmlUtils::dump(nullptr, 0);
    EXPECT_EQ(log.text(), "");
}

} // namespace
