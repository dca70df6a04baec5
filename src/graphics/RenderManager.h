#pragma once
// Everything on screen is drawn through the render manager. Each frame the
// render components file their draws: they reserve vertices in a vertex
// bucket chosen by their render key, write them, and hand over their
// RenderInfo, which is copied as a FaceInfo into the renderer of every
// active camera. draw() uploads every bucket once, lets every active camera
// draw itself and empties the buckets. The manager also owns the level's
// cameras and their post-process framebuffers.
#include "core/CameraView.h"
#include "platform/OpenGL/RawRenderData.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace VRN {

class Camera2D;
class Framebuffer;
class VBO;
struct FaceInfo;
struct RenderInfo;

class RenderManager {
public:
    // Vertices (and indices) one bucket holds per frame.
    static constexpr uint32_t BucketCapacity = 300000;
    // Indices are 16 bits, counted from the face's own first vertex (the
    // renderer draws each indexed face from there): one indexed face has at
    // most 65536 vertices, wherever it lies in the bucket.
    static constexpr uint32_t MaxIndexedVertex = 65536;

    // One vertex bucket: every draw whose key agrees in the vertex-format bits.
    struct RenderData {
        RenderData();
        ~RenderData();
        RenderData(const RenderData&) = delete;
        RenderData& operator=(const RenderData&) = delete;

        std::unique_ptr<VBO> vbo;
        uint32_t vertexSize = 2;  // floats per vertex
        uint32_t colorOffset = 2; // float offset of the colour in a vertex
        // Start vertex of every run, cumulative, beginning with 0: draw k
        // spans runStarts[k] to runStarts[k + 1].
        std::vector<uint32_t> runStarts;
        RawRenderData<float> vertices;
        RawRenderData<uint16_t> indices;
        // Draws refused for want of room since the bucket was made.
        uint32_t refused = 0;

        uint32_t vertexCount() const { return runStarts.back(); }
    };

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Registers "RenderManager.backgroundColor".
    static void preMain();

    // ---- Life cycle -------------------------------------------------------------

    // Follows window resizes.
    void init();
    // Cameras, framebuffers and buckets go.
    void shutdown();
    void lock();
    void unlock();
    // Follow and zoom of every active camera.
    void predraw();
    // Uploads the buckets, draws every active camera, empties the buckets.
    void draw();
    // Frames drawn since start-up.
    uint64_t drawCount() const { return m_drawCount; }

    // ---- Cameras ----------------------------------------------------------------

    // A camera for every configuration group whose name begins with
    // "camera" (in name order), configured from the group, plus the
    // directors camera "VarnelDirectorsCam", which only useDirectorsCam
    // makes active.
    void loadCameras();
    // Deletes every camera (and its framebuffers).
    void unloadCameras();
    // Adds the camera, owned from now on, under its name (not to the active list).
    void registerCamera(Camera2D* camera);
    Camera2D* getCamera(const char* name) const;
    Camera2D* getAssertedCamera(const char* name) const { return getCamera(name); }
    // The first active camera whose viewport holds the window pixel (clamped
    // into the window), or null.
    Camera2D* getCamera(const glm::vec2& screenPoint) const;
    // The first camera by name that is not the directors camera.
    Camera2D* defaultCam() const;
    // Null when no camera is active.
    Camera2D* firstActiveCam() const;
    Camera2D* directorsCam() const;
    bool directorsCamActive() const;
    // Off: every camera but the directors camera is active. On: the
    // directors camera takes over the view of the first active camera and is
    // the only active one.
    void useDirectorsCam(bool on);
    // The node's camera tests see the same list (installed while the
    // manager exists).
    const std::vector<Camera2D*>& activeCameras() const { return m_activeCameras; }
    // Union of the active cameras' boxes (min x, min y, max x, max y); with
    // none, (+max, +max, -max, -max).
    glm::vec4 getActiveCameraAABB() const;

    // ---- Framebuffers -----------------------------------------------------------

    // Three framebuffers per camera (full, half and half of its window size)
    // and their textures on the nodes "<camera>.fb0" to ".fb2".
    void createFramebuffers();
    void destroyFramebuffers();
    // Both sizes non-zero: the framebuffers are made anew.
    void onResize(unsigned width, unsigned height);
    // The camera's three framebuffers, or null.
    const std::vector<std::unique_ptr<Framebuffer>>* framebuffers(const Camera2D* camera) const;

