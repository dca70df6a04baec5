/*
 * Keeps languages by name for the resource system and fills each from the project's language file
 * when it is loaded or reconfigured. load and reconfigure both go through loadTranslationFile.
 * That builds the path from the project resource folder, checks the file against the data limit,
 * reads it and hands the bytes to Language::readStrings. unload and unloadAll clear
 * currentLanguage before the base class destroys the languages, so LocalizedString does not reach
 * a destroyed language through it.
 */
#include "resources/LanguageManager.h"

#include "core/Symbols.h"
#include "platform/system/File.h"
#include "platform/system/System.h"
#include "utils/DataLimits.h"

#include <memory>

namespace VRN {

// Level files request these as <language> elements.
VRN_REGISTER_RESOURCE_KIND(LanguageManager, "language", "")

LanguageManager::LanguageManager() { defaultName = FixedSymbolize("English"); }

Language::Def* LanguageManager::createDefFromXml(const TiXmlElement* element, const char* /*folder*/)
{
    // The record carries nothing, so only whether an element was given matters.
    return element ? new Language::Def() : nullptr;
}

bool LanguageManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char*)
{
    // The record made here goes to fileRequest; the folder argument is not used.
    return fileRequest(createDefFromXml(element), name, scope);
}

Language* LanguageManager::load(const char* name, const Language::Def* def)
{
    if (!name)
        return nullptr;
    // Registered before its file is read, so the language is entered under its name even when the
    // file is missing or refused and its table stays empty.
    auto* language = new Language();
    language->fromDef(def);
    registerResource(name, language);
    loadTranslationFile(language);
    return language;
}

void LanguageManager::reconfigure(const char* name, const Language::Def* def)
{
    // A name that is not loaded is ignored; reconfigure never creates a language.
    Language* language = getIfLoaded(name);
    if (!language)
        return;
    language->fromDef(def);
    loadTranslationFile(language);
}

LanguageManager::iterator LanguageManager::unload(const char* name)
{
    // Compared before the base unload runs, while the name still resolves to the language.
    if (currentLanguage && getIfLoaded(name) == currentLanguage)
        currentLanguage = nullptr;
    return ResourceManager<Language>::unload(name);
}

void LanguageManager::unloadAll()
{
    currentLanguage = nullptr;
    ResourceManager<Language>::unloadAll();
}

std::string LanguageManager::translationPath(const char* name)
{
    const char* project = System::projectResourcePath();
    if (!project || !name)
        return {};
    // Example: project path "/game/" and name "French" give "/game/languages/French.strings"; no
    // separator is added after the project path.
    return std::string(project) + "languages/" + name + ".strings";
}

void LanguageManager::loadTranslationFile(Language* language)
{
    if (!language)
        return;
    // Cleared before any early return, so a reload whose file has gone leaves no stale text.
    language->translations.clear();
    const std::string path = translationPath(language->name);
    std::unique_ptr<char[]> data;
    int size = 0;
    // The limit check comes before File::load, so a file it rejects is not read.
    if (path.empty() || !DataLimits::fileWithin(path.c_str(), DataLimits::languageFileBytes, "Language"))
        return;
    if (!File::load(path.c_str(), data, size))
        return;
    language->readStrings(data.get(), static_cast<std::size_t>(size), path.c_str());
}

} // namespace VRN
