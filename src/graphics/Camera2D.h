#pragma once
// A named view onto the 2-D world: maps a rectangle of the world (centre,
// size at zoom 1, zoom, rotation) onto a rectangle of the window, keeps its
// centre inside a world frame, follows a node with a look-ahead, eases its
// zoom, shakes, and keeps the matrices its renderer draws with. The render
// manager creates one per camera group of the configuration, owns it while
// the level is loaded and calls predraw and update every frame.
#include "core/CameraView.h"
#include "core/Layer.h"
#include "math/AxisAlignedBox2.h"
#include "memory/PoolHandle.h"

#include <glm/ext/vector_int2.hpp>
#include <glm/ext/vector_int4.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VRN {

class Node;
class Renderer;

// The centre and the box around the rotated view are the camera view's.
class Camera2D : public CameraView {
public:
    // Which view dimension updateSpatialData re-derives from the aspect ratio.
    enum SizingMode : uint32_t {
        deriveWidth = 0,     // width <- aspect * height
        deriveHeight = 1,    // height <- width / aspect
        deriveHeightToo = 2, // the same; what viewport and size changes pass
        smallestChange = 3,  // whichever dimension changes less
        keepSize = 4,        // unchanged; what zoom changes pass
    };

    static constexpr float DESIGN_WIDTH = 1920.0f;
    static constexpr float DESIGN_HEIGHT = 1080.0f;

    explicit Camera2D(const char* name);
    ~Camera2D();
    Camera2D(const Camera2D&) = delete;
    Camera2D& operator=(const Camera2D&) = delete;

    // Binds the camera's configuration group, takes the window's size,
    // creates the renderer and the shake task. Once, right after construction.
    void init();

    // ---- Per frame ------------------------------------------------------------

    // Follow step, shake and eased zoom with the engine's frame step and
    // pause flag.
    void predraw();
    // The same with an explicit step (seconds) and pause flag.
    void predraw(float dt, bool paused);
    // Draws the camera through its renderer, then places sound listener 0 at
    // its centre.
    void update();

    // ---- Following ------------------------------------------------------------

    // A name that resolves to no node changes nothing else, so a camera that
    // follows a node keeps following it.
    void setTrackNode(const char* name);
    // A stale handle stops the follow and forgets the name.
    void setTrackNodeHandle(PoolHandle handle);
    void jumpToTracknode();
    void setTargetPosition(glm::vec2 position, bool jump);
    // The followed node, or null when none is resolved or it was destroyed.
    Node* trackNode() const;
    PoolHandle trackNodeHandle() const { return m_trackNode; }
    const char* trackNodeName() const { return m_trackNodeName; }
    // Configured node to follow ("trackNode" / "trackObject"); null for none.
    const char* savedTrackNodeName() const { return m_savedTrackNodeName.empty() ? nullptr : m_savedTrackNodeName.c_str(); }
    void setSavedTrackNode(const char* name);

    // ---- Position, size, zoom, rotation, viewport -----------------------------

    void setPosition(const glm::vec2& position);
    const glm::vec2& size() const { return m_size; }
    void setSize(glm::vec2 size);
    const glm::vec2& baseSize() const { return m_baseSize; }
    void setBaseSize(glm::vec2 size);
    // Half the visible width and height (size / zoom / 2).
    const glm::vec2& halfExtent() const { return m_halfExtent; }
    float viewRadius() const { return m_viewRadius; }
    float rotation() const { return m_rotation; }
    // Stores the angle (radians) and recomputes the box and the view.
    void setRotation(float radians);

    float zoom() const { return m_zoom; }
    float targetZoom() const { return m_targetZoom; }
    float previousTargetZoom() const { return m_previousTargetZoom; }
    float zoomSpeed() const { return m_zoomSpeed; }
    // Eased toward z when smooth and not forced; at once otherwise.
    void setZoom(float zoom, bool force);
    // 0 gives the smaller end of the zoom range, 1 the larger; eased.
    void setZoomPercent(float percent);
    const glm::vec2& zoomRange() const { return m_zoomRange; }
    void setZoomRange(const glm::vec2& range) { m_zoomRange = range; }
    const glm::vec2& savedZoomRange() const { return m_savedZoomRange; }
    // Writes both the zoom range and the configured one.
    void setSavedZoomRange(const glm::vec2& range);
    const glm::vec2& zoomSpeedRange() const { return m_zoomSpeedRange; }
    void setZoomSpeedRange(const glm::vec2& range) { m_zoomSpeedRange = range; }

    float aspectRatio() const { return m_aspectRatio; }
    const glm::ivec2& viewportSize() const { return m_viewportSize; }
    void setViewportSize(glm::ivec2 size);
    const glm::vec4& viewportFrame() const { return m_viewportFrame; }
    void setViewportFrame(const glm::vec4& frame);
    // x, y, width, height in window pixels.
    const glm::ivec4& viewport() const { return m_viewport; }
    const glm::vec2& worldPerPixel() const { return m_worldPerPixel; }

