#include "platform/OpenGL/VBO.h"

#include "platform/OpenGL/GLRecorder.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace VRN {

VBO::VBO(uint32_t usage)
    : m_usage(usage)
{
    create(m_name);
}

VBO::~VBO() { destroy(m_name); }

void VBO::create(uint32_t& name)
{
    if (GLRecorder* gl = GLRecorder::current()) {
        name = gl->newName();
        gl->record("VBO::create", name);
        return;
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    name = buffer;
}

void VBO::destroy(uint32_t name)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("VBO::destroy", name);
    if (name != 0)
        glDeleteBuffers(1, &name);
}

void VBO::bind() const
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("VBO::bind", m_name);
    glBindBuffer(GL_ARRAY_BUFFER, m_name);
}

void VBO::activate(uint32_t count, uint32_t stride, const float* data)
{
    m_count = count;
    m_stride = stride;
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("VBO::activate", m_name, count, stride);
    glBindBuffer(GL_ARRAY_BUFFER, m_name);
    // Orphaning first lets the driver hand out fresh storage instead of
    // waiting for draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, m_usage);
    if (count != 0)
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(float)), data, m_usage);
}

void VBO::drawArrays(uint32_t mode, int32_t first, int32_t count)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("VBO::drawArrays", mode, first, count);
    glDrawArrays(mode, first, count);
}

void VBO::drawElements(uint32_t mode, int32_t count, const uint16_t* indices)
{
    if (GLRecorder* gl = GLRecorder::current())
        return gl->record("VBO::drawElements", mode, count,
                          static_cast<double>(reinterpret_cast<uintptr_t>(indices)));
    glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
}

} // namespace VRN
