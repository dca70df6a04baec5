#pragma once
// A vertex buffer object holding interleaved floats.
#include <cstdint>

namespace VRN {

class VBO {
public:
    // GL_STREAM_DRAW (0x88E0), the renderer's per-frame upload.
    static constexpr uint32_t StreamDraw = 0x88E0;
    static constexpr uint32_t StaticDraw = 0x88E4;
    static constexpr uint32_t DynamicDraw = 0x88E8;

    // Stores the usage hint and generates the buffer name.
    explicit VBO(uint32_t usage = StreamDraw);
    ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    // Generates a buffer name into `name`; deletes the buffer `name`.
    static void create(uint32_t& name);
    static void destroy(uint32_t name);

    // Binds the buffer as GL_ARRAY_BUFFER.
    void bind() const;
    // Stores count (floats) and stride (floats per vertex), binds, orphans the
    // storage and, when count is not 0, uploads count floats from data.
    void activate(uint32_t count, uint32_t stride, const float* data);
    static void drawArrays(uint32_t mode, int32_t first, int32_t count);
    // Unsigned 16-bit indices read from client memory.
    static void drawElements(uint32_t mode, int32_t count, const uint16_t* indices);

    uint32_t glName() const { return m_name; }
    uint32_t count() const { return m_count; }
    uint32_t stride() const { return m_stride; }
    uint32_t usage() const { return m_usage; }

private:
    uint32_t m_name = 0;
    uint32_t m_count = 0;
    uint32_t m_stride = 0;
    uint32_t m_usage;
};

} // namespace VRN
