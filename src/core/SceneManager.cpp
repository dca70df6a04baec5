/*
 * Loads a level from layered XML files (global, project, each environment, the level, and for
 * configuration the user's) in fixed stages: resources are requested and then processed per kind,
 * component pools are recreated, templates and configuration are parsed, the installed steps for
 * cameras, physics and language run, and object files make the nodes. Before each stage a pending
 * quit request ends the load with the state left at LOADING. While a file is being read,
 * m_currentFile names it for the warnings of the resource reader. ElementChecker walks node and
 * component elements only to log unknown properties, repeated names and dangling refs; it never
 * changes what gets loaded. Unloading tears the level down in a fixed order, ending with the
 * symbols.
 */
#include "core/SceneManager.h"

#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/ResourceKinds.h"
#include "core/SceneEvents.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReferenceManager.h"
#include "core/tasks/TaskManager.h"
#include "platform/system/File.h"
#include "platform/Logger.h"
#include "platform/system/System.h"
#include "platform/system/QuitRequest.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace VRN {

namespace {

// Node capacity passed to NodeManager::initScene at each level load.
constexpr unsigned LEVEL_NODES = 10000;
// Tasks of each size a running level may make beyond those it deletes.
constexpr unsigned TaskSparesAfterLoad = 128;
// Links to templates (a spawned node and each of its components) a running
// level may make beyond those it removes.
constexpr unsigned LinkSparesAfterLoad = 1024;
// Events the running level makes (the contact events of spawned objects in
// pool slots never used before) and a listener or two on each.
constexpr unsigned EventSparesAfterLoad = 256;
// Listeners per spare event, passed with EventSparesAfterLoad to EventManager::reserveSpares.
constexpr unsigned EventSpareConnections = 2;
// Their names: a node's path and an event's name.
constexpr std::size_t SymbolBytesAfterLoad = 16 * 1024;
// Components of each type in use made ahead for the objects the running
// level spawns.
constexpr unsigned ComponentsAheadAfterLoad = 32;

// Only an element named exactly "node" is a node; every other element is taken as a component or
// flagged.
bool isSceneNodeElement(const TiXmlElement* element) { return std::strcmp(element->Value(), "node") == 0; }

// A quit request (SIGTERM, SIGINT) ends a level load between its steps; the
// frame loop then consumes it and shuts down as usual.
bool quitBefore(const LevelState* level, const char* step)
{
    // A true result makes loadScene return at once, with whatever was already loaded left in
    // place.
    if (!QuitRequest::pending())
        return false;
    VRN_LOG(Info, "SceneManager: quit requested; loading level \"%s\" stops before its %s",
        level->levelName ? level->levelName : "", step);
    return true;
}

// Attributes that instantiate templates rather than set properties. The
// first letter rules out nearly every other attribute without a comparison.
bool isTemplateAttribute(const char* name)
{
    // Only "ref" and "templateName" match; a name starting with any other letter fails after one
    // char comparison.
    return (name[0] == 'r' && std::strcmp(name, "ref") == 0)
        || (name[0] == 't' && std::strcmp(name, "templateName") == 0);
}

// ---- Checking object and template files ---------------------------------------------------

// The name a node element gives its node, as the node takes it (trimmed, at
// most 511 bytes); empty for an unnamed node.
std::string nodeName(const TiXmlElement* element)
{
    // Leading blanks are removed before the cut to 511 bytes, and trailing ones after it, so "
    // crate  " becomes "crate".
    const char* text = element->Attribute("name");
    std::string_view name = text ? text : "";
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!name.empty() && blank(name.front()))
        name.remove_prefix(1);
    name = name.substr(0, 511);
    while (!name.empty() && blank(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

class ElementChecker {
public:
    // With a caller's map, root names are shared across every file checked with it; without one,
    // each checker keeps its own.
    ElementChecker(const char* path, bool checkRefs, SceneManager::NodeNames* roots)
        : m_path(path ? path : "")
        , m_checkRefs(checkRefs)
        , m_roots(roots ? roots : &m_ownRoots)
    {
    }

    // A root node element of an object file: a second root of one name, in
    // this file or an earlier one of the load, is said.
    void checkRoot(const TiXmlElement* element)
    {
        const std::string name = nodeName(element);
        if (!name.empty()) {
            // emplace keeps the place of the first root of a name; a later one finds it and is
            // reported against it.
            const auto [it, added] = m_roots->emplace(name, SceneManager::NodePlace{m_path, XmlUtils::row(element)});
            if (!added) {
                const SceneManager::NodePlace& first = it->second;
                // A repeat within the same file is reported with the first one's row only; one
                // from another file also names that file.
                if (first.file == m_path)
                    problem(element, "a second root node \"" + name + "\" (the first at row " +
                                         std::to_string(first.row) + "); lookups find the first");
                else
                    problem(element, "a second root node \"" + name + "\" (the first at \"" + first.file + "\" row " +
                                         std::to_string(first.row) + "); lookups find the first");
            }
        }
        // An unnamed root still has its children checked, with "?" standing for its name in their
        // paths.
        checkNode(element, name.empty() ? "?" : name);
    }

    // A template file's node template: its path starts with its node's name,
    // or its template name when it gives its node none.
    void checkTemplate(const TiXmlElement* element)
    {
        // An unnamed template takes its templateName as its path, and "?" when it has neither.
        std::string path = nodeName(element);
        if (path.empty()) {
            const char* templateName = element->Attribute("templateName");
            path = templateName && *templateName ? templateName : "?";
        }
        checkNode(element, path);
    }

    // `path` names the element's node by the names of the elements it is
    // nested in, for lines about its children.
    void checkNode(const TiXmlElement* element, const std::string& path)
    {
        // "ref" is picked up on the one walk of the attributes; its problem
        // is still told after theirs.
        const char* ref = nullptr;
        // One walk over the attributes: the two template attributes are set aside, every other one
        // must name a Node def property.
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
            if (isTemplateAttribute(attribute->Name())) {
                // Only "ref" and "templateName" get here, so the first letter tells them apart.
                if (attribute->Name()[0] == 'r')
                    ref = attribute->Value();
                continue;
            }
            if (!Node::defProperty(attribute->Name()))
                problem(element, std::string("node attribute \"") + attribute->Name() + "\" names no property");
        }
        // Object files are checked with refs on after every template file has been parsed, so a
        // ref is resolved against all of them.
        if (m_checkRefs && ref) {
            if (!m_templates->getNodeTemplate(ref))
                problem(element, std::string("ref=\"") + ref + "\" names no node template");
        }
        // Children of one name: the first is the one lookups find.
        std::unordered_map<std::string, int> siblings;
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (!isSceneNodeElement(child)) {
                checkComponent(child);
                continue;
            }
            const std::string name = nodeName(child);
            // A child "arm" of "player" gets the path "player.arm"; an unnamed one gets
            // "player.?".
            const std::string childPath = path + "." + (name.empty() ? "?" : name);
            if (!name.empty()) {
                const auto [it, added] = siblings.emplace(name, XmlUtils::row(child));
                if (!added)
                    problem(child, "a second node \"" + name + "\" under \"" + path + "\" (the first at row " +
                                       std::to_string(it->second) + "); lookups find the first");
            }
            // Recurses once per nesting level of node elements.
            checkNode(child, childPath);
        }
    }

    void checkComponent(const TiXmlElement* element)
    {
        // A null result means the text is no existing symbol, so it cannot be a component type.
        const char* type = FindFixedSymbol(element->Value());
        if (!type || m_components->typeSafe(Symbol::interned(type)) == ComponentInfo::NONE) {
            problem(element, "unknown component type");
            return;
        }
        const char* ref = nullptr;
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
            if (isTemplateAttribute(attribute->Name())) {
                if (attribute->Name()[0] == 'r')
                    ref = attribute->Value();
                continue;
            }
            // Properties are looked up on the component type's definition, not on Node.
            if (!m_components->getComponentDefProperty(type, attribute->Name()))
                problem(element, std::string("attribute \"") + attribute->Name() + "\" names no property");
        }
        if (m_checkRefs && ref) {
            if (!m_templates->getComponentTemplate(ref))
                problem(element, std::string("ref=\"") + ref + "\" names no component template");
        }
    }

