#pragma once
// Reports a pending OpenGL error to the log with the calling file and line.
// Nothing in the frame calls it: it is a tool for hunting driver errors.

namespace VRN {

// Reads the OpenGL error; when there is one, logs "An internal OpenGL call
// failed in <file>:<line>: <name>, <description>" with the file's last path
// component. The flag is not used. Returns the error code (0 for none).
unsigned GLCheckError(const char* file, int line, bool flag = false);

// The name and description of an OpenGL error code ("unknown error" and
// "no description" for codes outside the table).
const char* GLErrorName(unsigned code);
const char* GLErrorDescription(unsigned code);

} // namespace VRN

#define VRN_GL_CHECK() ::VRN::GLCheckError(__FILE__, __LINE__)
