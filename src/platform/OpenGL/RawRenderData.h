#pragma once
// A fixed-capacity array for vertex and index data: allocated once, never
// grows. Growth past the capacity is refused (clamped and logged) rather
// than written beyond the storage.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace VRN {

// Logs a refused resize, once per array until it is allocated again.
void RawRenderDataOverflow(const void* array, std::size_t requested, std::size_t capacity);
void RawRenderDataAllocated(const void* array);

template <typename T>
class RawRenderData {
public:
    // Capacity becomes perItem * count elements; the array is emptied.
    void allocate(std::size_t perItem, std::size_t count)
    {
        m_capacity = perItem * count;
        // Left unfilled: a bucket holds megabytes and only what a frame
        // writes is read, so zeroing it all cost a level's load tens of
        // milliseconds of page faults.
        m_storage = std::make_unique_for_overwrite<T[]>(m_capacity);
        m_begin = m_storage.get();
        m_end = m_begin;
        RawRenderDataAllocated(this);
    }

    std::size_t size() const { return static_cast<std::size_t>(m_end - m_begin); }
    std::size_t capacity() const { return m_capacity; }
    std::size_t room() const { return m_capacity - size(); }
    bool empty() const { return m_end == m_begin; }
    T* data() { return m_begin; }
    const T* data() const { return m_begin; }
    T& operator[](std::size_t i)
    {
        assert(i < m_capacity);
        return m_begin[i];
    }
    const T& operator[](std::size_t i) const
    {
        assert(i < m_capacity);
        return m_begin[i];
    }

    // end = begin + n. A size beyond the capacity is clamped to it: false,
    // logged once.
    bool resize(std::size_t n)
    {
        if (n > m_capacity) {
            RawRenderDataOverflow(this, n, m_capacity);
            m_end = m_begin + m_capacity;
            return false;
        }
        m_end = m_begin + n;
        return true;
    }
    void clear() { m_end = m_begin; }
    void lock() {}
    void unlock() {}

private:
    std::unique_ptr<T[]> m_storage;
    T* m_begin = nullptr;
    T* m_end = nullptr;
    std::size_t m_capacity = 0;
};

extern template class RawRenderData<float>;
extern template class RawRenderData<uint16_t>;

} // namespace VRN
