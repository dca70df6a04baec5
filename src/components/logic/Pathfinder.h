#pragma once
// A creature's front end to the grid search: it sets a start and a goal,
// asks for a path, and walks the answer way point by way point. The search
// runs in the AStar of the root node "collisionGrid" and answers in a later
// simulation tick through setFoundPath.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class AStar;

class Pathfinder : public Component {
    VRN_COMPONENT(Pathfinder)
public:
    struct Settings {
        // Draws the found path (update stage 1024).
        bool visible = false;
        // The start and the goal of the next search.
        glm::vec2 fromPosition{0.0f};
        glm::vec2 toPosition{0.0f};
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Debug drawing of the found path (stage 1024: never run by the loop).
    void update(UpdateStage stage);

    // Empties the way points and asks the grid search for a path from
    // fromPosition to toPosition; nothing without a grid search.
    void findPath();
    // The write-only "findPath": true asks, false does nothing.
    void setFindPath(bool start);
    // The grid search's answer.
    void setFoundPath(bool ok);
    bool hasNextTarget() const;
    // Moves to the next way point when there is one (true); writes the way
    // point at the cursor either way. False, output untouched, without way
    // points.
    bool getNextTarget(glm::vec2& target);
    // Inside the collision grid, with a free cell in the 3 x 3 block around
    // the point's cell.
    bool isReachable(const glm::vec2& position) const;
    void cancelPathfinding() {}
    void draw(bool withSearchState);

    AStar* gridSearch() const;
    bool found() const { return m_found; }
    bool searching() const { return m_searching; }
    std::vector<glm::vec2>& wayPoints() { return m_wayPoints; }
    const std::vector<glm::vec2>& wayPoints() const { return m_wayPoints; }
    std::size_t cursor() const { return m_cursor; }

    const Settings& settings() const { return m_settings; }
    const glm::vec2& fromPosition() const { return m_settings.fromPosition; }
    void setFromPosition(const glm::vec2& position) { m_settings.fromPosition = position; }
    const glm::vec2& toPosition() const { return m_settings.toPosition; }
    void setToPosition(const glm::vec2& position) { m_settings.toPosition = position; }

private:
    Settings m_settings;
    // By handle: the grid's node may go before the path finder does.
    PoolHandle m_astar = 0;
    bool m_found = false;
    bool m_searching = false;
    std::vector<glm::vec2> m_wayPoints;
    std::size_t m_cursor = 0;
};

} // namespace VRN
