#include "core/SceneManager.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "componentsystem/ComponentManager.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/ForceGridResourceManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReferenceManager.h"
#include "core/tasks/TaskManager.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/system/File.h"
#include "platform/Logger.h"
#include "platform/system/System.h"
#include "resources/LanguageManager.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

namespace VRN {

namespace {

constexpr unsigned LEVEL_NODES = 10000;

// Files the record a manager made from the element; the record's scope is
// written after filing, as the managers expect. A manager that makes no
// record (the animation manager refusing an element) files nothing.
template <class M, class Def>
void fileRequest(M* manager, Def* def, const char* name, const char* scope)
{
    if (!def)
        return;
    manager->requestResource(name, def);
    def->scope = scope;
}

// ---- The physics manager's part, still being built ----------------------------------------
// Called once the physics manager has these operations; until then a level
// loads without collision names. Replace by the direct calls then.

template <class P>
void loadPhysicsConfiguration(P* physics)
{
    if constexpr (requires { physics->loadConfiguration(); })
        physics->loadConfiguration();
}

// Empties the collision category and group names.
template <class P>
void clearPhysicsNames(P* physics)
{
    if constexpr (requires { physics->clearCollisionNames(); }) {
        physics->clearCollisionNames();
    } else if constexpr (requires {
                             physics->collisionCategories.clear();
                             physics->collisionGroups.clear();
                         }) {
        physics->collisionCategories.clear();
        physics->collisionGroups.clear();
    }
}

// ---- Resource kinds ---------------------------------------------------------------------

struct ResourceKind {
    const char* name;
    const char* folder; // sub-folder of the scope's data folder
};

// In the order the managers process their requests.
constexpr ResourceKind resourceKinds[] = {
    {"texture", "textures/"}, {"animation", "animations/"}, {"font", "fonts/"}, {"sound", "sounds/"},
    {"shader", "shaders/"}, {"material", ""}, {"forcegrid", ""}, {"language", ""},
};

const ResourceKind* findKind(const char* kind)
{
    if (!kind)
        return nullptr;
    for (const ResourceKind& entry : resourceKinds) {
        if (std::strcmp(entry.name, kind) == 0)
            return &entry;
    }
    return nullptr;
}

bool isNodeElement(const TiXmlElement* element) { return std::strcmp(element->Value(), "node") == 0; }

// Attributes that instantiate templates rather than set properties.
bool isTemplateAttribute(const char* name)
{
    return std::strcmp(name, "ref") == 0 || std::strcmp(name, "templateName") == 0;
}

// ---- Checking object and template files ---------------------------------------------------

class ElementChecker {
public:
    ElementChecker(const char* path, bool checkRefs)
        : m_path(path ? path : "")
        , m_checkRefs(checkRefs)
    {
    }

    void checkNode(const TiXmlElement* element)
    {
        PropertyManager* properties = Singleton<PropertyManager>::instance();
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
            if (isTemplateAttribute(attribute->Name()))
                continue;
            if (!properties->get("Node::Def", attribute->Name()))
                problem(element, std::string("node attribute \"") + attribute->Name() + "\" names no property");
        }
        if (m_checkRefs) {
            if (const char* ref = element->Attribute("ref")) {
                if (!Singleton<TemplateManager>::instance()->getNodeTemplate(ref))
                    problem(element, std::string("ref=\"") + ref + "\" names no node template");
            }
        }
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (isNodeElement(child))
                checkNode(child);
            else
                checkComponent(child);
        }
    }

    void checkComponent(const TiXmlElement* element)
    {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        const char* type = FindFixedSymbol(element->Value());
        if (!type || components->typeSafe(type) == ComponentInfo::NONE) {
            problem(element, "unknown component type");
            return;
        }
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
            if (isTemplateAttribute(attribute->Name()))
                continue;
            if (!components->getComponentDefProperty(type, attribute->Name()))
                problem(element, std::string("attribute \"") + attribute->Name() + "\" names no property");
        }
        if (m_checkRefs) {
            if (const char* ref = element->Attribute("ref")) {
                if (!Singleton<TemplateManager>::instance()->getComponentTemplate(ref))
                    problem(element, std::string("ref=\"") + ref + "\" names no component template");
            }
        }
    }

    void problem(const TiXmlElement* element, const std::string& what)
    {
        ++count;
        VRN_LOG(Warning, "SceneManager: \"%s\" row %d <%s>: %s", m_path, element->Row(), element->Value(), what.c_str());
    }

    unsigned count = 0;

private:
    const char* m_path;
    bool m_checkRefs;
};

} // namespace

// ---- Files and folders ------------------------------------------------------------------

void SceneManager::setDataFolders(const char* globalFolder, const char* projectFolder)
{
    m_foldersSet = globalFolder || projectFolder;
    m_globalFolder = globalFolder ? globalFolder : "";
    m_projectFolder = projectFolder ? projectFolder : "";
}

std::string SceneManager::globalFolder() const
{
    if (m_foldersSet)
        return m_globalFolder;
    const char* folder = System::globalResourcePath();
    return folder ? folder : "";
}