    // x and y of the lower corner, width and height of the region the centre
    // stays in.
    const glm::vec4& worldFrame() const { return m_worldFrame; }
    void setWorldFrame(const glm::vec4& frame);

    // Re-derives size, extents, projections and the view.
    void updateSpatialData(SizingMode mode);
    // Clamps the centre into the world frame, then the box and the view.
    void updateBoundingBox();
    // Look-ahead (old behaviour) or target (new behaviour) of the follow.
    void updateCameraOffset();
    void updateCameraOffset(float dt);
    void constrainToWorldFrame();

    // ---- Matrices ---------------------------------------------------------------

    // World projection (orthographic over the half extent).
    const glm::mat4& projection() const { return m_projection; }
    // Screen projection over the 1920 x 1080 design space.
    const glm::mat4& designProjection() const { return m_designProjection; }
    // Rotation by -rotation after translation by -position.
    const glm::mat4& view() const { return m_view; }
    // The view a layer is drawn with: the identity for a screen layer, else
    // the view shifted by the layer's parallax (Renderer::layerView).
    glm::mat4 parallaxView(Layer::Value layer) const;

    // ---- Follow settings (written directly by camera actions and levels) ---------

    bool useOldBehavior() const { return m_useOldBehavior; }
    // Also sets both track forces to 0.8 (old) or 0.075 (new).
    void setUseOldBehavior(bool on);
    bool smooth() const { return m_smooth; }
    void setSmooth(bool on) { m_smooth = on; }
    bool followVelocity() const { return m_followVelocity; }
    void setFollowVelocity(bool on) { m_followVelocity = on; }
    const glm::vec2& offset() const { return m_offset; }
    void setOffset(const glm::vec2& offset) { m_offset = offset; }
    const glm::vec2& targetOffset() const { return m_targetOffset; }
    void setTargetOffset(const glm::vec2& offset) { m_targetOffset = offset; }
    float offsetFactor() const { return m_offsetFactor; }
    float currentOffsetFactor() const { return m_currentOffsetFactor; }
    float savedOffsetFactor() const { return m_savedOffsetFactor; }
    void setSavedOffsetFactor(float factor);
    const glm::vec2& trackForce() const { return m_trackForce; }
    void setTrackForce(const glm::vec2& force) { m_trackForce = force; }
    const glm::vec2& targetTrackForceRange() const { return m_targetTrackForceRange; }
    void setTargetTrackForceRange(const glm::vec2& range) { m_targetTrackForceRange = range; }
    float currentTrackForce() const { return m_currentTrackForce; }
    const glm::vec2& speedZoomRange() const { return m_speedZoomRange; }
    void setSpeedZoomRange(const glm::vec2& range) { m_speedZoomRange = range; }
    const glm::vec2& speedLimitRange() const { return m_speedLimitRange; }
    void setSpeedLimitRange(const glm::vec2& range) { m_speedLimitRange = range; }
    const glm::vec2& targetPosition() const { return m_targetPosition; }
    const glm::vec2& previousTarget() const { return m_previousTarget; }
    const glm::vec2& followPoint() const { return m_followPoint; }
    const glm::vec2& targetVelocity() const { return m_targetVelocity; }

    // Maps a speed into (lo, hi): 0 at lo, 1 at hi, linear between; a
    // reversed range counts down; equal ends give 1.
    static float speedRatio(float speed, const glm::vec2& range);

    // ---- Shake ------------------------------------------------------------------

    float shakeStrength() const { return m_shakeStrength; }
    void setShakeStrength(float strength) { m_shakeStrength = strength; }
    // Shakes with the strength for `duration` game seconds.
    void shake(float strength, float duration);
    void stopShake();
    PoolHandle shakeTask() const { return m_shakeTask; }

    // ---- Layers -----------------------------------------------------------------

    // Adds the named layers to the ones this camera never draws.
    void setDontDraw(const std::vector<std::string>& layerNames);
    bool shouldDrawLayer(Layer::Value layer) const;
    uint64_t dontDrawMask() const { return m_dontDrawMask; }

    // ---- Conversions (screen = window pixels, as the viewport) -------------------

    glm::vec2 screenToWorld(glm::vec2 point) const;
    glm::vec2 worldToScreen(glm::vec2 point, bool addOrigin) const;
    // Lengths along an axis (0 x, 1 y); the zoom is not applied.
    float screenToWorld(float value, unsigned axis) const;
    float worldToScreen(float value, unsigned axis) const;
    glm::vec2 screenToDesign(glm::vec2 point) const;
    glm::vec2 designToScreen(glm::vec2 point) const;
    // The world vector spanned by one pixel, zoom and rotation included.
    glm::vec2 screenToWorldRatio() const;
    glm::vec2 worldToParallax(glm::vec2 point, Layer::Value layer) const;
    glm::vec2 parallaxToWorld(glm::vec2 point, Layer::Value layer) const;
    bool isInViewport(glm::vec2 point) const;
    bool canSee(glm::vec2 point) const;