    void problem(const TiXmlElement* element, const std::string& what)
    {
        // The count is what checkElements returns for the file.
        ++count;
        // Each problem names the file, the element's row and its tag.
        VRN_LOG(Warning, "SceneManager: \"%s\" row %d <%s>: %s", m_path, XmlUtils::row(element), element->Value(),
                         what.c_str());
    }

    unsigned count = 0;

private:
    const char* m_path;
    bool m_checkRefs;
    SceneManager::NodeNames m_ownRoots;
    SceneManager::NodeNames* m_roots;
    ComponentManager* m_components = Singleton<ComponentManager>::instance();
    TemplateManager* m_templates = Singleton<TemplateManager>::instance();
};

} // namespace

// ---- Files and folders ------------------------------------------------------------------

void SceneManager::setDataFolders(const char* globalFolder, const char* projectFolder)
{
    // Once either folder is given, both are taken as given: setDataFolders(nullptr, "p/") makes
    // the global folder "" instead of the system's path.
    m_foldersSet = globalFolder || projectFolder;
    m_globalFolder = globalFolder ? globalFolder : "";
    m_projectFolder = projectFolder ? projectFolder : "";
}

std::string SceneManager::globalFolder() const
{
    if (m_foldersSet)
        return m_globalFolder;
    // Without folders set, the system's resource paths are read on every call.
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
    // Only the scope "global" reads from the global folder; every other scope (project, level, an
    // environment's name) reads from the project folder.
    std::string path = scope && std::strcmp(scope, "global") == 0 ? globalFolder() : projectFolder();
    // An unknown kind adds no sub-folder.
    if (const ResourceKind* entry = ResourceKinds::find(kind))
        path += entry->folder;
    return path;
}