std::string SceneManager::projectFolder() const
{
    if (m_foldersSet)
        return m_projectFolder;
    const char* folder = System::projectResourcePath();
    return folder ? folder : "";
}

std::string SceneManager::resourcePath(const char* scope, const char* kind) const
{
    std::string path = scope && std::strcmp(scope, "global") == 0 ? globalFolder() : projectFolder();
    if (const ResourceKind* entry = findKind(kind))
        path += entry->folder;
    return path;
}

std::vector<SceneManager::LevelFile> SceneManager::levelFiles(const LevelState* level, FileKind kind) const
{
    static const char* const globalNames[] = {"levels/resources.xml", "levels/templates.xml", "levels/config.xml",
        "levels/objects.xml"};
    static const char* const projectNames[] = {"project.resources.xml", "project.templates.xml",
        "project.config.xml", "project.objects.xml"};
    static const char* const suffixes[] = {".resources.xml", ".templates.xml", ".config.xml", ".objects.xml"};
    const auto k = static_cast<std::size_t>(kind);

    std::vector<LevelFile> files;
    const std::string global = globalFolder();
    files.push_back({global + globalNames[k], FixedSymbolize("global"), true});

    const std::string project = projectFolder();
    if (!project.empty()) {
        files.push_back({project + projectNames[k], FixedSymbolize("project"), true});
        if (level) {
            for (const char* environment : level->environments)
                files.push_back({project + "environments/" + environment + suffixes[k], environment, false});
        }
        // There is no level template file.
        if (kind != FileKind::templates) {
            const char* name = level && level->levelName ? level->levelName : "";
            files.push_back({project + "levels/" + name + suffixes[k], FixedSymbolize("level"), true});
        }
    }
    if (kind == FileKind::configuration)
        files.push_back({global + "levels/user.config.xml", FixedSymbolize("user"), false});
    return files;
}

template <typename Reader>
void SceneManager::readFile(const LevelFile& file, Reader&& reader)
{
    if (!file.required && !File::exists(file.path.c_str()))
        return;
    TiXmlDocument document;
    // Unreadable and malformed files are logged with their name by the loader.
    if (!XmlUtils::loadDocument(&document, file.path.c_str())) {
        if (file.required)
            VRN_LOG(Warning, "SceneManager: the level loads without \"%s\"", file.path.c_str());
        return;
    }
    m_filesRead.push_back(file);
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return;
    m_currentFile = file.path.c_str();
    reader(root->FirstChildElement(), file);
    m_currentFile = nullptr;
}

// ---- Loading ----------------------------------------------------------------------------

void SceneManager::setState(uint32_t state)
{
    m_state = state;
    // Node loading reads the state there.
    Singleton<NodeManager>::instance()->setSceneState(state);
}

void SceneManager::loadScene(const LevelState* level)
{
    if (!level) {
        VRN_LOG(Warning, "%s", "SceneManager: loadScene without a level ignored");
        return;
    }
    m_filesRead.clear();
    setState(LOADING);
    m_currentLevel = level;
    if (projectFolder().empty())
        VRN_LOG(Warning, "SceneManager: no project is set; level \"%s\" reads only the global files",
            level->levelName ? level->levelName : "");

    loadResources(level, nullptr);
    Singleton<ComponentManager>::instance()->recreatePools();

    TemplateManager* templates = Singleton<TemplateManager>::instance();
    for (const LevelFile& file : levelFiles(level, FileKind::templates)) {
        readFile(file, [templates](const TiXmlElement* first, const LevelFile& f) {
            checkElements(first, f.path.c_str(), true, false);
            templates->parseScene(first, f.scope);
        });
    }

    ConfigurationManager* configuration = Singleton<ConfigurationManager>::instance();
    for (const LevelFile& file : levelFiles(level, FileKind::configuration)) {
        readFile(file, [configuration](const TiXmlElement* first, const LevelFile& f) {
            configuration->parseScene(first, f.scope, nullptr);
        });
    }

    Singleton<RenderManager>::instance()->loadCameras();
    loadPhysicsConfiguration(Singleton<Box2dManager>::instance());
    Singleton<NodeManager>::instance()->initScene(LEVEL_NODES);
    LanguageManager* languages = Singleton<LanguageManager>::instance();
    languages->currentLanguage = languages->get(FixedSymbolize("English"));

    for (const LevelFile& file : levelFiles(level, FileKind::objects)) {
        readFile(file, [this](const TiXmlElement* first, const LevelFile& f) {
            checkElements(first, f.path.c_str(), false, true);
            loadNodes(first, f.scope);
        });
    }

    setState(LOADED);
    Singleton<ComponentManager>::instance()->levelLoaded();
    Singleton<EventManager>::instance()->emitEvent("levelLoaded", nullptr);
    RenderManager* render = Singleton<RenderManager>::instance();
    render->destroyFramebuffers();
    render->createFramebuffers();
}

void SceneManager::loadResources(const LevelState* level, const char* kind)
{
    for (const LevelFile& file : levelFiles(level, FileKind::resources)) {
        readFile(file, [this, kind](const TiXmlElement* first, const LevelFile& f) {
            loadResources(first, f.scope, kind);
        });
    }
    processRequests(kind);
}

