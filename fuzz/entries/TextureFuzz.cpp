// The texture loader: an image file through the texture manager, decoded,
// premultiplied, cut into key-colour or grid frames and uploaded to the
// recording GL layer. The input's size picks the options, so every seed
// keeps its bytes; a name ending in ".tga" lets the TGA reader see what no
// signature claims.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "core/Symbols.h"
#include "graphics/TextureManager.h"

int VRN::FuzzEntries::fuzzTexture(const uint8_t* data, size_t size)
{
    static const std::string png = VRN::FuzzSupport::scratch() + "image.png";
    static const std::string tga = VRN::FuzzSupport::scratch() + "image.tga";
    static const char* name = VRN::FixedSymbolize("fuzzTexture");
    const std::string& path = size % 3 == 0 ? tga : png;
    VRN::FuzzSupport::writeFile(path, data, size);

    VRN::Texture::Def def;
    def.filename = path.c_str();
    def.useKeyColor = size & 1;
    def.preMultiplyAlpha = size & 2;
    def.cols = static_cast<uint16_t>(1 + size % 5);
    def.rows = static_cast<uint16_t>(1 + size % 7);
    VRN::TextureManager* textures = VRN::Singleton<VRN::TextureManager>::instance();
    textures->load(name, &def);
    textures->unloadAll();
    textures->clearFrameCoordinates();
    VRN::FuzzSupport::forgetGLCalls();
    return 0;
}
