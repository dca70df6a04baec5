#pragma once
// A camera's renderer: keeps the faces filed this frame grouped by render
// key and draws the groups in ascending key order, changing GL state only
// where successive group keys differ. Every camera owns one.
#include <glm/mat3x2.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace VRN {

class Camera2D;
class RenderHook;

// One filed draw, as a renderer keeps it for the frame.
struct FaceInfo {
    // Draw k spans the bucket's run starts k to k + 1.
    uint32_t runIndex = 0;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0; // 0: a non-indexed draw
    glm::mat3x2 transform = glm::mat3x2(1.0f);
    glm::vec4 blendColor = glm::vec4(1.0f);
    uint64_t mask = 0;
    RenderHook* component = nullptr;
};

namespace detail {
// Storage for the renderer's group map nodes and for its first group lists,
// set aside with the renderer: a group that first appears while a level
// runs (a menu opening, a texture first shown) allocates nothing.
class GroupStorage {
public:
    static constexpr std::size_t BlockSize = 128;
    static constexpr std::size_t Blocks = 512;
    GroupStorage();
    GroupStorage(const GroupStorage&) = delete;
    GroupStorage& operator=(const GroupStorage&) = delete;
    // A block of BlockSize bytes, or null when all are taken.
    void* take();
    // False when the pointer is not one of the blocks.
    bool give(void* block);

private:
    std::unique_ptr<std::byte[]> m_memory;
    std::vector<void*> m_free;
};

template <class T>
struct GroupAllocator {
    using value_type = T;
    GroupStorage* storage = nullptr;
    explicit GroupAllocator(GroupStorage* s) noexcept
        : storage(s)
    {
    }
    template <class U>
    GroupAllocator(const GroupAllocator<U>& other) noexcept
        : storage(other.storage)
    {
    }
    T* allocate(std::size_t n)
    {
        if (n == 1 && sizeof(T) <= GroupStorage::BlockSize && alignof(T) <= alignof(std::max_align_t))
            if (void* block = storage->take())
                return static_cast<T*>(block);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (!storage->give(p))
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const GroupAllocator<U>& other) const noexcept
    {
        return storage == other.storage;
    }
};
} // namespace detail

class Renderer {
public:
    // What the draws of one frame cost; summed over every pass until reset.
    struct Stats {
        uint32_t groups = 0;          // groups drawn
        uint32_t stateRuns = 0;       // groups drawn after a GL state change: runs of equal state
        uint32_t drawCalls = 0;       // one per face
        uint32_t programChanges = 0;
        uint32_t textureBinds = 0;
        uint32_t materialChanges = 0; // fixed-function state and shader parameters
        uint32_t bufferBinds = 0;     // vertex buffer and attribute pointers
        uint32_t stateChanges() const { return programChanges + textureBinds + materialChanges + bufferBinds; }
    };

    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Appends a copy to the group of face.mask & bucketSortMask.
    void registerFace(const FaceInfo& face);
    // Empties every group; the groups' slots stay for the next frame.
    void clearFaces();
    std::size_t faceCount() const;
    // The frame's faces by group key, in drawing order.
    using Groups = std::map<uint64_t, std::vector<FaceInfo>, std::less<uint64_t>,
                            detail::GroupAllocator<std::pair<const uint64_t, std::vector<FaceInfo>>>>;
    const Groups& groups() const { return m_groups; }

    // The camera's passes: the scene into the window, or with "postProcess"
    // into the camera's first framebuffer and then the display layers into
    // the window. Forgets the frame's faces afterwards.
    void draw(const Camera2D& camera);
    // The groups whose layer lies in first..last (inclusive) and that the
    // camera draws.
    void draw(const Camera2D& camera, uint32_t first, uint32_t last);

    // View of a world layer: the camera view after a translation by
    // p * centre and a scale by (1 - p) (z dropped), p the layer's parallax
    // factor; the camera view itself for a layer without parallax.
    static glm::mat4 layerView(const glm::mat4& cameraView, const glm::vec2& cameraPosition, float parallaxFactor);

    const Stats& stats() const { return m_stats; }
    void resetStats() { m_stats = Stats(); }

private:
    // Before m_groups, which gives its nodes back here.
    detail::GroupStorage m_groupStorage;
    Groups m_groups;
    // Face lists reserved with the renderer, handed to new groups.
    std::vector<std::vector<FaceInfo>> m_spareLists;
    Stats m_stats;
};

} // namespace VRN