std::vector<SceneManager::LevelFile> SceneManager::levelFiles(const LevelState* level, FileKind kind) const
{
    // These three arrays are indexed by the FileKind value, so their order must follow the enum's:
    // resources, templates, configuration, objects.
    static const char* const globalNames[] = {"levels/resources.xml", "levels/templates.xml", "levels/config.xml",
        "levels/objects.xml"};
    static const char* const projectNames[] = {"project.resources.xml", "project.templates.xml",
        "project.config.xml", "project.objects.xml"};
    static const char* const suffixes[] = {".resources.xml", ".templates.xml", ".config.xml", ".objects.xml"};
    const auto k = static_cast<std::size_t>(kind);

    std::vector<LevelFile> files;
    const std::string global = globalFolder();
    // The global file always comes first and is required.
    files.push_back({global + globalNames[k], FixedSymbolize("global"), true});

    const std::string project = projectFolder();
    // Without a project folder only the global files are read, plus the user configuration for
    // that kind.
    if (!project.empty()) {
        files.push_back({project + projectNames[k], FixedSymbolize("project"), true});
        if (level) {
            // Environment files are optional and use the environment's own name as their scope:
            // for level "forest" with environment "night", objects are read from
            // global/levels/objects.xml, project/project.objects.xml,
            // project/environments/night.objects.xml, then project/levels/forest.objects.xml.
            for (const char* environment : level->environments)
                files.push_back({project + "environments/" + environment + suffixes[k], environment, false});
        }
        // There is no level template file.
        if (kind != FileKind::templates) {
            // A level without a name still asks for a required file, such as
            // project/levels/.objects.xml.
            const char* name = level && level->levelName ? level->levelName : "";
            files.push_back({project + "levels/" + name + suffixes[k], FixedSymbolize("level"), true});
        }
    }
    // The user configuration is optional and read after all the others.
    if (kind == FileKind::configuration)
        files.push_back({global + "levels/user.config.xml", FixedSymbolize("user"), false});
    return files;
}

