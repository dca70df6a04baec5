#pragma once
// Builds a level from its data files and tears it down again. A load reads,
// for the scopes global, project, each environment of the level and the level
// itself, first every resource file, then the template files, then the
// configuration files (and the user's), sets up cameras, physics names, the
// node pool and the language, reads the object files and starts the level's
// components. The scene manager keeps no level data of its own.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TiXmlElement;

namespace VRN {

class LevelState;

class SceneManager {
public:
    enum State : uint32_t { LOADING = 0, LOADED = 1, UNLOADED = 2 };

    // The steps of a load and an unload that belong to managers above the
    // kernel, each a direct call of its manager, installed once by the
    // engine (Varnel::initRegistries). Resource kinds come from
    // ResourceKinds instead.
    struct LevelSteps {
        void (*loadCameras)() = nullptr;
        // The collision name tables from the configuration.
        void (*loadPhysicsConfiguration)() = nullptr;
        // The current language for the level's objects.
        void (*selectLanguage)() = nullptr;
        // Storage the running level takes for what it makes: particle
        // stores for emitters spawned from templates.
        void (*reserveSpares)() = nullptr;
        // The last step of a load: framebuffers for the new cameras.
        void (*recreateFramebuffers)() = nullptr;
        void (*unloadCameras)() = nullptr;
        // Empties the collision category and group names.
        void (*clearPhysicsNames)() = nullptr;
        // Sound, then music.
        void (*stopAudio)() = nullptr;
    };
    void setLevelSteps(const LevelSteps& steps) { m_steps = steps; }
    const LevelSteps& levelSteps() const { return m_steps; }

    // The kinds of level file, in the order a load reads them.
    enum class FileKind { resources, templates, configuration, objects };

    struct LevelFile {
        std::string path;
        const char* scope; // fixed symbol
        // Required files are logged when they cannot be read; the others are
        // skipped without a word when they do not exist.
        bool required;
    };

    void loadScene(const LevelState* level);
    // Storage for what the running level makes, topped up: the end of a load
    // calls it, and the level change again once the level's start-up (its
    // players, its HUD) has taken its share.
    void reserveSpares();
    // Nothing to do when no level is loaded (or it was already unloaded).
    void unloadCurrentScene();
    void shutdown();

    // Reads the level's resource files of every scope, then has the managers
    // process their requests; a non-null kind ("texture", ...) restricts both.
    void loadResources(const LevelState* level, const char* kind);
    // Files one request per resource element from `first` on.
    void loadResources(const TiXmlElement* first, const char* scope, const char* kind);
    // One root node per element from `first` on.
    void loadNodes(const TiXmlElement* first, const char* scope);
    // The data folder of the scope (the global one for "global", the
    // project's for every other) plus the kind's sub-folder ("textures/",
    // "animations/", "fonts/", "sounds/", "shaders/"; none for other kinds).
    std::string resourcePath(const char* scope, const char* kind) const;

    // The files of one kind a load of the level reads, in order.
    std::vector<LevelFile> levelFiles(const LevelState* level, FileKind kind) const;
    // Reads levels from these folders (each ending in "/") instead of the
    // system's global and project data folders; null restores the system's.
    // For tests and tools.
    void setDataFolders(const char* globalFolder, const char* projectFolder);
    std::string globalFolder() const;
    // Empty while no project is set.
    std::string projectFolder() const;
    // Where a node element stands: its file (the path as the load passes it)
    // and row.
    struct NodePlace {
        std::string file;
        int row;
    };
    // Root node names of a level's object files, with the first place of each.
    using NodeNames = std::unordered_map<std::string, NodePlace>;

    // Logs, with the file and row, every element of an object or template
    // file (from `first` on) that names no registered component type, every
    // attribute that names no property of its node or component definition,
    // every node named as an earlier sibling (of the same parent; for the
    // root nodes of an object file, also those in `roots`, the earlier object
    // files of the level, which it gains this file's), and, with checkRefs,
    // every "ref" to a template that is not loaded. Returns the number of
    // problems.
    static unsigned checkElements(const TiXmlElement* first, const char* path, bool templateFile, bool checkRefs,
                                  NodeNames* roots = nullptr);

    // 0 while a level loads, 1 once loaded, 2 after its unload. New node
    // trees get init stages 3 and 4 at once while it is above 0.
    uint32_t state() const { return m_state; }
    void setState(uint32_t state);
    const LevelState* currentLevel() const { return m_currentLevel; }

    // The files the last load read, in order (diagnostics for tests and tools).
    const std::vector<LevelFile>& filesRead() const { return m_filesRead; }
    // Scene loads begun so far (a reload of the same level too).
    uint64_t loadCount() const { return m_loads; }

private:
    // Reads the file and hands its root's first child element to the reader.
    template <typename Reader>
    void readFile(const LevelFile& file, Reader&& reader);
    void processRequests(const char* kind);
    // A step that was never installed is a set-up fault: logged once, skipped.
    void runStep(void (*step)(), const char* name);

    uint32_t m_state = LOADING;
    const LevelState* m_currentLevel = nullptr;
    std::vector<LevelFile> m_filesRead;
    uint64_t m_loads = 0;
    // The file being read, for log lines.
    const char* m_currentFile = nullptr;
    std::string m_globalFolder;
    std::string m_projectFolder;
    bool m_foldersSet = false;
    LevelSteps m_steps;
    bool m_reportedMissingStep = false;
};

} // namespace VRN
