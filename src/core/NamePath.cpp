/*
 * Builds the path texts for nodes, components and properties, and splits such texts back into
 * their parts. Each builder formats into a stack buffer of PATH_CHARACTERS + 1 bytes through
 * formatPath, then copies the result into a malloc'd string that the caller frees. A component
 * path is the owner's path name, ':' and the type name; property paths add "#name" for a named
 * component and "/property". The splitters look for the first ':' and the last '/'. A null text
 * reads as empty throughout via text().
 */
#include "core/NamePath.h"

#include "componentsystem/Component.h"
#include "core/Node.h"
#include "core/properties/PropertyBase.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace VRN {

namespace {

// Each step is formed in a buffer of PATH_CHARACTERS + 1 bytes, so every
// piece of a longer path is cut the same way.
using PathBuffer = char[NameUtils::PATH_CHARACTERS + 1];

// Cuts what does not fit.
__attribute__((format(printf, 2, 3))) void formatPath(PathBuffer& buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf always writes a terminator when the size is not zero, so a 250-character result
    // keeps its first 199 characters.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
}

const char* text(const char* maybeNull) { return maybeNull ? maybeNull : ""; }

const char* nodePathOf(const Node* node) { return node ? text(node->pathName()) : ""; }

const char* typeNameOf(const Component* component) { return component->info ? text(component->info->name) : ""; }

// When malloc fails the copy is null, and each builder passes that null on to its caller.
char* duplicate(const char* value)
{
    const std::size_t length = std::strlen(value);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, value, length + 1);
    return copy;
}

void componentPath(PathBuffer& buffer, const Component* component)
{
    formatPath(buffer, "%s:%s", nodePathOf(component->owner), typeNameOf(component));
}

} // namespace

char* NameUtils::newNodePath(const Node* node)
{
    if (!node)
        return nullptr;
    PathBuffer buffer;
    formatPath(buffer, "%s", nodePathOf(node));
    return duplicate(buffer);
}

char* NameUtils::newComponentPath(const Component* component)
{
    if (!component)
        return nullptr;
    PathBuffer buffer;
    componentPath(buffer, component);
    return duplicate(buffer);
}

char* NameUtils::newPropertyPath(const Component* component, const PropertyBase* property)
{
    if (!component || !property)
        return nullptr;
    PathBuffer path;
    // The component part is formatted and cut on its own before being embedded. Example: node
    // "a.b", type T, component name c and property "visible" give "a.b:T#c/visible"; the whole
    // result is then cut again.
    componentPath(path, component);
    PathBuffer buffer;
    if (component->name())
        formatPath(buffer, "%s#%s/%s", path, component->name(), text(property->name()));
    else
        formatPath(buffer, "%s/%s", path, text(property->name()));
    return duplicate(buffer);
}

char* NameUtils::newNodePropertyPath(const Node* node, const PropertyBase* property)
{
    if (!node || !property)
        return nullptr;
    PathBuffer buffer;
    formatPath(buffer, "%s/%s", nodePathOf(node), text(property->name()));
    return duplicate(buffer);
}

void NameUtils::getNodeName(std::string* out, const char* path)
{
    out->clear();
    const char* colon = std::strchr(text(path), ':');
    if (colon)
        out->assign(path, colon);
}

void NameUtils::getComponentPath(std::string* out, const char* path)
{
    out->clear();
    path = text(path);
    // Example: "a.b:T#c/visible" gives "a.b:T#c", and "a.b" is returned whole.
    const char* slash = std::strrchr(path, '/');
    if (slash)
        out->assign(path, slash);
    else
        out->assign(path);
}

void NameUtils::getPropertyName(std::string* out, const char* path)
{
    out->clear();
    const char* slash = std::strrchr(text(path), '/');
    if (slash)
        out->assign(slash + 1);
}

void NameUtils::getComponentName(std::string* out, const char* path)
{
    out->clear();
    path = text(path);
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return;
    // Example: "a.b:T#c/visible" gives "T#c", "a.b/position" gives "a.b", and for "x/y:z" begin
    // lies past the slash, so nothing is assigned.
    const char* colon = std::strchr(path, ':');
    const char* begin = colon ? colon + 1 : path;
    // A ':' behind the last '/' encloses nothing.
    if (begin < slash)
        out->assign(begin, slash);
}

bool NameUtils::checkValidity(const char* name)
{
    for (const char* c = text(name); *c; ++c) {
        // Explicit ASCII ranges keep the test independent of the C locale, unlike isalnum.
        const bool letter = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z');
        const bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '-' && *c != '.' && *c != '_')
            return false;
    }
    return true;
}

bool NameUtils::compareItemTypeNamePair(const ItemTypeNamePair& a, const ItemTypeNamePair& b)
{
    // Names that differ only in case compare equal, so neither entry is less than the other.
    return strcasecmp(text(a.second), text(b.second)) < 0;
}

} // namespace VRN
