/*
 * Converts an exported sprite-sheet character into engine data in two halves. buildTemplate turns
 * sheets.xml into one node element: a root with the controller and character component, then one
 * child node per part holding a NodeAnimator and a positioned renderer node. buildAnimations turns
 * animations.xml into named records: a transformation animation for each part of each animation,
 * plus a sprite visibility animation when the part has fewer keyframes than the animation's frame
 * count. importInto runs both, loads or creates the templates file, swaps the character's template
 * in and saves, and only then requests the records. Any refused input name aborts the whole
 * import.
 */
#include "graphics/animation/SpriteSheetImporter.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/system/File.h"
#include "platform/Logger.h"
#include "platform/system/System.h"
#include "utils/StringUtils.h"
#include "utils/XmlUtils.h"

#include <glm/vec2.hpp>
#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace VRN {

namespace {

const char* const logPrefix = "SpriteSheetImporter";

// Formats the vector with StringUtils' V2f property conversion, the text form used below for the
// "position" and "size" attributes.
std::string v2Text(const glm::vec2& value)
{
    std::string text;
    StringUtils::fromType(text, &value, PropertyType::V2f);
    return text;
}

// A number attribute of a texture element; a missing one reads as 0.
float partNumber(const TiXmlElement* texture, const char* attribute, const char* partName)
{
    // A missing attribute is logged with the part and attribute, so the template still builds;
    // text that is present is parsed by StringUtils::to starting from 0.
    const char* text = texture->Attribute(attribute);
    if (!text) {
        VRN_LOG(Warning, "%s: part \"%s\" has no \"%s\"; 0 is used", logPrefix, partName, attribute);
        return 0.0f;
    }
    float value = 0.0f;
    StringUtils::to(&value, text);
    return value;
}

// The value is reset to the fallback on any non-success result, so a missing attribute and a
// non-integer one both give the fallback.
int intAttribute(const TiXmlElement* element, const char* attribute, int fallback)
{
    int value = fallback;
    if (element->QueryIntAttribute(attribute, &value) != TIXML_SUCCESS)
        value = fallback;
    return value;
}

// The character name also becomes an element name (the capitalised name of
// its game component): it must start like an XML name.
bool isElementName(const std::string& name)
{
    // Example: "hero" capitalised to "Hero" passes; "9lives" fails on its first character and "big
    // hero" fails on the space.
    if (name.empty())
        return false;
    const char first = name[0];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_'))
        return false;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!plain && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Returns true when the name is refused, so callers write "if (refuseName(...)) return"; the null
// case gets its own log line so that no null pointer is passed to %s.
bool refuseName(const char* what, const char* name, const char* where)
{
    if (SpriteSheetImporter::isSafeName(name))
        return false;
    if (name)
        VRN_LOG(Warning, "%s: %s \"%s\" in %s is not a plain name; nothing imported", logPrefix, what, name, where);
    else
        VRN_LOG(Warning, "%s: a %s in %s has no name; nothing imported", logPrefix, what, where);
    return true;
}

// Division guard for frameKeyframe: a zero denominator gives 0 and sets *degenerate. The flag is
// only ever set here, never cleared, so one flag collects every failed division of a frame.
float quotient(float numerator, float denominator, bool* degenerate)
{
    if (denominator == 0.0f) {
        *degenerate = true;
        return 0.0f;
    }
    return numerator / denominator;
}

// A sprite keyframe at the given frame index that only switches the part's visibility; its other
// sprite fields keep the values from defaultKeyframeFor.
Animation::Keyframe visibilityKey(uint32_t index, bool visible)
{
    Animation::Keyframe keyframe = Animation::defaultKeyframeFor(Animation::Sprite);
    keyframe.index = index;
    keyframe.sprite.visible = visible;
    return keyframe;
}

// Every imported record shares these settings: level scope, the engine's FRAMERATE, lastState
// "any" and the animation's loopAt, which is -1 when the loopAt attribute is missing.
std::unique_ptr<Animation::Def> newDef(Animation::Type type, int32_t loopAt)
{
    auto def = std::make_unique<Animation::Def>();
    def->scope = FixedSymbolize("level");
    def->type = type;
    def->loopAt = loopAt;
    def->frameRate = Animation::FRAMERATE;
    def->lastState = FixedSymbolize("any");
    return def;
}

} // namespace

// ---- Names --------------------------------------------------------------------

bool SpriteSheetImporter::isSafeName(const char* name)
{
    // Refuses null, empty, and any name holding ".." anywhere (so "a..b" too), then any path
    // separator, ASCII control character or DEL; every other byte, non-ASCII included, is allowed.
    if (!name || !*name || std::strstr(name, ".."))
        return false;
    for (const char* c = name; *c; ++c) {
        if (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    }
    return true;
}

std::string SpriteSheetImporter::capitalised(const char* name)
{
    // A null name gives an empty string; subtracting 32 turns an ASCII lower-case letter into its
    // upper case, so "arm" becomes "Arm".
    std::string text(name ? name : "");
    // Only a lower-case letter has an upper-case form; other first
    // characters stay as they are.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
    return text;
}

std::string SpriteSheetImporter::templatesPath(const char* levelName)
{
    // Without a project data folder there is nowhere to write, so the empty result tells import()
    // to stop.
    const char* project = System::projectResourcePath();
    if (!project) {
        VRN_LOG(Warning, "%s: no project data folder; nothing imported", logPrefix);
        return std::string();
    }
    if (refuseName("level", levelName, "the current game state"))
        return std::string();
    // Joined as is: a project path "P/" and the level "forest" give
    // "P/levels/forest.templates.xml", so the project path must end in its separator.
    return std::string(project) + "levels/" + levelName + ".templates.xml";
}

// ---- The node template ----------------------------------------------------------------

std::unique_ptr<TiXmlElement> SpriteSheetImporter::buildTemplate(const TiXmlDocument& sheets,
                                                                  const char* characterName)
{
    // The raw name must be plain, and its capitalised form must be an element name, because that
    // form becomes the component element's tag below.
    if (refuseName("character", characterName, "the import"))
        return nullptr;
    if (!isElementName(capitalised(characterName))) {
        VRN_LOG(Warning, "%s: character \"%s\" does not give a component element name; nothing imported",
                         logPrefix, characterName);
        return nullptr;
    }

    // Fixed root settings: every template gets scale "0.05 0.05", an AnimationController naming
    // the character, and an empty element tagged with the capitalised character name.
    auto root = std::make_unique<TiXmlElement>("node");
    root->SetAttribute("templateName", characterName);
    root->SetAttribute("scale", "0.05 0.05");
    TiXmlElement controller("AnimationController");
    controller.SetAttribute("characterName", characterName);
    root->InsertEndChild(controller);
    root->InsertEndChild(TiXmlElement(capitalised(characterName)));

    const TiXmlElement* sheetRoot = sheets.RootElement();
    // Only the first element under the sheets root is read, and each of its child elements is one
    // part; a missing root or first child gives a template with no parts.
    const TiXmlElement* textures = sheetRoot ? sheetRoot->FirstChildElement() : nullptr;
    // One renderer element whose attributes each part sets anew, so a part
    // without "zIndex" keeps the layer order of the last part that had one.
    TiXmlElement sprite("SpriteRenderer");
    for (const TiXmlElement* texture = textures ? textures->FirstChildElement() : nullptr; texture;
         texture = texture->NextSiblingElement()) {
        const char* partName = texture->Attribute("name");
        // One refused part name aborts the whole template, so no partial template ever reaches the
        // file.
        if (refuseName("part", partName, "sheets.xml"))
            return nullptr;
        const float width = partNumber(texture, "width", partName);
        const float height = partNumber(texture, "height", partName);
        const float registrationX = partNumber(texture, "registrationPointX", partName);
        const float registrationY = partNumber(texture, "registrationPointY", partName);

        // TinyXML's InsertEndChild stores a copy, so each element is filled completely before it
        // is inserted: sprite into renderer, then renderer into part, then part into root. An
        // earlier insert would leave the later attributes out of the stored copy.
        TiXmlElement part("node");
        part.SetAttribute("name", partName);
        part.InsertEndChild(TiXmlElement("NodeAnimator"));
        TiXmlElement renderer("node");
        renderer.SetAttribute("name", "renderer");
        // Offsets the renderer from the part node by the registration point, measured from the
        // sprite's centre. Width 40, height 20 and registration (10, 5) give position (10, -5).
        renderer.SetAttribute("position",
                              v2Text(glm::vec2(width / 2 - registrationX, registrationY - height / 2)));
        // The texture name joins the raw character name and the capitalised part name, so "hero"
        // and "arm" give "heroArm".
        sprite.SetAttribute("texture", std::string(characterName) + capitalised(partName));
        if (const char* zIndex = texture->Attribute("zIndex"))
            sprite.SetAttribute("layerZ", zIndex);
        sprite.SetAttribute("size", v2Text(glm::vec2(width, height)));
        renderer.InsertEndChild(sprite);
        part.InsertEndChild(renderer);
        root->InsertEndChild(part);
    }
    return root;
}

bool SpriteSheetImporter::replaceTemplate(TiXmlDocument* templates, const TiXmlElement& characterTemplate,
                                          const char* characterName)
{
    // A null document, a document without a root, or a null name leaves the document untouched and
    // returns false.
    TiXmlElement* root = templates ? templates->RootElement() : nullptr;
    if (!root || !characterName)
        return false;
    for (TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const char* name = element->Attribute("templateName");
        if (name && std::strcmp(name, characterName) == 0) {
            // TinyXML's RemoveChild deletes the element, so the loop stops at once rather than
            // stepping on from it; only the first match is removed.
            root->RemoveChild(element);
            break;
        }
    }
    // The new template goes last whether or not one was replaced, so re-importing a character
    // moves its template to the end.
    root->InsertEndChild(characterTemplate);
    return true;
}

// ---- Animations ---------------------------------------------------------------------------

Animation::Keyframe SpriteSheetImporter::frameKeyframe(const TiXmlElement* frame)
{
    // Starts from the transformation defaults and the identity matrix, so any attribute missing
    // from the frame keeps its identity value.
    Animation::Keyframe keyframe = Animation::defaultKeyframeFor(Animation::Transformation);
    float matrix[4] = {1.0f, 0.0f, 0.0f, 1.0f}; // a, b, c, d
    float tx = 0.0f;
    float ty = 0.0f;
    unsigned index = 0;
    for (const TiXmlAttribute* attribute = frame ? frame->FirstAttribute() : nullptr; attribute;
         attribute = attribute->Next()) {
        const char* name = attribute->Name();
        const char* value = attribute->Value();
        if (std::strcmp(name, "tx") == 0)
            StringUtils::to(&tx, value);
        else if (std::strcmp(name, "ty") == 0)
            StringUtils::to(&ty, value);
        else if (std::strcmp(name, "index") == 0)
            StringUtils::to(&index, value);
        else if (name[0] >= 'a' && name[0] <= 'd') // the exporter's "a" to "d", known by their first letter
            StringUtils::to(&matrix[name[0] - 'a'], value);
    }

    const float a = matrix[0], b = matrix[1], c = matrix[2], d = matrix[3];
    keyframe.index = index;
    // The exporter's ty is negated; tx is used as it is.
    keyframe.transformation.position = glm::vec2(tx, -ty);
    // Decomposes the 2x2 matrix into rotation, scale and shear. Identity (1,0,0,1): s = 2, length
    // = 2, x = y = 2, p = 0, so rotation 0, scale (1, 1), shear (0, 0). A quarter turn (0,1,-1,0):
    // s = 0, length = 2, rotation atan2(1, 0) = π/2, x = y = 2, scale (1, 1). Uniform scale
    // (2,0,0,2): length 4, x = y = 8, scale (2, 2).
    const float s = a + d;
    const float length = std::sqrt((c - b) * (c - b) + s * s);
    const float x = a * a + b * (b - c) + a * d;
    const float y = c * c + d * (a + d) - b * c;
    const float p = a * c + b * d;
    bool degenerate = false;
    // A mirror such as (-1,0,0,1) makes s and c - b both 0, so length is 0. Every quotient over it
    // reads 0, giving rotation atan2(0, 0) = 0 and scale (0, 0); x and y are 0 as well, so both
    // shears also read 0.
    keyframe.transformation.rotation =
        std::atan2(quotient(b - c, length, &degenerate), quotient(s, length, &degenerate));
    keyframe.transformation.scale = glm::vec2(quotient(x, length, &degenerate), quotient(y, length, &degenerate));
    keyframe.transformation.shear = glm::vec2(quotient(p, x, &degenerate), quotient(p, y, &degenerate));
    if (degenerate)
        VRN_LOG(Warning, "%s: frame %u has a transform without a rotation and scale (a flip or a collapse); "
                         "its undefined parts read as 0",
                         logPrefix, index);
    return keyframe;
}

std::vector<Animation::Keyframe> SpriteSheetImporter::visibilityKeyframes(
    const std::vector<Animation::Keyframe>& keyframes, int frameCount)
{
    std::vector<Animation::Keyframe> out;
    // A part with no keyframes is hidden for the whole animation by a single hide key at frame 0.
    if (keyframes.empty()) {
        out.push_back(visibilityKey(0, false));
        return out;
    }
    // previous starts at -1 so that a first keyframe at 0 counts as contiguous. Indices 0, 1, 2
    // with frameCount 5 give show at 0 and hide at 3. Indices 2, 3 with frameCount 4 give hide at
    // 0 and show at 2, with nothing after, since 3 is the last frame.
    int64_t previous = -1;
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        const int64_t index = keyframes[i].index;
        // A contiguous index adds nothing except the opening show at 0. A gap hides from the frame
        // after the previous key and shows again at this key, so indices 0, 1, 4 give show 0, hide
        // 2, show 4.
        if (index == previous + 1) {
            if (previous == -1)
                out.push_back(visibilityKey(0, true));
        } else {
            out.push_back(visibilityKey(static_cast<uint32_t>(previous + 1), false));
            out.push_back(visibilityKey(static_cast<uint32_t>(index), true));
        }
        // After the last keyframe the part is hidden from the next frame on, unless that keyframe
        // sits on the animation's last frame.
        if (i + 1 == keyframes.size() && index != static_cast<int64_t>(frameCount) - 1)
            out.push_back(visibilityKey(static_cast<uint32_t>(index + 1), false));
        previous = index;
    }
    return out;
}

bool SpriteSheetImporter::buildAnimations(const TiXmlDocument& animations, const char* characterName,
                                          std::vector<NamedDef>* out)
{
    // out is emptied on entry and again on every refusal, so a false result never leaves partial
    // records behind.
    out->clear();
    if (refuseName("character", characterName, "the import"))
        return false;
    const TiXmlElement* root = animations.RootElement();
    for (const TiXmlElement* animation = root ? root->FirstChildElement() : nullptr; animation;
         animation = animation->NextSiblingElement()) {
        const char* animationName = animation->Attribute("name");
        if (refuseName("animation", animationName, "animations.xml")) {
            out->clear();
            return false;
        }
        // A missing frameCount gives 0, which no keyframe count is below, so no visibility
        // animation is made for that animation.
        const int loopAt = intAttribute(animation, "loopAt", -1);
        const int frameCount = intAttribute(animation, "frameCount", 0);
        for (const TiXmlElement* part = animation->FirstChildElement(); part; part = part->NextSiblingElement()) {
            const char* partName = part->Attribute("name");
            if (refuseName("part", partName, "animations.xml")) {
                out->clear();
                return false;
            }
            // Records are named "<character>.<part>.<animation>" for motion and
            // "<character>.<part>.renderer.<animation>" for visibility, e.g. "hero.arm.walk" and
            // "hero.arm.renderer.walk"; "renderer" is the name buildTemplate gives each part's
            // renderer node.
            const std::string stem = std::string(characterName) + "." + partName + ".";

            NamedDef motion;
            motion.def = newDef(Animation::Transformation, loopAt);
            for (const TiXmlElement* frame = part->FirstChildElement(); frame; frame = frame->NextSiblingElement())
                motion.def->keyframes.push_back(frameKeyframe(frame));
            motion.name = FixedSymbolize((stem + animationName).c_str());
            // Compares the number of keyframes with frameCount, not their indices: 3 keyframes in
            // a 5-frame animation get a visibility animation whatever their indices are.
            const bool leavesFramesOut = static_cast<int64_t>(motion.def->keyframes.size()) < frameCount;
            std::vector<Animation::Keyframe> visibility;
            // The visibility keys are built before motion is moved into out, because the
            // moved-from unique_ptr is left empty.
            if (leavesFramesOut)
                visibility = visibilityKeyframes(motion.def->keyframes, frameCount);
            out->push_back(std::move(motion));

            if (leavesFramesOut) {
                NamedDef shown;
                shown.def = newDef(Animation::Sprite, loopAt);
                shown.def->keyframes = std::move(visibility);
                shown.name = FixedSymbolize((stem + "renderer." + animationName).c_str());
                out->push_back(std::move(shown));
            }
        }
    }
    return true;
}

// ---- The whole import --------------------------------------------------------------------

bool SpriteSheetImporter::importForCurrentLevel(const char* characterName, const char* folder)
{
    // Only a running level that has a name has a templates file to write into.
    const LevelState* level = Singleton<GameStateManager>::instance()->currentLevel();
    if (!level || !level->levelName) {
        VRN_LOG(Warning, "%s: no level is running, so there is no templates file; nothing imported", logPrefix);
        return false;
    }
    return import(characterName, folder, level->levelName);
}

bool SpriteSheetImporter::import(const char* characterName, const char* folder, const char* levelName)
{
    // An empty path means templatesPath has already refused and logged, so importInto is not
    // called.
    const std::string path = templatesPath(levelName);
    return !path.empty() && importInto(characterName, folder, path.c_str());
}

bool SpriteSheetImporter::importInto(const char* characterName, const char* folder, const char* templatesPath)
{
    // The character name is checked here too, because importInto can be called directly with any
    // path.
    if (refuseName("character", characterName, "the import") || !templatesPath)
        return false;
    // The folder is joined as is, so it needs its own trailing separator; a null folder leaves
    // just "<character>/".
    const std::string source = std::string(folder ? folder : "") + characterName + "/";

    // Everything is read and checked before the templates file is touched.
    TiXmlDocument sheets;
    if (!XmlUtils::loadDocument(&sheets, (source + "sheets.xml").c_str())) {
        VRN_LOG(Warning, "%s: no sheets for \"%s\"; nothing imported", logPrefix, characterName);
        return false;
    }
    std::unique_ptr<TiXmlElement> characterTemplate = buildTemplate(sheets, characterName);
    if (!characterTemplate)
        return false;
    std::vector<NamedDef> definitions;
    TiXmlDocument animations;
    // Any failure to load animations.xml counts as having no animations: the template is still
    // written and no records are requested. A file that loads but holds a refused name aborts the
    // import instead.
    if (XmlUtils::loadDocument(&animations, (source + "animations.xml").c_str())) {
        if (!buildAnimations(animations, characterName, &definitions))
            return false;
    } else {
        VRN_LOG(Warning, "%s: no animations for \"%s\"; only its template is imported", logPrefix, characterName);
    }

    // A templates file that exists but does not parse is never overwritten.
    TiXmlDocument templates;
    if (File::exists(templatesPath)) {
        if (!XmlUtils::loadDocument(&templates, templatesPath)) {
            VRN_LOG(Warning, "%s: \"%s\" is left as it is; nothing imported", logPrefix, templatesPath);
            return false;
        }
    } else {
        VRN_LOG(Info, "%s: creating \"%s\"", logPrefix, templatesPath);
        // A missing templates file starts as a document with a bare "templates" root, so
        // replaceTemplate has a root to append to.
        templates.InsertEndChild(TiXmlElement("templates"));
    }
    if (!replaceTemplate(&templates, *characterTemplate, characterName)) {
        VRN_LOG(Warning, "%s: \"%s\" has no root element; nothing imported", logPrefix, templatesPath);
        return false;
    }
    // Printed with tab indents and "\n" line breaks on every platform, then written in a single
    // save.
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    templates.Accept(&printer);
    if (!File::save(templatesPath, printer.CStr(), static_cast<int>(printer.Size()))) {
        VRN_LOG(Error, "%s: cannot write \"%s\"; nothing imported", logPrefix, templatesPath);
        return false;
    }

    // Records are requested only after the file is saved, so any earlier failure leaves the
    // animation manager unchanged. release() ends this function's ownership, and the raw pointer
    // goes to requestResource.
    AnimationManager* manager = Singleton<AnimationManager>::instance();
    for (NamedDef& definition : definitions)
        manager->requestResource(definition.name, definition.def.release());
    VRN_LOG(Info, "%s: imported \"%s\" into \"%s\" with %zu animations", logPrefix, characterName, templatesPath,
                     definitions.size());
    return true;
}

} // namespace VRN
