#pragma once
// Developer tool: turns a character exported by an outside sprite-sheet
// animation tool (a folder holding "sheets.xml" and "animations.xml") into a
// node template, written into a level's templates file, and animation
// definitions requested from the animation manager. Nothing in the running
// game (start-up, command line, level data) reaches it.
//
// Names read from the input files and the character and level names only
// ever become names, never paths: a name that is empty, holds a '/' or '\',
// a control character or "..", is refused with a log line and nothing is
// written or requested.
#include "graphics/animation/Animation.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace VRN {

class SpriteSheetImporter {
public:
    // One animation definition to request, under its (fixed) name symbol.
    struct NamedDef {
        const char* name = nullptr;
        std::unique_ptr<Animation::Def> def;
    };

    // The animation manager's import: into the templates file of the level
    // the game-state manager runs. False, logged, when no level runs.
    static bool importForCurrentLevel(const char* characterName, const char* folder);
    // Imports "<folder><characterName>/sheets.xml" and ".../animations.xml"
    // into the project's "levels/<levelName>.templates.xml". False, logged,
    // when the import is refused or the templates file cannot be written.
    static bool import(const char* characterName, const char* folder, const char* levelName);
    // The same into the given templates file.
    static bool importInto(const char* characterName, const char* folder, const char* templatesPath);

    // The project's templates file of the level; empty (logged) without a
    // project folder or for a level name that is not a plain name.
    static std::string templatesPath(const char* levelName);

    // ---- Steps (also for tests) ------------------------------------------------

    // The character's node template from the sheets document; null (logged)
    // when a part name is refused.
    static std::unique_ptr<TiXmlElement> buildTemplate(const TiXmlDocument& sheets, const char* characterName);
    // Replaces the first top-level template of that name, keeping the others
    // in order, and appends the new one last. False without a root element.
    static bool replaceTemplate(TiXmlDocument* templates, const TiXmlElement& characterTemplate,
                                const char* characterName);
    // The definitions of every part of every animation, in document order
    // (a part's transformation, then its visibility animation when it has
    // fewer frames than the animation). False (logged, `out` emptied) when an
    // animation or part name is refused.
    static bool buildAnimations(const TiXmlDocument& animations, const char* characterName,
                                std::vector<NamedDef>* out);
    // The transformation keyframe of one exported frame.
    static Animation::Keyframe frameKeyframe(const TiXmlElement* frame);
    // The sprite keyframes that hide the part where its keyframes leave
    // frames out.
    static std::vector<Animation::Keyframe> visibilityKeyframes(const std::vector<Animation::Keyframe>& keyframes,
                                                                int frameCount);

    // Whether a name from the input may be used (see above).
    static bool isSafeName(const char* name);
    // The name with an ASCII lower-case first letter made upper case.
    static std::string capitalised(const char* name);
};

} // namespace VRN
