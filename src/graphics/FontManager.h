#pragma once
// The bitmap font resources, shared by name ("defaultFont" stands in for
// names that are not loaded, and for fonts whose file cannot be used).
#include "core/ResourceManager.h"
#include "graphics/Font.h"

class TiXmlElement;

namespace VRN {

class FontManager : public ResourceManager<Font> {
public:
    FontManager() = default;
    ~FontManager() override = default;

    // defaultName <- "defaultFont".
    void init();
    // A record from a "font" element: filename <- fixed symbol of `folder`
    // (the scope's font folder) followed by the "filename" attribute. The
    // caller owns it; null for a null element.
    Font::Def* createDefFromXml(const TiXmlElement* element, const char* folder);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    // Reads the font's file and enters it under `name`. A file that cannot be
    // read, or lacks "font", "info" or "common", leaves the name unloaded
    // (logged), so get() answers the default font for it.
    Font* load(const char* name, const Font::Def* def) override;
    // A font requested again keeps its glyphs; only its page texture is
    // looked up again, since the texture manager may have replaced it.
    void reconfigure(const char* name, const Font::Def* def) override;
};

} // namespace VRN