void SceneManager::loadResources(const TiXmlElement* first, const char* scope, const char* kind)
{
    const ResourceKind* only = kind ? findKind(kind) : nullptr;
    if (kind && !only)
        return;
    const char* file = m_currentFile ? m_currentFile : "";
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        const ResourceKind* entry = findKind(element->Value());
        if (!entry) {
            VRN_LOG(Warning, "SceneManager: \"%s\" row %d: unknown resource element <%s> skipped", file,
                element->Row(), element->Value());
            continue;
        }
        if (only && entry != only)
            continue;
        const char* text = element->Attribute("name");
        if (!text)
            text = element->Attribute("filename");
        const char* name = FixedSymbolize(text);
        if (!name) {
            VRN_LOG(Warning, "SceneManager: \"%s\" row %d: <%s> has neither a name nor a filename; skipped", file,
                element->Row(), element->Value());
            continue;
        }
        const std::string folder = resourcePath(scope, entry->name);
        const char* k = entry->name;
        const char* dir = folder.c_str();
        if (std::strcmp(k, "texture") == 0) {
            TextureManager* manager = Singleton<TextureManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element, dir), name, scope);
        } else if (std::strcmp(k, "animation") == 0) {
            AnimationManager* manager = Singleton<AnimationManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element, dir), name, scope);
        } else if (std::strcmp(k, "font") == 0) {
            FontManager* manager = Singleton<FontManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element, dir), name, scope);
        } else if (std::strcmp(k, "sound") == 0) {
            SoundManager* manager = Singleton<SoundManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element, dir), name, scope);
        } else if (std::strcmp(k, "shader") == 0) {
            ShaderManager* manager = Singleton<ShaderManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element, dir), name, scope);
        } else if (std::strcmp(k, "material") == 0) {
            MaterialManager* manager = Singleton<MaterialManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element), name, scope);
        } else if (std::strcmp(k, "forcegrid") == 0) {
            ForceGridResourceManager* manager = Singleton<ForceGridResourceManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element), name, scope);
        } else if (std::strcmp(k, "language") == 0) {
            LanguageManager* manager = Singleton<LanguageManager>::instance();
            fileRequest(manager, manager->createDefFromXml(element), name, scope);
        }
    }
}

void SceneManager::processRequests(const char* kind)
{
    const ResourceKind* only = kind ? findKind(kind) : nullptr;
    if (kind && !only)
        return;
    auto wanted = [only](const char* name) { return !only || std::strcmp(only->name, name) == 0; };
    if (wanted("texture"))
        Singleton<TextureManager>::instance()->processRequests();
    if (wanted("animation"))
        Singleton<AnimationManager>::instance()->processRequests();
    if (wanted("font"))
        Singleton<FontManager>::instance()->processRequests();
    if (wanted("sound"))
        Singleton<SoundManager>::instance()->processRequests();
    if (wanted("shader"))
        Singleton<ShaderManager>::instance()->processRequests();
    if (wanted("material"))
        Singleton<MaterialManager>::instance()->processRequests();
    if (wanted("forcegrid"))
        Singleton<ForceGridResourceManager>::instance()->processRequests();
    if (wanted("language"))
        Singleton<LanguageManager>::instance()->processRequests();
}

void SceneManager::loadNodes(const TiXmlElement* first, const char* scope)
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement())
        nodes->createFromXml(element, scope);
}

unsigned SceneManager::checkElements(const TiXmlElement* first, const char* path, bool templateFile, bool checkRefs)
{
    ElementChecker checker(path, checkRefs);
    ComponentManager* components = Singleton<ComponentManager>::instance();
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        if (isNodeElement(element)) {
            checker.checkNode(element);
        } else if (templateFile) {
            // A component template, or an element that makes nothing.
            checker.checkComponent(element);
        } else {
            const char* type = FindFixedSymbol(element->Value());
            if (type && components->typeSafe(type) != ComponentInfo::NONE)
                checker.problem(element, "a component outside a node makes no object");
            else
                checker.problem(element, "not a node element");
        }
    }
    return checker.count;
}

// ---- Unloading --------------------------------------------------------------------------

void SceneManager::unloadCurrentScene()
{
    if (!m_currentLevel || m_state == UNLOADED)
        return;
    setState(UNLOADED);
    EventManager* events = Singleton<EventManager>::instance();
    events->emitEvent("unloadLevel", nullptr);
    Singleton<TaskManager>::instance()->killAll();
    Singleton<ConfigurationManager>::instance()->clear(true);
    Singleton<RenderManager>::instance()->unloadCameras();
    Singleton<TemplateManager>::instance()->clear();
    Singleton<PropertyReferenceManager>::instance()->clearPropertyReferenceMap(FixedSymbolize("temp"));
    Singleton<NodeManager>::instance()->deleteAll();
    clearPhysicsNames(Singleton<Box2dManager>::instance());
    events->clear();
    Singleton<SoundManager>::instance()->stop();
    Singleton<MusicManager>::instance()->stop();
    ClearSymbols();
}

void SceneManager::shutdown()
{
    unloadCurrentScene();
}

} // namespace VRN
