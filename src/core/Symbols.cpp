/*
 * Maps engine names to interned symbols through SymbolTable. Symbolize trims and interns into the
 * level set, the Fixed calls work on the fixed set, and the Is checks compare addresses rather
 * than texts. A static table pairs each global of namespace Symbols with its text.
 * createSymbolDatabase fills those globals with fixed symbols. RemoveFixedSymbol and
 * ClearFixedSymbols set the matching globals back to null before the stored strings are removed,
 * so no global is left naming a removed string. The globals start null, so createSymbolDatabase
 * has to run before any of them is read.
 */
#include "core/Symbols.h"

#include "platform/text/SymbolTable.h"
#include "utils/StringUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Pairs the address of a global with the text interned into it; holding the global by pointer lets
// the loops below write it in place.
struct DatabaseEntry {
    const char** global;
    const char* text;
};

// In creation order.
const DatabaseEntry database[] = {
    {&Symbols::alarm, "alarm"},
    {&Symbols::alarmPostponed, "alarmPostponed"},
    {&Symbols::alarmWarning, "alarmWarning"},
    {&Symbols::angle, "angle"},
    {&Symbols::animation, "animation"},
    {&Symbols::AnimationEditor, "AnimationEditor"},
    {&Symbols::any, "any"},
    {&Symbols::blendColor, "blendColor"},
    {&Symbols::Box2dBody, "Box2dBody"},
    {&Symbols::builtinFlat, "builtinFlat"},
    {&Symbols::bundle, "bundle"},
    {&Symbols::camera1, "camera1"},
    {&Symbols::camera2, "camera2"},
    {&Symbols::collisionCategories, "collisionCategories"},
    {&Symbols::collisionGroups, "collisionGroups"},
    {&Symbols::cols, "cols"},
    {&Symbols::Component, "Component"},
    {&Symbols::Configuration, "Configuration"},
    {&Symbols::configuration, "configuration"},
    {&Symbols::copy, "copy"},
    {&Symbols::cut, "cut"},
    {&Symbols::defaultEditorMaterial, "defaultEditorMaterial"},
    {&Symbols::defaultMaterial, "defaultMaterial"},
    {&Symbols::defaultSkin, "defaultSkin"},
    {&Symbols::defaultShader, "defaultShader"},
    {&Symbols::defaultSound, "defaultSound"},
    {&Symbols::defaultTexture, "defaultTexture"},
    {&Symbols::deleted, "deleted"},
    {&Symbols::dontDraw, "dontDraw"},
    {&Symbols::dstBlendFactor, "dstBlendFactor"},
    {&Symbols::enableBlending, "enableBlending"},
    {&Symbols::enableTexture, "enableTexture"},
    {&Symbols::environment, "environment"},
    {&Symbols::English, "English"},
    {&Symbols::falseSymbol, "false"},
    {&Symbols::filename, "filename"},
    {&Symbols::font, "font"},
    {&Symbols::forcegrid, "forcegrid"},
    {&Symbols::forces, "forces"},
    {&Symbols::fragmentProgram, "fragmentProgram"},
    {&Symbols::frame, "frame"},
    {&Symbols::frameRate, "frameRate"},
    {&Symbols::German, "German"},
    {&Symbols::VarnelDirectorsCam, "VarnelDirectorsCam"},
    {&Symbols::global, "global"},
    {&Symbols::gshShader, "gshShader"},
    {&Symbols::index, "index"},
    {&Symbols::language, "language"},
    {&Symbols::lastState, "lastState"},
    {&Symbols::level, "level"},
    {&Symbols::levelStarted, "levelStarted"},
    {&Symbols::limitEnabled, "limitEnabled"},
    {&Symbols::limits, "limits"},
    {&Symbols::lineWidth, "lineWidth"},
    {&Symbols::loop, "loop"},
    {&Symbols::loopAt, "loopAt"},
    {&Symbols::master, "master"},
    {&Symbols::Material, "Material"},
    {&Symbols::material, "material"},
    {&Symbols::maxMotorTorque, "maxMotorTorque"},
    {&Symbols::movingTexturedAlpha, "movingTexturedAlpha"},
    {&Symbols::music, "music"},
    {&Symbols::name, "name"},
    {&Symbols::Node, "Node"},
    {&Symbols::node, "node"},
    {&Symbols::NodeDef, "Node::Def"},
    {&Symbols::NodeDefposition, "Node::Def.position"},
    {&Symbols::NodeDefrotation, "Node::Def.rotation"},
    {&Symbols::NodeDefscale, "Node::Def.scale"},
    {&Symbols::NodeDefshear, "Node::Def.shear"},
    {&Symbols::nodeName, "nodeName"},
    {&Symbols::numChannels, "numChannels"},
    {&Symbols::particleTexture, "particleTexture"},
    {&Symbols::pivot, "pivot"},
    {&Symbols::pointSize, "pointSize"},
    {&Symbols::position, "position"},
    {&Symbols::preMultiplyAlpha, "preMultiplyAlpha"},
    {&Symbols::project, "project"},
    {&Symbols::radius, "radius"},
    {&Symbols::Resource, "Resource"},
    {&Symbols::root, "root"},
    {&Symbols::rotation, "rotation"},
    {&Symbols::rows, "rows"},
    {&Symbols::scale, "scale"},
    {&Symbols::shader, "shader"},
    {&Symbols::size, "size"},
    {&Symbols::sound, "sound"},
    {&Symbols::speed, "speed"},
    {&Symbols::spriteAnimator, "spriteAnimator"},
    {&Symbols::SpriteRenderer, "SpriteRenderer"},
    {&Symbols::srcBlendFactor, "srcBlendFactor"},
    {&Symbols::state, "state"},
    {&Symbols::target, "target"},
    {&Symbols::temp, "temp"},
    {&Symbols::Template, "Template"},
    {&Symbols::texture, "texture"},
    {&Symbols::textureScale, "textureScale"},
    {&Symbols::textured, "textured"},
    {&Symbols::time, "time"},
    {&Symbols::trackForce, "trackForce"},
    {&Symbols::trackObject, "trackObject"},
    {&Symbols::transformation, "transformation"},
    {&Symbols::trueSymbol, "true"},
    {&Symbols::type, "type"},
    {&Symbols::u_blendcolor, "u_blendcolor"},
    {&Symbols::useKeyColor, "useKeyColor"},
    {&Symbols::user, "user"},
    {&Symbols::vertexProgram, "vertexProgram"},
    {&Symbols::viewPort, "viewPort"},
    {&Symbols::visible, "visible"},
    {&Symbols::world, "world"},
    {&Symbols::worldFrame, "worldFrame"},
    {&Symbols::wrapMode, "wrapMode"},
    {&Symbols::zoomRange, "zoomRange"},
};

