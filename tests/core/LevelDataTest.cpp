// Every level file of the data tree against what the program registers: the
// component types that elements name and the properties their attributes
// name, the templates that "ref" names, and the resource kinds.
#include "core/ResourceKinds.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "support/LogCapture.h"
#include "utils/XmlUtils.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;
namespace fs = std::filesystem;

namespace {

// The data tree below the source folder given at build time as VARNEL_SOURCE_DIR; the global
// folder and every project folder live here.
const fs::path dataFolder = fs::path(VARNEL_SOURCE_DIR) / "data";

// The files of the folder whose names end in the suffix, sorted.
std::vector<fs::path> filesEndingIn(const fs::path& folder, const std::string& suffix)
{
    // A missing folder gives an empty list, so a project without environments or levels simply
    // adds no files.
    std::vector<fs::path> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Requiring the name to be longer than the suffix skips a file named only the suffix, e.g.
        // ".objects.xml".
        if (entry.is_regular_file() && name.size() > suffix.size() && name.ends_with(suffix))
            files.push_back(entry.path());
    }
    // directory_iterator gives no order, so sorting keeps the order of checks, and of any
    // failures, the same on every file system.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> projects()
{
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dataFolder)) {
        // Every subfolder except global is a project; the global folder's files are checked with
        // each of them.
        if (entry.is_directory() && entry.path().filename() != "global")
            out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class LevelData : public ::testing::Test {
protected:
    // The template manager and the symbols are process-wide, so they are emptied after the test to
    // keep later tests from seeing this data.
    void TearDown() override
    {
        Singleton<TemplateManager>::instance()->clear();
        ClearSymbols();
    }

    // Parses the file; the document's root, or null (a failure is recorded).
    const TiXmlElement* load(const fs::path& path)
    {
        // Each document stays in m_documents for the fixture's lifetime, because the returned root
        // and every element checked through it point into that document.
        auto& document = m_documents.emplace_back(std::make_unique<TiXmlDocument>());
        // The loader's log lines are captured so that a failed parse reports its reason in the
        // test failure.
        LogCapture log;
        if (!XmlUtils::loadDocument(document.get(), path.c_str()) || !document->RootElement()) {
            ADD_FAILURE() << log.text();
            return nullptr;
        }
        return document->RootElement();
    }

    void checkFile(const fs::path& path, bool templateFile)
    {
        const TiXmlElement* root = load(path);
        if (!root)
            return;
        LogCapture log;
        // A template file is checked as templates and any other file as objects; the last argument
        // is always the negation of the template flag, and the result counts the problems found.
        const unsigned problems =
            SceneManager::checkElements(root->FirstChildElement(), path.c_str(), templateFile, !templateFile);
        EXPECT_EQ(problems, 0u) << log.text();
        ++checked;
    }

    void checkResources(const fs::path& path)
    {
        const TiXmlElement* root = load(path);
        if (!root)
            return;
        // Each direct child of the root is one resource; its tag must name a registered resource
        // kind.
        for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
            const bool known = ResourceKinds::find(element->Value()) != nullptr;
            EXPECT_TRUE(known) << path << " row " << XmlUtils::row(element) << ": <" << element->Value() << ">";
            EXPECT_TRUE(element->Attribute("name") || element->Attribute("filename"))
                << path << " row " << XmlUtils::row(element) << ": a resource needs a name or a filename";
        }
        ++checked;
    }

    // Counts the files actually checked; the test requires it to be above zero, so an empty data
    // tree cannot pass silently.
    unsigned checked = 0;

private:
    std::vector<std::unique_ptr<TiXmlDocument>> m_documents;
};

TEST_F(LevelData, EveryElementNamesRegisteredTypesPropertiesAndTemplates)
{
    const fs::path global = dataFolder / "global" / "levels";
    ASSERT_TRUE(fs::is_directory(global)) << global;
    for (const fs::path& project : projects()) {
        SCOPED_TRACE(project.string());
        TemplateManager* templates = Singleton<TemplateManager>::instance();
        // Templates are emptied per project, so one project's templates cannot satisfy another
        // project's refs.
        templates->clear();

        // Templates first, in the order a level load reads them, so that
        // "ref" can be checked against them.
        std::vector<fs::path> templateFiles{global / "templates.xml", project / "project.templates.xml"};
        for (const fs::path& file : filesEndingIn(project / "environments", ".templates.xml"))
            templateFiles.push_back(file);
        for (const fs::path& file : templateFiles) {
            checkFile(file, true);
            // Each template file is loaded a second time to feed its templates into the manager,
            // so the object files checked after this loop can name them by ref.
            if (const TiXmlElement* root = load(file))
                templates->parseScene(root->FirstChildElement(), "global");
        }

        std::vector<fs::path> objectFiles{global / "objects.xml", project / "project.objects.xml"};
        for (const fs::path& folder : {project / "environments", project / "levels"})
            for (const fs::path& file : filesEndingIn(folder, ".objects.xml"))
                objectFiles.push_back(file);
        // Object files are checked only after every template file of the project has been
        // registered.
        for (const fs::path& file : objectFiles)
            checkFile(file, false);

        std::vector<fs::path> resourceFiles{global / "resources.xml", project / "project.resources.xml"};
        for (const fs::path& folder : {project / "environments", project / "levels"})
            for (const fs::path& file : filesEndingIn(folder, ".resources.xml"))
                resourceFiles.push_back(file);
        for (const fs::path& file : resourceFiles)
            checkResources(file);

        std::vector<fs::path> configFiles{global / "config.xml", project / "project.config.xml"};
        for (const fs::path& folder : {project / "environments", project / "levels"})
            for (const fs::path& file : filesEndingIn(folder, ".config.xml"))
                configFiles.push_back(file);
        // Config files are only parsed: load records a failure when one is malformed or has no
        // root element.
        for (const fs::path& file : configFiles)
            load(file);
    }
    EXPECT_GT(checked, 0u);
}

} // namespace
