/*
 * Registers wind streams and the labels of their kinds. At tree build, each stream is linked to
 * its node's Path by handle, the path is forced open, and the stream joins the force grid's
 * addToScene event on the node "forceGrid". At level load, each stream's force is folded into the
 * shared maximum. The course points are read through the path on demand. deInit resets the shared
 * maximum and leaves every event.
 */
#include "components/logic/Stream.h"

#include "components/box2d/GridEvents.h"
#include "components/geometry/Path.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "utils/Enum.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Stream, Component, UPDATE_NONE)

float Stream::_maxForce = 0.0f;

void Stream::describe(ComponentRows<Stream>& rows)
{
    rows.settings<&Stream::m_settings>()
        .bind<&Settings::streamType>(PropertyType::StreamType, "streamType")
        .bind<&Settings::mainStream>(PropertyType::boolType, "mainStream", "visible=false")
        .bind<&Settings::force>(PropertyType::f32, "force", "visible=false")
        .bind<&Settings::lineWidth>(PropertyType::f32, "lineWidth", "visible=false")
        .bind<&Settings::forceExponent>(PropertyType::f32, "forceExponent", "min=0 max=100 step=0.1");
}

void Stream::staticInitialise()
{
    // Maps each Type value to its label for the StreamType property.
    new Enum("StreamType", PropertyType::StreamType,
             {{straight, "straight"}, {normal, "normal"}, {up, "up"}, {upPillow, "upPillow"},
              {upAndDownPillow, "upAndDownPillow"}});
}

void Stream::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_path = 0;
        // Back to default settings, so a reused slot keeps nothing of the previous stream.
        m_settings = Settings();
    } else if (stage == INIT_TREE_BUILT) {
        // A stream runs along its path, never around it.
        Path* path = owner ? owner->getComponent<Path>() : nullptr;
        m_path = path ? path->handle : 0;
        if (path)
            path->setClosed(false);
        // Joined here and left only in deInit, which leaves every event of this receiver.
        Singleton<EventManager>::instance()
            ->getEvent("forceGrid", GridEvents::addToScene)
            ->connectMethod<Stream, &Stream::registerInForceGrid>(this);
    } else if (stage == INIT_LEVEL_LOADED) {
        // Example: streams with forces 1, 3 and 2 leave _maxForce at 3. Because the maximum starts
        // at 0, a negative force never lowers it.
        _maxForce = std::max(_maxForce, m_settings.force);
    }
}

const std::vector<glm::vec2>& Stream::controlPoints() const
{
    // A static empty list, so that a reference can still be returned when there is no path.
    static const std::vector<glm::vec2> none;
    const Path* course = path();
    return course ? course->points() : none;
}

Path* Stream::path() const
{
    Path* course = m_path ? Path::getComponent(m_path) : nullptr;
    // A freed path counts as none, even when its handle still resolves.
    return course && course->state != FREE ? course : nullptr;
}

void Stream::deInit()
{
    _maxForce = 0.0f;
    m_path = 0;
    Component::deInit();
    Singleton<EventManager>::instance()->disconnectReceiver(this);
}

} // namespace VRN