    // ---- Identity, renderer, flags ------------------------------------------------

    const char* name() const { return m_name; }
    Renderer* renderer() const { return m_renderer.get(); }
    bool secondary() const { return m_secondary; }
    void setSecondary(bool on) { m_secondary = on; }
    // Bookkeeping for the render manager's active list.
    bool isActive() const { return m_active; }
    void setActive(bool on) { m_active = on; }

    // Registers the properties of the class "Camera2D".
    static void preMain();

    // Reads the linear velocity of a node's physics body; false when the
    // node has none. The body component installs it when it registers;
    // without one (null) no node has a velocity.
    using BodyVelocityReader = bool (*)(const Node* node, glm::vec2* velocity);
    static void setBodyVelocityReader(BodyVelocityReader reader);
    static BodyVelocityReader bodyVelocityReader() { return s_bodyVelocityReader; }

    // Where update() places sound listener 0: the camera's position and the
    // velocity of its tracked node's body. The engine connects it to the
    // sound manager; without one (null) the camera places no listener.
    using ListenerSink = void (*)(const glm::vec2& position, const glm::vec2& velocity);
    static void setListenerSink(ListenerSink sink) { s_listenerSink = sink; }
    static ListenerSink listenerSink() { return s_listenerSink; }

private:
    void recomputeViewport();
    // The node of the kept track-node name, tracked again once it exists.
    Node* retrack();
    void followStep(Node* node, float dt, const glm::vec2& g);
    void easeZoom(float dt);
    // Velocity of the node's physics body; (0, 0) without one.

    static BodyVelocityReader s_bodyVelocityReader;
    static ListenerSink s_listenerSink;

    glm::vec2 m_size{240.0f, 135.0f};
    glm::vec2 m_baseSize{0.0f, 0.0f};
    glm::vec2 m_halfExtent{0.0f, 0.0f};
    float m_rotation = 0.0f;
    float m_zoom = 1.0f;
    glm::vec2 m_zoomRange{0.3f, 1.3f};
    glm::vec2 m_savedZoomRange{0.3f, 1.3f};
    float m_targetZoom = 1.0f;
    float m_previousTargetZoom = 1.0f;
    float m_zoomAccelerationFactor = 0.15f;
    float m_zoomBrakeFactor = 0.1f;
    glm::vec2 m_zoomSpeedRange{0.01f, 2.0f};
    float m_zoomSpeed = 1.0f;
    float m_aspectRatio = 16.0f / 9.0f;
    glm::ivec2 m_viewportSize{1920, 1080};
    glm::vec4 m_viewportFrame{0.0f, 0.0f, 1.0f, 1.0f};
    glm::ivec4 m_viewport{0, 0, 0, 0};
    glm::vec2 m_worldPerPixel{0.0f, 0.0f};
    const char* m_name = nullptr;
    bool m_useOldBehavior = false;
    glm::vec2 m_speedZoomRange{10.0f, 50.0f};
    bool m_smooth = true;
    bool m_followVelocity = true;
    glm::vec2 m_offset{0.0f, 0.0f};
    glm::vec2 m_targetOffset{0.0f, 0.0f};
    float m_offsetFactor = 0.62f;
    float m_currentOffsetFactor = 0.62f;
    float m_savedOffsetFactor = 0.62f;
    glm::vec2 m_targetPosition{0.0f, 0.0f};
    glm::vec2 m_previousTarget{0.0f, 0.0f};
    glm::vec2 m_followPoint{0.0f, 0.0f};
    glm::vec2 m_targetVelocity{0.0f, 0.0f};
    glm::vec2 m_targetTrackForceRange{0.05f, 0.1f};
    float m_currentTrackForce = 0.05f;
    float m_brakeFactor = 0.006f;
    float m_accelerationFactor = 0.15f;
    glm::vec2 m_speedLimitRange{10.0f, 70.0f};
    glm::vec4 m_worldFrame{-2000.0f, -2000.0f, 4000.0f, 4000.0f};
    float m_viewRadius = 0.0f;
    const char* m_trackNodeName = nullptr;
    std::string m_savedTrackNodeName;
    // The followed node by handle: a node destroyed during the level reads
    // as no node instead of a reused slot.
    PoolHandle m_trackNode = 0;
    bool m_hasTrackNode = false;
    glm::vec2 m_trackForce{0.075f, 0.075f};
    float m_shakeStrength = 0.0f;
    glm::mat4 m_projection{1.0f};
    glm::mat4 m_designProjection{1.0f};
    glm::mat4 m_view{1.0f};
    std::unique_ptr<Renderer> m_renderer;
    uint64_t m_dontDrawMask = 0;
    bool m_secondary = false;
    bool m_active = true;
    PoolHandle m_shakeTask = 0;
    bool m_hasShakeTask = false;
};

} // namespace VRN
