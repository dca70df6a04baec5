/*
 * Loads force grids, one 2D force per grid point, for levels. A "forcegrid" element's "cells"
 * attribute is read and checked. Then the level's binary file is read, else its text file, else
 * the forces stay zero. All of this goes into a Def the caller owns. load and reconfigure copy a
 * Def's cells and forces into a registered resource. The built-in default grid registered at
 * construction stays available until unloadAll. The readers and parsers are static and use only
 * their arguments, so they run without a scene.
 */
#include "components/geometry/ForceGridResourceManager.h"

#include "core/Initializer.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/LevelState.h"
#include "core/properties/Property.h"
#include "platform/Logger.h"
#include "platform/system/File.h"
#include "utils/DataLimits.h"

#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace VRN {

// Level files request these as <forcegrid> elements.
VRN_REGISTER_RESOURCE_KIND(ForceGridResourceManager, "forcegrid", "")

namespace {

// 666 x 666: the grid over the default camera frame at the default cell size.
constexpr uint32_t DefaultGridPoints = 443556u;

// atoi's value for the decimal number at text, without its overflow.
int32_t leadingInt(const char* text)
{
    // strtol skips leading blanks itself and stops at the first non-digit, so "12 34" gives 12 and
    // text without a number gives 0. Where long is wider than 32 bits, "99999999999" clamps to
    // INT_MAX instead of overflowing the cast.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int32_t>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// These are the six characters the C locale's isspace accepts, tested without a locale lookup.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

float readFloat(uint32_t word)
{
    float value;
    // Copying the bits through memcpy reinterprets the word as a float without breaking aliasing
    // rules.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Records are little-endian whatever the machine.
float littleEndianFloat(const unsigned char* bytes)
{
    // Byte 0 is the lowest, so bytes 00 00 80 3F assemble to 0x3F800000, the binary32 value 1.0.
    return readFloat(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24);
}

} // namespace

void ForceGridResource::preMain()
{
    // Property defaults come from default-constructed objects. The resource's cells default to 10
    // x 10 from its member initializer, while a Def's cells start at 0 x 0, so the Def table names
    // 10 x 10 explicitly.
    static const Def defaults;
    static const ForceGridResource resourceDefaults;
    PropertyTable<ForceGridResource>("ForceGridResource")
        .member(&ForceGridResource::forces, PropertyType::V2fArray, "forces", resourceDefaults.forces)
        .member(&ForceGridResource::cells, PropertyType::V2u, "cells", resourceDefaults.cells);
    PropertyTable<Def>("ForceGridResource::Def")
        .member(&Def::forces, PropertyType::V2fArray, "forces", defaults.forces)
        .member(&Def::cells, PropertyType::V2u, "cells", glm::uvec2(10u, 10u));
}

void ForceGridResource::fromDef(const Def& def)
{
    // The Def's scope is not copied; only the grid size and the forces are.
    cells = def.cells;
    forces = def.forces;
}

void ForceGridResource::copyFrom(const ForceGridResource& other)
{
    cells = other.cells;
    forces = other.forces;
}

ForceGridResourceManager::ForceGridResourceManager()
{
    defaultName = FixedSymbolize("defaultForceGridResource");
    registerDefault();
}

void ForceGridResourceManager::registerDefault()
{
    // Registering only when absent keeps a second call from adding a duplicate default.
    if (getIfLoaded(defaultName))
        return;
    // Built in, so lookups of unknown names always answer a grid.
    auto* grid = new ForceGridResource();
    grid->persistent = true;
    registerResource(defaultName, grid);
}

ForceGridResourceManager::~ForceGridResourceManager()
{
    unloadAll();
}

glm::uvec2 ForceGridResourceManager::readCells(const char* text)
{
    // A missing attribute value reads as 0 x 0, which validCells refuses.
    if (!text)
        return glm::uvec2(0u);
    while (isBlank(*text))
        ++text;
    // Example: "  12 34" skips the blanks, takes 12, finds the space after it and reads 34, giving
    // (12, 34). "12\t34" has no space, so the rows stay 0. A negative number wraps to a large
    // unsigned value.
    glm::uvec2 cells(static_cast<uint32_t>(leadingInt(text)), 0u);
    // Only a space separates the two numbers; leadingInt skips any further blanks after it.
    const char* space = std::strchr(text, ' ');
    if (space)
        cells.y = static_cast<uint32_t>(leadingInt(space + 1));
    return cells;
}

bool ForceGridResourceManager::validCells(glm::uvec2 cells)
{
    const uint32_t count = cells.x * cells.y; // as u32, wrapping
    // Example: 1 x 1 and 0 x 5 give counts below 2 and are refused, and so is 666 x 666.
    return count >= 2u && count != DefaultGridPoints;
}

std::string ForceGridResourceManager::fileLevelName(const char* fullName)
{
    if (!fullName)
        return std::string();
    // Example: "world1.forest.night" gives "forest.night", and "forest" stays "forest". ".hidden"
    // also stays whole, because its stop is the first character.
    const char* stop = std::strchr(fullName, '.');
    if (!stop || stop == fullName)
        return fullName;
    return stop + 1;
}

void ForceGridResourceManager::parseBinary(const char* data, std::size_t size, glm::uvec2 cells,
                                           std::vector<glm::vec2>& forces, const char* path)
{
    const std::size_t count = std::size_t(cells.x) * cells.y;
    forces.assign(count, glm::vec2(0.0f));
    // Example: a 20-byte file for 2 x 2 cells holds 20 / 8 = 2 whole records. The warning is
    // logged, forces 2 and 3 stay zero, and the last 4 bytes are ignored.
    const std::size_t records = size / 8 < count ? size / 8 : count;
    if (records < count)
        VRN_LOG(Warning, "force grid %s holds %zu of %zu records; the rest are zero", path, records, count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // Records fill forces in file order, so the file's row-major, bottom-row-first layout becomes
    // the vector's layout.
    for (std::size_t i = 0; i < records; ++i)
        forces[i] = glm::vec2(littleEndianFloat(bytes + 8 * i), littleEndianFloat(bytes + 8 * i + 4));
}

void ForceGridResourceManager::parseText(const char* data, std::size_t size, std::vector<glm::vec2>& forces,
                                         const char* path)
{
    const char* end = data + size;
    std::string line;
    unsigned lineNumber = 0;
    // Lines are split on '\n' only; a trailing '\r' is stripped below. Empty lines still count
    // toward lineNumber in messages.
    for (const char* start = data; start < end;) {
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', std::size_t(end - start)));
        const char* lineEnd = feed ? feed : end;
        ++lineNumber;
        // Its own zero-terminated copy: strtod must not read past the line.
        line.assign(start, lineEnd);
        start = feed ? feed + 1 : end;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.size() == 1) {
            VRN_LOG(Warning, "force grid %s line %u: one character, no vector", path, lineNumber);
            continue;
        }
        const char* text = line.c_str();
        // The first character is a lead-in (a blank or a bracket), skipped unread.
        for (const char* piece = text + 1;;) {
            const char* x = piece;
            while (isBlank(*x))
                ++x;
            char* after = nullptr;
            const float vx = std::strtof(x, &after);
            // The y is looked for after the first space following the x; without a parsed x there
            // is no vector.
            const char* space = after != x ? std::strchr(x, ' ') : nullptr;
            char* yEnd = nullptr;
            const float vy = space ? std::strtof(space + 1, &yEnd) : 0.0f;
            // yEnd equal to space + 1 means strtof found no number after the space.
            if (!space || yEnd == space + 1) {
                VRN_LOG(Warning, "force grid %s line %u: \"%.40s\" is no vector \"x y\"; skipped", path, lineNumber,
                        piece);
            } else if (forces.size() >= DataLimits::forceGridPoints) {
                VRN_LOG(Warning, "force grid %s: more than %llu vectors; the rest are ignored", path,
                        DataLimits::forceGridPoints);
                return;
            } else {
                forces.emplace_back(vx, vy);
            }
            // The next comma is searched from the start of this piece, so a skipped piece still
            // moves on to the next one.
            const char* comma = std::strchr(piece, ',');
            if (!comma)
                break;
            piece = comma + 1;
        }
    }
}

bool ForceGridResourceManager::readFiles(const std::string& projectFolder, const std::string& level,
                                         glm::uvec2 cells, std::vector<glm::vec2>& forces)
{
    const std::size_t count = std::size_t(cells.x) * cells.y;
    const std::string binaryPath = projectFolder + "forcegrids/" + level + ".bfg";
    VRN_LOG(Info, "loading binary force grid %s", binaryPath.c_str());
    std::unique_ptr<char[]> data;
    int size = 0;
    // The binary file wins whenever it loads, even when it is shorter than the grid needs.
    if (File::load(binaryPath.c_str(), data, size)) {
        parseBinary(data.get(), static_cast<std::size_t>(size), cells, forces, binaryPath.c_str());
        return true;
    }
    const std::string textPath = projectFolder + "forcegrids/" + level + ".grid";
    VRN_LOG(Info, "Binary force grid not found. Trying to load ASCII force grid %s instead", textPath.c_str());
    if (File::load(textPath.c_str(), data, size)) {
        // Here the text file alone sets the number of forces, so it can end up with fewer or more
        // entries than columns x rows.
        forces.clear();
        forces.reserve(count);
        parseText(data.get(), static_cast<std::size_t>(size), forces, textPath.c_str());
        return true;
    }
    VRN_LOG(Info, "No force grid found. Creating new forcegrid.");
    // Without either file the grid holds zero forces of the requested size, and false tells the
    // caller nothing was read.
    forces.assign(count, glm::vec2(0.0f));
    return false;
}

bool ForceGridResourceManager::acceptCells(glm::uvec2 cells)
{
    if (!validCells(cells))
        return false;
    // Checked before any file is read, so an oversized grid never allocates its forces.
    if (std::size_t(cells.x) * cells.y > DataLimits::forceGridPoints) {
        VRN_LOG(Warning, "force grid cells %u x %u exceed %llu points; no file is read", cells.x, cells.y,
                DataLimits::forceGridPoints);
        return false;
    }
    return true;
}

ForceGridResource::Def* ForceGridResourceManager::createDefFromXml(const TiXmlElement* element)
{
    SceneManager* scene = Singleton<SceneManager>::instance();
    const LevelState* level = scene->currentLevel();
    // With no current level the name is null, fileLevelName gives an empty string, and the files
    // tried are "forcegrids/.bfg" and "forcegrids/.grid".
    return createDefFromXml(element, scene->projectFolder(), level ? level->name : nullptr);
}

ForceGridResource::Def* ForceGridResourceManager::createDefFromXml(const TiXmlElement* element,
                                                                   const std::string& projectFolder,
                                                                   const char* levelFullName)
{
    if (!element)
        return nullptr;
    // The Def is returned even when cells are missing or invalid; its forces are then empty.
    auto* def = new ForceGridResource::Def();
    bool valid = false;
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (std::strcmp(attribute->Name(), "cells") != 0)
            continue;
        // Every "cells" attribute is read, so the last one decides both the cells and their
        // validity.
        def->cells = readCells(attribute->Value());
        valid = validCells(def->cells);
    }
    if (valid && acceptCells(def->cells))
        readFiles(projectFolder, fileLevelName(levelFullName), def->cells, def->forces);
    return def;
}

bool ForceGridResourceManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                                              const char*)
{
    return fileRequest(createDefFromXml(element), name, scope);
}

ForceGridResource* ForceGridResourceManager::load(const char* name, const ForceGridResource::Def* def)
{
    auto* grid = new ForceGridResource();
    // Without a Def the new grid keeps 10 x 10 cells and no forces.
    if (def)
        grid->fromDef(*def);
    return registerResource(name, grid);
}

void ForceGridResourceManager::reconfigure(const char* name, const ForceGridResource::Def* def)
{
    ForceGridResource* grid = get(name);
    // An unknown name or a null Def leaves everything unchanged.
    if (grid && def)
        grid->fromDef(*def);
}

void ForceGridResourceManager::shutdown()
{
    unloadAll();
}

} // namespace VRN
