// The shader loader: a "shader" resource element, its vertex source and its
// fragment source, separated by zero bytes, through the shader manager with
// the GL layer recording.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "core/Symbols.h"
#include "graphics/ShaderManager.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>

int VRN::FuzzEntries::fuzzShader(const uint8_t* data, size_t size)
{
    // The input splits at its first two zero bytes into the element text, the vertex source and
    // the fragment source.
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    const char* parts[3] = {text, end, end};
    size_t lengths[3] = {size, 0, 0};
    // "E\0V\0F\0G" gives E, V and "F\0G", since the third part keeps later zeros; with one zero
    // byte only, the fragment stays empty (it starts at end with length 0).
    for (int i = 0; i < 2; ++i) {
        const char* zero = static_cast<const char*>(std::memchr(parts[i], 0, lengths[i]));
        if (!zero)
            break;
        lengths[i] = static_cast<size_t>(zero - parts[i]);
        parts[i + 1] = zero + 1;
        lengths[i + 1] = static_cast<size_t>(end - parts[i + 1]);
    }
    const std::string folder = VRN::FuzzSupport::scratch();
    // Both sources are written to fixed names in the folder the definition is then read against,
    // empty ones too.
    VRN::FuzzSupport::writeFile(folder + "shader.vsh", reinterpret_cast<const uint8_t*>(parts[1]), lengths[1]);
    VRN::FuzzSupport::writeFile(folder + "shader.fsh", reinterpret_cast<const uint8_t*>(parts[2]), lengths[2]);

    TiXmlDocument document;
    // A parse error or a document with no root element ends the run before the manager is touched.
    if (!VRN::XmlUtils::parse(&document, parts[0], lengths[0], "fuzz") || !document.RootElement())
        return 0;
    VRN::ShaderManager* shaders = VRN::Singleton<VRN::ShaderManager>::instance();
    std::unique_ptr<VRN::Shader::Def> def(shaders->createDefFromXml(document.RootElement(), folder.c_str()));
    if (!def)
        return 0;
    static const char* name = VRN::FixedSymbolize("fuzzShader");
    shaders->load(name, def.get());
    // Unloading and dropping the recorded GL calls leave no shader or call log for the next input.
    shaders->unloadAll();
    VRN::FuzzSupport::forgetGLCalls();
    return 0;
}
