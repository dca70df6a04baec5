#pragma once
// The languages, shared by name ("English" stands in for names that are not
// loaded), and the current one that LocalizedString translates with.
#include "core/ResourceManager.h"
#include "resources/Language.h"

#include <string>

class TiXmlElement;

namespace VRN {

class LanguageManager : public ResourceManager<Language> {
public:
    // defaultName <- "English".
    LanguageManager();
    // Languages hold only text, so they may go with the manager.
    ~LanguageManager() override { unloadAll(); }

    // An empty record: a "language" element has nothing beyond its name. The
    // folder is not used. The caller owns it; null for a null element.
    Language::Def* createDefFromXml(const TiXmlElement* element, const char* folder = nullptr);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    // Creates the language, enters it under `name` and reads its file.
    Language* load(const char* name, const Language::Def* def) override;
    // Reads the loaded language's file again, so edits show at the next
    // level load.
    void reconfigure(const char* name, const Language::Def* def) override;
    // The current language is forgotten when it is destroyed.
    iterator unload(const char* name) override;
    void unloadAll() override;

    // The project's "languages/<name>.strings"; empty without a project.
    static std::string translationPath(const char* name);
    // Empties the language's table and fills it from its file; a file that
    // cannot be read leaves the table empty (nothing logged: a project may
    // have no translation).
    void loadTranslationFile(Language* language);

    // What LocalizedString translates with; null until the scene manager
    // sets it at a level load (or after it was unloaded).
    Language* currentLanguage = nullptr;
};

} // namespace VRN