template <typename Reader>
void SceneManager::readFile(const LevelFile& file, Reader&& reader)
{
    // A missing optional file is skipped without a line; a required one goes on to the load and
    // its warning.
    if (!file.required && !File::exists(file.path.c_str()))
        return;
    TiXmlDocument document;
    // Unreadable and malformed files are logged with their name by the loader.
    if (!XmlUtils::loadDocument(&document, file.path.c_str())) {
        if (file.required)
            VRN_LOG(Warning, "SceneManager: the level loads without \"%s\"", file.path.c_str());
        return;
    }
    // Only files that parsed are recorded, including those with no root element.
    m_filesRead.push_back(file);
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return;
    // Points into file.path, so it is valid only while the reader runs and is reset right after.
    m_currentFile = file.path.c_str();
    // The lines of values read from it name it.
    const CheckedParse::ReadingFile reading(m_currentFile);
    // Readers get the first child of the root; the root's own name is not checked.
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
    // The list of files read covers only the current load; m_loads counts every load begun.
    m_filesRead.clear();
    ++m_loads;
    // The state is LOADING from before the first file is read, and stays so if a quit request ends
    // the load.
    setState(LOADING);
    m_currentLevel = level;
    if (projectFolder().empty())
        VRN_LOG(Warning, "SceneManager: no project is set; level \"%s\" reads only the global files",
            level->levelName ? level->levelName : "");

    if (quitBefore(level, "resources"))
        return;
    // A null kind files and processes the requests of every kind.
    loadResources(level, nullptr);
    // Component pools are recreated after the resources are processed and before any template is
    // parsed.
    Singleton<ComponentManager>::instance()->recreatePools();
    if (quitBefore(level, "templates"))
        return;

    TemplateManager* templates = Singleton<TemplateManager>::instance();
    for (const LevelFile& file : levelFiles(level, FileKind::templates)) {
        // Template files are checked as templates without refs, then parsed with their scope and
        // path.
        readFile(file, [templates](const TiXmlElement* first, const LevelFile& f) {
            checkElements(first, f.path.c_str(), true, false);
            templates->parseScene(first, f.scope, f.path.c_str());
        });
    }

    if (quitBefore(level, "configuration"))
        return;
    ConfigurationManager* configuration = Singleton<ConfigurationManager>::instance();
    for (const LevelFile& file : levelFiles(level, FileKind::configuration)) {
        readFile(file, [configuration](const TiXmlElement* first, const LevelFile& f) {
            // Configuration files are parsed but not checked.
            configuration->parseScene(first, f.scope, nullptr);
        });
    }

    if (quitBefore(level, "cameras"))
        return;
    runStep(m_steps.loadCameras, "loadCameras");
    runStep(m_steps.loadPhysicsConfiguration, "loadPhysicsConfiguration");
    // Nodes are set up after the physics configuration step and before the language step.
    Singleton<NodeManager>::instance()->initScene(LEVEL_NODES);
    runStep(m_steps.selectLanguage, "selectLanguage");

    // The root nodes of every object file of the level are siblings.
    NodeNames roots;
    for (const LevelFile& file : levelFiles(level, FileKind::objects)) {
        // Checked before each object file; loadNodes also checks between elements within a file.
        if (quitBefore(level, "objects"))
            return;
        readFile(file, [this, &roots](const TiXmlElement* first, const LevelFile& f) {
            // Checking only logs: the nodes are made whatever it finds.
            checkElements(first, f.path.c_str(), false, true, &roots);
            loadNodes(first, f.scope);
        });
    }
    if (quitBefore(level, "start"))
        return;

    // LOADED is set before the component manager and the levelLoaded listeners run, so they see
    // the level as loaded.
    setState(LOADED);
    Singleton<ComponentManager>::instance()->levelLoaded();
    Singleton<EventManager>::instance()->emitEvent(SceneEvents::levelLoaded, nullptr);
    // Spares are made after the levelLoaded event and before the framebuffers step.
    reserveSpares();
    runStep(m_steps.recreateFramebuffers, "recreateFramebuffers");
}

void SceneManager::reserveSpares()
{
    // Tasks the running level makes (delayed events, lifetimes of spawned
    // objects) take storage made now; so do the events, names and
    // components of objects it spawns.
    Singleton<TaskManager>::instance()->reserveSpares(TaskSparesAfterLoad);
    Singleton<TemplateManager>::instance()->reserveSpares(LinkSparesAfterLoad);
    Singleton<EventManager>::instance()->reserveSpares(EventSparesAfterLoad, EventSpareConnections);
    ReserveLevelSymbols(EventSparesAfterLoad, SymbolBytesAfterLoad);
    Singleton<ComponentManager>::instance()->constructAhead(ComponentsAheadAfterLoad);
    runStep(m_steps.reserveSpares, "reserveSpares");
}

void SceneManager::runStep(void (*step)(), const char* name)
{
    // An installed step runs; a missing one is skipped.
    if (step) {
        step();
        return;
    }
    if (!m_reportedMissingStep) {
        // The flag is not reset here, so one warning covers the first missing step of any load and
        // later ones stay silent.
        m_reportedMissingStep = true;
        VRN_LOG(Warning, "SceneManager: level step \"%s\" is not installed; skipped", name);
    }
}

void SceneManager::loadResources(const LevelState* level, const char* kind)
{
    // Every resource file is read even for a single kind; only its elements are filed, and only
    // its manager processes them.
    for (const LevelFile& file : levelFiles(level, FileKind::resources)) {
        readFile(file, [this, kind](const TiXmlElement* first, const LevelFile& f) {
            loadResources(first, f.scope, kind);
        });
    }
    processRequests(kind);
}

