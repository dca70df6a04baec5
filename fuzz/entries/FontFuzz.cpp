// The bitmap-font description reader, through its file.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "core/Symbols.h"
#include "graphics/Font.h"

// Gives the input to the font reader as a file, since loading goes by path; every run overwrites
// the same scratch file under one fixed name.
int VRN::FuzzEntries::fuzzFont(const uint8_t* data, size_t size)
{
    static const std::string path = VRN::FuzzSupport::scratch() + "font.xml";
    VRN::FuzzSupport::writeFile(path, data, size);
    VRN::Font font;
    font.name = VRN::FixedSymbolize("fuzzFont");
    font.loadFromFile(path.c_str());
    return 0;
}
