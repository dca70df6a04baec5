// The force-grid resource element and the level's force-grid file.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "components/geometry/ForceGridResourceManager.h"

#include <tinyxml.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

int VRN::FuzzEntries::fuzzForcegrid(const uint8_t* data, size_t size)
{
    // An empty input has no flag byte to read.
    if (size == 0)
        return 0;
    // The low bit of the first byte picks the grid file's form: set, the text "fuzz.grid"; clear,
    // the binary "fuzz.bfg".
    const bool text = data[0] & 1;
    ++data;
    --size;
    // Bytes before the first zero become the "cells" attribute and bytes after it become the grid
    // file; "4,4\0XY" gives cells "4,4", skip 4, file "XY", and with no zero byte all is cells and
    // the file is empty.
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::string cells(reinterpret_cast<const char*>(data), zero ? std::size_t(zero - data) : size);
    const std::size_t skip = zero ? std::size_t(zero - data) + 1 : size;

    const std::string folder = FuzzSupport::scratch() + "forcegrid/";
    std::error_code ignored;
    // Both names are removed first, so a file left by an earlier input of the other form is not
    // read alongside.
    std::filesystem::remove(folder + "forcegrids/fuzz.bfg", ignored);
    std::filesystem::remove(folder + "forcegrids/fuzz.grid", ignored);
    FuzzSupport::writeFile(folder + (text ? "forcegrids/fuzz.grid" : "forcegrids/fuzz.bfg"), data + skip, size - skip);

    TiXmlElement element("forcegrid");
    element.SetAttribute("name", "wind");
    element.SetAttribute("cells", cells.c_str());
    std::unique_ptr<ForceGridResource::Def> def(
        ForceGridResourceManager::createDefFromXml(&element, folder, "Fuzz.fuzz"));
    return 0;
}