    // ---- Filing draws -----------------------------------------------------------

    // Makes sure the bucket of key & renderDataMask exists.
    void registerMask(uint64_t key);
    static uint32_t getVertexSize(uint64_t key);
    // The bucket of key & renderDataMask, or null.
    RenderData* getRenderData(uint64_t key);
    // The filing calls refuse (false, logged) a key without a bucket and a
    // draw the bucket has no room for this frame; a count of 0 files nothing.
    // Vertices without a draw.
    bool registerVertexData(RenderInfo& info, float** out, uint32_t count);
    // A draw of count vertices that the caller writes through *out.
    bool registerFace(RenderInfo& info, float** out, uint32_t count);
    bool registerFace(RenderInfo& info, const float* vertices, uint32_t count);
    // An indexed draw: the caller writes indices counted from the draw's
    // first vertex; *outBase is that vertex's bucket position.
    bool registerFace(RenderInfo& info, float** outVertices, uint32_t count, uint16_t** outIndices,
                      uint32_t indexCount, uint32_t* outBase);
    // Indices relative to the draw's first vertex.
    bool registerFace(RenderInfo& info, const float* vertices, uint32_t count, const uint16_t* indices,
                      uint32_t indexCount);
    // Files a prepared face with every active camera, adding no vertices.
    void registerWithCamera(const FaceInfo& face);
    // Sees every face the filing calls file (with the render info it came
    // from and its vertex count) before the cameras get it; for tools and
    // tests; null, the default, for none.
    using FaceObserver = void (*)(void* context, const RenderInfo& info, const FaceInfo& face, uint32_t vertexCount);
    void setFaceObserver(FaceObserver observer, void* context)
    {
        m_faceObserver = observer;
        m_faceObserverContext = context;
    }
    // Called when a frame's cameras have drawn, before the buffers are
    // swapped (screenshots in tools and tests); null, the default, for none.
    using DrawObserver = void (*)(void* context);
    void setDrawObserver(DrawObserver observer, void* context)
    {
        m_drawObserver = observer;
        m_drawObserverContext = context;
    }
    // Fills the static texture-coordinate bucket with one quad per frame of
    // the texture manager's frame table.
    void initScene();

    // ---- Settings ---------------------------------------------------------------

    const glm::vec4& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const glm::vec4& colour) { m_backgroundColor = colour; }
    // "postProcess" of the configuration, taken by draw() each frame (looked
    // up once per configuration change).
    bool postProcess() const { return m_postProcess; }
    void setPostProcess(bool on) { m_postProcess = on; }

private:
    using BucketMap = std::map<uint64_t, std::unique_ptr<RenderData>>;
    struct NameOrder {
        bool operator()(const char* a, const char* b) const;
    };
    using CameraMap = std::map<const char*, std::unique_ptr<Camera2D>, NameOrder>;

    // The bucket with room for the draw, or null (logged).
    RenderData* reserve(const RenderInfo& info, uint32_t count, uint32_t indexCount, bool indexed);
    // Appends the run of count vertices and files the face with the cameras.
    void fileFace(RenderData& bucket, const RenderInfo& info, uint32_t count);
    void configureCamera(Camera2D* camera, const char* group);
    void setActiveCameras(std::vector<Camera2D*> cameras);

    BucketMap m_renderData;
    CameraMap m_cameras;
    std::vector<Camera2D*> m_activeCameras;
    glm::vec4 m_backgroundColor{0.2f, 0.2f, 0.2f, 1.0f};
    std::map<const Camera2D*, std::vector<std::unique_ptr<Framebuffer>>> m_framebuffers;
    CameraViewList m_activeViews;
    // Keys already reported as filed without a bucket.
    std::set<uint64_t> m_missingBuckets;
    bool m_postProcess = false;
    bool m_configPostProcess = false;
    uint64_t m_postProcessRevision = 0; // of the configuration it was read at
    FaceObserver m_faceObserver = nullptr;
    void* m_faceObserverContext = nullptr;
    DrawObserver m_drawObserver = nullptr;
    void* m_drawObserverContext = nullptr;
    bool m_connected = false;
    uint64_t m_drawCount = 0;
};

} // namespace VRN
