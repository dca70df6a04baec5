#pragma once
// The shader resources, shared by name; "defaultShader" stands in for names
// that are not loaded, among them shaders whose sources cannot be read,
// compiled or linked.
#include "core/ResourceManager.h"
#include "graphics/Shader.h"

class TiXmlElement;

namespace VRN {

class ShaderManager : public ResourceManager<Shader> {
public:
    // defaultName <- "defaultShader".
    ShaderManager();
    ~ShaderManager() override = default;

    // A record from a "shader" element: "vertexProgram", "fragmentProgram"
    // and "gshShader" are paths relative to `folder`; every other attribute
    // but "name" declares a parameter (attribute name: uniform, value: type
    // name). The caller owns it.
    Shader::Def* createDefFromXml(const TiXmlElement* element, const char* folder);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    // Builds the shader and its declared parameters (types not in the type
    // table, or without a parameter class, are logged and skipped). A shader
    // that does not build is logged and left unloaded.
    Shader* load(const char* name, const Shader::Def* def) override;
    // Unloads every shader and frees the names kept for reuse.
    void shutdown() override;
};

} // namespace VRN