// Keeps the globals from dangling once their strings are freed.
void forgetGlobal(const char* stored)
{
    // Matches by address, not by text, and checks every entry, so each global that holds this
    // exact pointer is set back to null.
    for (const DatabaseEntry& entry : database) {
        if (*entry.global == stored)
            *entry.global = nullptr;
    }
}

} // namespace

namespace VRN {

const char* Symbolize(const char* text)
{
    // A null text returns at once, without touching the table.
    if (!text)
        return nullptr;
    // Longer texts are cut to their first 511 bytes.
    char buffer[512];
    // strnlen stops at 512, so a length of 512 means no terminator lies within the buffer's size.
    // For example, a 600-byte text gives 512, misses the fast path below, and is cut to 511 bytes.
    std::size_t length = strnlen(text, sizeof buffer);
    // Most texts are neither cut nor trimmed: interned as they stand.
    if (length > 0 && length < sizeof buffer && !StringUtils::isWhite(text[0])
        && !StringUtils::isWhite(text[length - 1]))
        return SymbolTable::intern(text);
    // The cap leaves one byte for the terminator. For example, " node" has length 5, is copied
    // whole and trims to "node".
    length = std::min(length, sizeof buffer - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    // The trimmed text lies inside the local buffer; what is returned is the interned symbol, not
    // this pointer.
    const char* trimmed = StringUtils::trim(buffer);
    // An empty text, or one of only white space, ends here as null. For example, "" has length 0,
    // misses the fast path and trims to nothing.
    if (!*trimmed)
        return nullptr;
    return SymbolTable::intern(trimmed);
}

// Hands the text to SymbolTable::fixed unchanged, with no length cap or trim as in Symbolize;
// createSymbolDatabase goes through here for each table entry.
const char* FixedSymbolize(const char* text) { return SymbolTable::fixed(text); }

const char* FindSymbol(const char* text)
{
    // A pure lookup through SymbolTable::findAny: nothing is interned, so a text never interned
    // gives null.
    return SymbolTable::findAny(text);
}

const char* FindFixedSymbol(const char* text) { return SymbolTable::findFixed(text); }

// Null and empty pointers are refused before the lookup. findAny returns the stored copy, so a
// stack buffer holding "node" finds the symbol but still compares unequal and gives false.
bool IsSymbol(const char* pointer)
{
    // A text is in one set at most: a fixed name leaves the level set.
    return pointer && *pointer && SymbolTable::findAny(pointer) == pointer;
}

// Same test against the fixed set only, so a pointer that is a level symbol gives false.
bool IsFixedSymbol(const char* pointer) { return pointer && *pointer && SymbolTable::findFixed(pointer) == pointer; }

// Touches only the level set; the globals are not checked, as createSymbolDatabase fills them
// through FixedSymbolize alone.
void RemoveSymbol(const char* text) { SymbolTable::removeLevel(text); }

void RemoveFixedSymbol(const char* text)
{
    // The text is looked up first because the globals hold the stored address; the text passed in
    // may be an equal copy elsewhere. A text that is not fixed changes nothing.
    if (const char* stored = SymbolTable::findFixed(text)) {
        // The globals are cleared before the stored string is removed, so none is left holding its
        // address.
        forgetGlobal(stored);
        SymbolTable::removeFixed(stored);
    }
}

// Empties only the level set; fixed symbols and the globals of namespace Symbols stay as they are.
void ClearSymbols() { SymbolTable::clearLevel(); }

void ReserveLevelSymbols(std::size_t count, std::size_t bytes) { SymbolTable::reserveLevel(count, bytes); }

void ClearFixedSymbols()
{
    // Every global is reset unconditionally before the fixed set is freed, since each may hold a
    // fixed symbol.
    for (const DatabaseEntry& entry : database)
        *entry.global = nullptr;
    SymbolTable::clearFixed();
}

} // namespace VRN

namespace Symbols {

// Each global stays null until createSymbolDatabase assigns its fixed symbol, and becomes null
// again after ClearFixedSymbols or RemoveFixedSymbol of its text.
const char* alarm = nullptr;
const char* alarmPostponed = nullptr;
const char* alarmWarning = nullptr;
const char* angle = nullptr;
const char* animation = nullptr;
const char* AnimationEditor = nullptr;
const char* any = nullptr;
const char* blendColor = nullptr;
const char* Box2dBody = nullptr;
const char* builtinFlat = nullptr;
const char* bundle = nullptr;
const char* camera1 = nullptr;
const char* camera2 = nullptr;
const char* collisionCategories = nullptr;
const char* collisionGroups = nullptr;
const char* cols = nullptr;
const char* Component = nullptr;
const char* Configuration = nullptr;
const char* configuration = nullptr;
const char* copy = nullptr;
const char* cut = nullptr;
const char* defaultEditorMaterial = nullptr;
const char* defaultMaterial = nullptr;
const char* defaultSkin = nullptr;
const char* defaultShader = nullptr;
const char* defaultSound = nullptr;
const char* defaultTexture = nullptr;
const char* deleted = nullptr;
const char* dontDraw = nullptr;
const char* dstBlendFactor = nullptr;
const char* enableBlending = nullptr;
const char* enableTexture = nullptr;
const char* environment = nullptr;
const char* English = nullptr;
const char* falseSymbol = nullptr;
const char* filename = nullptr;
const char* font = nullptr;
const char* forcegrid = nullptr;
const char* forces = nullptr;
const char* fragmentProgram = nullptr;
const char* frame = nullptr;
const char* frameRate = nullptr;
const char* German = nullptr;
const char* VarnelDirectorsCam = nullptr;
const char* global = nullptr;
const char* gshShader = nullptr;
const char* index = nullptr;
const char* language = nullptr;
const char* lastState = nullptr;
const char* level = nullptr;
const char* levelStarted = nullptr;
const char* limitEnabled = nullptr;
const char* limits = nullptr;
const char* lineWidth = nullptr;
const char* loop = nullptr;
const char* loopAt = nullptr;
const char* master = nullptr;
const char* Material = nullptr;
const char* material = nullptr;
const char* maxMotorTorque = nullptr;
const char* movingTexturedAlpha = nullptr;
const char* music = nullptr;
const char* name = nullptr;
const char* Node = nullptr;
const char* node = nullptr;
const char* NodeDef = nullptr;
const char* NodeDefposition = nullptr;
const char* NodeDefrotation = nullptr;
const char* NodeDefscale = nullptr;
const char* NodeDefshear = nullptr;
const char* nodeName = nullptr;
const char* numChannels = nullptr;
const char* particleTexture = nullptr;
const char* pivot = nullptr;
const char* pointSize = nullptr;
const char* position = nullptr;
const char* preMultiplyAlpha = nullptr;
const char* project = nullptr;
const char* radius = nullptr;
const char* Resource = nullptr;
const char* root = nullptr;
const char* rotation = nullptr;
const char* rows = nullptr;
const char* scale = nullptr;
const char* shader = nullptr;
const char* size = nullptr;
const char* sound = nullptr;
const char* speed = nullptr;
const char* spriteAnimator = nullptr;
const char* SpriteRenderer = nullptr;
const char* srcBlendFactor = nullptr;
const char* state = nullptr;
const char* target = nullptr;
const char* temp = nullptr;
const char* Template = nullptr;
const char* texture = nullptr;
const char* textureScale = nullptr;
const char* textured = nullptr;
const char* time = nullptr;
const char* trackForce = nullptr;
const char* trackObject = nullptr;
const char* transformation = nullptr;
const char* trueSymbol = nullptr;
const char* type = nullptr;
const char* u_blendcolor = nullptr;
const char* useKeyColor = nullptr;
const char* user = nullptr;
const char* vertexProgram = nullptr;
const char* viewPort = nullptr;
const char* visible = nullptr;
const char* world = nullptr;
const char* worldFrame = nullptr;
const char* wrapMode = nullptr;
const char* zoomRange = nullptr;

void createSymbolDatabase()
{
    // Walks the table in order and stores each returned fixed symbol in its global. A global's
    // name and its text can differ: falseSymbol receives "false", and NodeDef receives
    // "Node::Def".
    for (const DatabaseEntry& entry : database)
        *entry.global = VRN::FixedSymbolize(entry.text);
}

} // namespace Symbols
