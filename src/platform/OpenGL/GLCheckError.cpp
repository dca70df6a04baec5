/*
 * Turns the current device's pending OpenGL error into a log line. A small table maps six error
 * codes to a name and a description. GLCheckError takes and clears the error through
 * GLDevice::current(), shortens the file path, and logs both texts at Error severity.
 */
#include "platform/OpenGL/GLCheckError.h"

#include "platform/Logger.h"
#include "platform/OpenGL/GLDevice.h"

#include <cstring>

namespace VRN {

namespace {

struct ErrorText {
    unsigned code;
    const char* name;
    const char* description;
};

constexpr ErrorText errorTexts[] = {
    {0x0500, "GL_INVALID_ENUM", "an unacceptable value has been specified for an enumerated argument"},
    {0x0501, "GL_INVALID_VALUE", "a numeric argument is out of range"},
    {0x0502, "GL_INVALID_OPERATION", "the specified operation is not allowed in the current state"},
    {0x0503, "GL_STACK_OVERFLOW", "this command would cause a stack overflow"},
    {0x0504, "GL_STACK_UNDERFLOW", "this command would cause a stack underflow"},
    {0x0505, "GL_OUT_OF_MEMORY", "there is not enough memory left to execute the command"},
};

// Searches the six entries in order. A code outside the table gives null, which the two lookups
// turn into their fallback texts.
const ErrorText* find(unsigned code)
{
    for (const ErrorText& text : errorTexts)
        if (text.code == code)
            return &text;
    return nullptr;
}

} // namespace

const char* GLErrorName(unsigned code)
{
    const ErrorText* text = find(code);
    return text ? text->name : "unknown error";
}

const char* GLErrorDescription(unsigned code)
{
    const ErrorText* text = find(code);
    return text ? text->description : "no description";
}

unsigned GLCheckError(const char* file, int line, bool)
{
    const unsigned error = GLDevice::current().takeError();
    if (error == 0)
        return 0;
    // Keeps the text after the last '/' or '\\', so "src/platform/Foo.cpp" is logged as "Foo.cpp".
    // A null file is logged as an empty name.
    const char* base = file ? file : "";
    for (const char* c = base; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    VRN_LOG(Error, "An internal OpenGL call failed in %s:%d: %s, %s", base, line, GLErrorName(error),
                     GLErrorDescription(error));
    return error;
}

} // namespace VRN
