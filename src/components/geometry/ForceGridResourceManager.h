#pragma once
// Force-grid resources: the static wind of a level, one force per grid point,
// read from the level's force-grid file when a level's resource file names it
// with a "forcegrid" element.
//
// Files lie in "forcegrids/" of the project's data folder, named after the
// level (the part of its full name after the first full stop):
// "<level>.bfg", columns x rows records of two little-endian binary32 floats
// (x, y), bottom row first, each row left to right; else "<level>.grid",
// text lines each starting with one skipped character followed by "x y"
// vectors separated by commas.
#include "core/Resource.h"
#include "core/ResourceManager.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

namespace VRN {

class ForceGridResource : public Resource {
public:
    struct Def {
        const char* scope = nullptr;
        std::vector<glm::vec2> forces;
        glm::uvec2 cells{0u, 0u};
    };

    ForceGridResource() = default;
    void fromDef(const Def& def);
    // Cells and forces of the other resource.
    void copyFrom(const ForceGridResource& other);

    glm::uvec2 cells{10u, 10u};
    // Row-major, row 0 at the bottom.
    std::vector<glm::vec2> forces;

    static void preMain();
};

class ForceGridResourceManager : public ResourceManager<ForceGridResource> {
public:
    // defaultName <- "defaultForceGridResource", which is always loaded.
    ForceGridResourceManager();
    ~ForceGridResourceManager() override;

    // A record from a "forcegrid" element, with the forces of the current
    // level's file when "cells" is valid. The caller owns it.
    ForceGridResource::Def* createDefFromXml(const TiXmlElement* element);
    // The same for the level of that full name in that project data folder.
    static ForceGridResource::Def* createDefFromXml(const TiXmlElement* element, const std::string& projectFolder,
                                                    const char* levelFullName);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    ForceGridResource* load(const char* name, const ForceGridResource::Def* def) override;
    void reconfigure(const char* name, const ForceGridResource::Def* def) override;
    // Unloads every force grid, the default one included.
    void shutdown() override;
    // The built-in default grid (no forces), when it is not loaded.
    void registerDefault();

    // The value of "cells": the first number, then the one after the first
    // space. Valid when columns x rows is at least 2 and not 666 x 666 (the
    // default grid, which is never read from a file).
    static glm::uvec2 readCells(const char* text);
    static bool validCells(glm::uvec2 cells);
    // Valid, and within the size a resource may have (logged when beyond).
    static bool acceptCells(glm::uvec2 cells);
    // The file name of a level: its full name after the first full stop, or
    // the whole name when it has none or starts with one.
    static std::string fileLevelName(const char* fullName);
    // Reads the forces of "<folder>forcegrids/<level>.bfg", else of the
    // ".grid" file, else zero forces, logging which it took. False when
    // neither file was read.
    static bool readFiles(const std::string& projectFolder, const std::string& level, glm::uvec2 cells,
                          std::vector<glm::vec2>& forces);
    // The records of a binary file. A file shorter than cells needs is read
    // as far as it goes and the rest zeroed (logged); extra bytes are ignored.
    static void parseBinary(const char* data, std::size_t size, glm::uvec2 cells, std::vector<glm::vec2>& forces,
                            const char* path);
    // The vectors of a text file, in order. Text outside the grammar is
    // logged and read as far as it makes sense: a line of one character holds
    // nothing, a vector without its y (or without a space) and an empty piece
    // after a trailing comma are dropped.
    static void parseText(const char* data, std::size_t size, std::vector<glm::vec2>& forces, const char* path);
};

} // namespace VRN
