/*
 * A VBO owns one buffer name of the current GL device from construction to destruction; activate
 * records the count and stride last uploaded, and the draw calls are static forwarders.
 */
#include "platform/OpenGL/VBO.h"

#include "platform/OpenGL/GLDevice.h"

namespace VRN {

VBO::VBO(uint32_t usage)
    : m_usage(usage)
{
    create(m_name);
}

VBO::~VBO() { destroy(m_name); }

void VBO::create(uint32_t& name) { name = GLDevice::current().createBuffer(); }

void VBO::destroy(uint32_t name) { GLDevice::current().deleteBuffer(name); }

void VBO::bind() const { GLDevice::current().bindBuffer(m_name); }

void VBO::activate(uint32_t count, uint32_t stride, const float* data)
{
    m_count = count;
    m_stride = stride;
    // The OpenGL device uploads count * sizeof(float) bytes and ignores stride: 4 vertices of 5
    // floats pass count 20, which is 80 bytes.
    GLDevice::current().uploadBuffer(m_name, count, stride, data, m_usage);
}

void VBO::drawArrays(uint32_t mode, int32_t first, int32_t count) { GLDevice::current().drawArrays(mode, first, count); }

void VBO::drawElements(uint32_t mode, int32_t count, const uint16_t* indices)
{
    GLDevice::current().drawElements(mode, count, indices);
}

} // namespace VRN