void SceneManager::loadResources(const TiXmlElement* first, const char* scope, const char* kind)
{
    const ResourceKind* only = kind ? ResourceKinds::find(kind) : nullptr;
    // An unknown kind files nothing.
    if (kind && !only)
        return;
    // Outside readFile the warnings name an empty file.
    const char* file = m_currentFile ? m_currentFile : "";
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        const ResourceKind* entry = ResourceKinds::find(element->Value());
        if (!entry) {
            // Unknown elements are reported even when only one kind is being loaded, since this
            // check comes before the kind filter.
            VRN_LOG(Warning, "SceneManager: \"%s\" row %d: unknown resource element <%s> skipped", file,
                XmlUtils::row(element), element->Value());
            continue;
        }
        if (only && entry != only)
            continue;
        // "name" wins over "filename"; the text is interned because the managers' tables are keyed
        // by symbol identity.
        const char* text = element->Attribute("name");
        if (!text)
            text = element->Attribute("filename");
        const char* name = FixedSymbolize(text);
        // A null symbol is taken as the element having neither attribute.
        if (!name) {
            VRN_LOG(Warning, "SceneManager: \"%s\" row %d: <%s> has neither a name nor a filename; skipped", file,
                XmlUtils::row(element), element->Value());
            continue;
        }
        // The folder depends on scope and kind, such as the project folder plus the kind's
        // sub-folder for a project resource.
        const std::string folder = resourcePath(scope, entry->name);
        ResourceManagerBase* manager = entry->manager();
        // The source is noted only when the manager made a record, and the first note of a name
        // stays.
        if (manager->requestFromXml(element, name, scope, folder.c_str()))
            manager->noteSource(name, file, XmlUtils::row(element));
    }
}

void SceneManager::processRequests(const char* kind)
{
    const ResourceKind* only = kind ? ResourceKinds::find(kind) : nullptr;
    if (kind && !only)
        return;
    // Managers are processed in the kinds' load order, so textures are ready before the materials
    // that use them.
    for (const ResourceKind& entry : ResourceKinds::all()) {
        if (!only || &entry == only)
            entry.manager()->processRequests();
    }
}

void SceneManager::loadNodes(const TiXmlElement* first, const char* scope)
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        // Nodes made before the quit request stay made.
        if (QuitRequest::pending()) {
            VRN_LOG(Info, "SceneManager: quit requested; the nodes from row %d on are not made",
                          XmlUtils::row(element));
            return;
        }
        nodes->createFromXml(element, scope);
    }
}

unsigned SceneManager::checkElements(const TiXmlElement* first, const char* path, bool templateFile, bool checkRefs,
                                     NodeNames* roots)
{
    // One checker per file; its count is this file's alone even when the root names are shared.
    ElementChecker checker(path, checkRefs, roots);
    ComponentManager* components = Singleton<ComponentManager>::instance();
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        // At the top of a template file a node element is a template; in an object file it is a
        // root node.
        if (isSceneNodeElement(element)) {
            // A template file's node elements are templates, not siblings.
            if (templateFile)
                checker.checkTemplate(element);
            else
                checker.checkRoot(element);
        } else if (templateFile) {
            // A component template, or an element that makes nothing.
            checker.checkComponent(element);
        } else {
            const char* type = FindFixedSymbol(element->Value());
            // A known component type outside a node and any other element get different lines;
            // both count as problems.
            if (type && components->typeSafe(Symbol::interned(type)) != ComponentInfo::NONE)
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
    // Does nothing before the first load or after an unload; the state is set first, so a repeated
    // call (shutdown after unload) returns here.
    if (!m_currentLevel || m_state == UNLOADED)
        return;
    setState(UNLOADED);
    EventManager* events = Singleton<EventManager>::instance();
    // unloadLevel is raised while tasks, nodes and events still exist, so its listeners can still
    // act on them.
    events->emitEvent(SceneEvents::unloadLevel, nullptr);
    // Tasks are killed before the nodes they may refer to are deleted.
    Singleton<TaskManager>::instance()->killAll();
    Singleton<ConfigurationManager>::instance()->clear(true);
    runStep(m_steps.unloadCameras, "unloadCameras");
    Singleton<TemplateManager>::instance()->clear();
    Singleton<PropertyReferenceManager>::instance()->clearPropertyReferenceMap(FixedSymbolize("temp"));
    Singleton<NodeManager>::instance()->deleteAll();
    runStep(m_steps.clearPhysicsNames, "clearPhysicsNames");
    // Events are cleared only after the nodes are deleted.
    events->clear();
    runStep(m_steps.stopAudio, "stopAudio");
    // Runs last, after every table above that holds symbols as names has been emptied.
    ClearSymbols();
}

void SceneManager::shutdown()
{
    // Shutting down only unloads the current level; with none loaded it does nothing.
    unloadCurrentScene();
}

} // namespace VRN
