/*
 * Moves its node every frame to the level's default camera position plus the "offset" setting. The
 * camera is fetched once when the level is loaded, which also records its starting position and
 * switches the component on. From then on, update writes camera position plus offset to the node.
 * It does nothing while there is no camera or no owner node.
 */
#include "environment/CameraFollower.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(CameraFollower, Component, UPDATE_512)

void CameraFollower::describe(ComponentRows<CameraFollower>& rows)
{
    rows.objectTable()
        .readOnly<&CameraFollower::getCameraPosition>(PropertyType::V2f, "getCameraPosition")
        .readOnly<&CameraFollower::getCurrentPosition>(PropertyType::V2f, "getCurrentPosition");
    rows.settings<&CameraFollower::m_settings>().bind<&Settings::offset>(PropertyType::V2f, "offset");
}

void CameraFollower::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_camera = nullptr;
        m_cameraPosition = glm::vec2(0.0f);
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED) {
        m_camera = Singleton<RenderManager>::instance()->defaultCam();
        if (m_camera) {
            m_cameraPosition = m_camera->position();
        } else {
            // Nothing to follow: the node keeps its place.
            VRN_COMPONENT_LOG(Warning, "the level has no camera to follow; the node stays where it is");
        }
        // Also on an inactive node: the view is followed all the same.
        setActive(true);
    }
}

void CameraFollower::update(UpdateStage)
{
    if (!m_camera || !owner)
        return;
    // For example, a camera at (100, 40) with the default offset (0, 10) puts the node at (100,
    // 50). That stored value is what getCameraPosition reports.
    m_cameraPosition = m_camera->position() + m_settings.offset;
    owner->setPosition(m_cameraPosition);
}

glm::vec2 CameraFollower::getCurrentPosition() const
{
    return owner ? owner->position() : glm::vec2(0.0f);
}

} // namespace VarnelGames
