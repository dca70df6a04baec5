/*
 * Makes font resources from level XML: createDefFromXml turns a <font> element into a Def holding
 * the file's full path, and requestFromXml hands that Def to fileRequest. load reads the file into
 * a new Font and registers it under its name, and reconfigure looks up the page texture again for
 * a font already loaded. A missing or unusable file leaves the name unregistered, so the default
 * font answers for it.
 */
#include "graphics/FontManager.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"

#include <tinyxml.h>

#include <string>

namespace VRN {

// Level files request these as <font> elements.
VRN_REGISTER_RESOURCE_KIND(FontManager, "font", "fonts/")

void FontManager::init() { defaultName = FixedSymbolize("defaultFont"); }

Font::Def* FontManager::createDefFromXml(const TiXmlElement* element, const char* folder)
{
    if (!element)
        return nullptr;
    // Without a "filename" attribute the Def is still returned, with filename null; load then logs
    // it and returns null.
    auto* def = new Font::Def();
    if (const char* filename = element->Attribute("filename")) {
        def->filename = ResourceKinds::filePath(element, "filename", folder, filename);
        // A path that cannot be built discards the record, so fileRequest receives null.
        if (!def->filename) {
            delete def;
            return nullptr;
        }
    }
    return def;
}

bool FontManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char* folder)
{
    return fileRequest(createDefFromXml(element, folder), name, scope);
}

Font* FontManager::load(const char* name, const Font::Def* def)
{
    if (!name)
        return nullptr;
    if (!def || !def->filename) {
        VRN_LOG(Warning, "FontManager: font \"%s\" names no file; the default font stands in", name);
        return nullptr;
    }
    auto* font = new Font();
    // The name is set before reading because loadFromFile finds the page texture by the font's
    // name.
    font->name = name;
    if (!font->loadFromFile(def->filename)) {
        VRN_LOG(Warning, "FontManager: font \"%s\" cannot be used; the default font stands in", name);
        delete font;
        return nullptr;
    }
    return registerResource(name, font);
}

void FontManager::reconfigure(const char* name, const Font::Def* /*def*/)
{
    // A font that is not loaded is left alone; it gets its texture when load reads it.
    if (Font* font = getIfLoaded(name))
        font->texture =
            Singleton<TextureManager>::instance()->getFor(ResourceAsker::named(nullptr, "page"), font->name);
}

} // namespace VRN
