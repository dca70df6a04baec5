/*
 * Turns a <shader> element into a definition record, and a definition into a registered Shader.
 * createDefFromXml sorts the element's attributes into source paths and declared parameters, and
 * requestFromXml hands that record to fileRequest. load builds the program, adds each parameter
 * whose type name is found in the type table, and registers the shader. A shader that fails to
 * build is deleted and load answers null, so the name stays unloaded.
 */
#include "graphics/ShaderManager.h"

#include "core/Symbols.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/RenderTarget.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

namespace VRN {

// Level files request these as <shader> elements.
VRN_REGISTER_RESOURCE_KIND(ShaderManager, "shader", "shaders/")


ShaderManager::ShaderManager() { defaultName = FixedSymbolize("defaultShader"); }

Shader::Def* ShaderManager::createDefFromXml(const TiXmlElement* element, const char* folder)
{
    if (!element)
        return nullptr;
    auto* def = new Shader::Def();
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* key = attribute->Name();
        const char* value = attribute->Value();
        // The name arrives separately through requestFromXml, so this attribute is neither a path
        // nor a parameter.
        if (std::strcmp(key, "name") == 0)
            continue;
        const char** path = nullptr;
        if (std::strcmp(key, "vertexProgram") == 0)
            path = &def->vertexPath;
        else if (std::strcmp(key, "fragmentProgram") == 0)
            path = &def->fragmentPath;
        else if (std::strcmp(key, "gshShader") == 0)
            path = &def->geometryPath;
        else
            def->parameters.emplace(FixedSymbolize(key), FixedSymbolize(value));
        // Only the three path attributes reach this check. If one path cannot be resolved, the
        // whole record is dropped, so a half-filled definition never reaches load.
        if (path && !(*path = ResourceKinds::filePath(element, key, folder, value))) {
            delete def;
            return nullptr;
        }
    }
    return def;
}

bool ShaderManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char* folder)
{
    return fileRequest(createDefFromXml(element, folder), name, scope);
}

Shader* ShaderManager::load(const char* name, const Shader::Def* def)
{
    if (!def) {
        VRN_LOG(Warning, "ShaderManager: shader \"%s\" has no definition", name ? name : "(null)");
        return nullptr;
    }
    auto* shader = new Shader();
    shader->name = name;
    // A null geometry path is passed whatever the definition holds.
    if (!shader->loadFromFile(def->vertexPath, def->fragmentPath, nullptr)) {
        VRN_LOG(Warning, "ShaderManager: shader \"%s\" is not loaded; \"%s\" stands in for it",
                         name ? name : "(null)", defaultName ? defaultName : "(none)");
        delete shader;
        return nullptr;
    }
    const std::map<const char*, PropertyType>& types = NameTypeMap();
    for (const auto& [parameterName, typeName] : def->parameters) {
        // A null type name, or a null from FindFixedSymbol, ends at types.end() and takes the
        // unknown-type branch.
        const char* typeSymbol = typeName ? FindFixedSymbol(typeName) : nullptr;
        auto type = typeSymbol ? types.find(typeSymbol) : types.end();
        if (type == types.end()) {
            VRN_LOG(Warning, "ShaderManager: shader \"%s\": parameter \"%s\" has the unknown type \"%s\"; skipped",
                             name ? name : "(null)", parameterName, typeName ? typeName : "");
            continue;
        }
        // addParameter can still skip a type that has no parameter class; it does its own logging.
        shader->addParameter(parameterName, type->second);
    }
    return registerResource(name, shader);
}

void ShaderManager::shutdown()
{
    unloadAll();
    // This runs after unloadAll, so no shader is still alive when the kept names are freed.
    RenderTarget::releaseRecycledNames();
}

} // namespace VRN
