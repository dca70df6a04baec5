#pragma once
// Grid search for flying creatures over the collision grid of its node
// ("collisionGrid"): A* with eight neighbours, climbing dearer than sinking,
// flying against a cell's wind dearer than with it, terrain cells dearer or
// cheaper than open air, no step into a blocked cell or across a blocked
// corner. Path finders queue their requests; one is searched at a time,
// spread over the simulation ticks by a per-tick budget and capped per
// search, and answered with the cell centres of the path.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace VRN {

class CollisionGrid;
class Pathfinder;

class AStar : public Component {
    VRN_COMPONENT(AStar)
public:
    struct Settings {
        // Draws the search state (update stage 1024).
        bool visible = false;
        // Expansion steps a simulation tick may take; 0: no limit.
        uint32_t iterationsPerTick = 0;
    };
    struct Def : Component::Def, Settings {};

    struct PathNode {
        uint32_t column = 0;
        uint32_t row = 0;
        int32_t f = 0;
        int32_t g = 0;
        int32_t h = 0;
        int32_t terrainPenalty = 0;
        uint32_t listMark = 0;
        PathNode* parent = nullptr;
        // Sequence of the node's live entry in the open list.
        uint64_t openEntry = 0;
    };

    // Step cost and unit direction of a step of (dx, dy), indexed
    // (dx + 1) * 3 + (dy + 1); rows grow upward.
    static const uint32_t WAY_COST[9];
    static const glm::vec2 TO_DIRECTIONS[9];
    static constexpr uint32_t DEFAULT_MAX_ITERATIONS = 10000;
    // Cells one search may reach; beyond, they count as blocked (logged once).
    static constexpr std::size_t MAX_SEARCH_RECORDS = std::size_t(1) << 20;

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // Stage 8: one expansion step while searching; stage 1024 draws.
    void update(UpdateStage stage);

    // Queues the requester (once while it waits) and starts searching when
    // nothing else is being searched.
    void findPath(Pathfinder* requester);
    // Whether the point's cell is free, or with `neighbours` whether any
    // cell of the 3 x 3 block around it inside the grid is.
    bool isReachable(const glm::vec2& position, bool neighbours) const;
    // The record of the cell (its column and row written), or null outside.
    PathNode* getPathNodeAt(const glm::uvec2& cell);
    // "onAddToScene" of the node's collision grid.
    void collisionGridInitialized(void* grid);
    void drawState();

    const Settings& settings() const { return m_settings; }
    bool visible() const { return m_settings.visible; }
    void setVisible(bool visible) { m_settings.visible = visible; }
    uint32_t iterationsPerTick() const { return m_settings.iterationsPerTick; }
    void setIterationsPerTick(uint32_t count) { m_settings.iterationsPerTick = count; }

    const CollisionGrid* grid() const { return m_grid; }
    bool searching() const { return m_searching; }
    bool found() const { return m_found; }
    uint32_t maxIterations() const { return m_maxIterations; }
    void setMaxIterations(uint32_t count) { m_maxIterations = count; }
    uint32_t totalIterations() const { return m_totalIterations; }
    // The queue: the one being searched first, then those waiting.
    std::span<const PoolHandle> requests() const
    {
        return std::span<const PoolHandle>(m_requests).subspan(m_requestHead);
    }
    // Cell records the last search made (its memory), at most MAX_SEARCH_RECORDS.
    std::size_t searchRecords() const { return m_recordsUsed; }

private:
    struct OpenEntry {
        int32_t f;
        uint64_t sequence;
        PathNode* node;
    };

    void searchPath(Pathfinder* requester);
    void searchStep();
    void doneSearching();
    void resetListState();
    void addToOpenList(PathNode* node);
    void addToClosedList(PathNode* node);
    PathNode* popCheapestOpenListNode();
    int32_t heuristic(const PathNode& node) const;
    void adaptInOpenList(PathNode* node, int32_t g);
    bool blocked(uint32_t column, uint32_t row) const;

    Settings m_settings;
    uint32_t m_maxIterations = DEFAULT_MAX_ITERATIONS;
    // The records of the cells the present search has reached, found by
    // cell index through an open-addressing table: a large grid costs what
    // the searches visit, not a record for every cell. Both keep their room
    // from one search to the next; records never move during a search.
    std::deque<PathNode> m_records;
    std::size_t m_recordsUsed = 0;
    std::vector<uint64_t> m_slotCell; // cell index + 1; 0 is a free slot
    std::vector<uint32_t> m_slotRecord;
    bool m_warnedRecords = false;
    void clearRecords();
    PathNode* recordFor(std::size_t cellIndex);
    // A queue kept in one vector that keeps its room: the served ones ahead
    // of m_requestHead are dropped when the queue empties or needs the room.
    std::vector<PoolHandle> m_requests;
    std::size_t m_requestHead = 0;
    void queueRequest(PoolHandle handle);
    void clearRequests();
    std::vector<PathNode*> m_result;
    // A binary heap on (f, sequence): the cheapest first, equal costs in the
    // order they went in. A changed cost enters again under a new sequence;
    // the old entry is dropped when it comes up.
    std::vector<OpenEntry> m_open;
    uint32_t m_openCount = 0;
    uint64_t m_openSequence = 0;
    std::vector<PathNode*> m_closed;
    PathNode* m_start = nullptr;
    PathNode* m_goal = nullptr;
    PathNode* m_current = nullptr;
    CollisionGrid* m_grid = nullptr;
    bool m_searching = false;
    bool m_found = false;
    uint32_t m_totalIterations = 0;
    uint32_t m_iterationsThisTick = 0;
    uint32_t m_tickStamp = 0;
    uint32_t m_openMark = 0;
    uint32_t m_closedMark = 0;
    float m_largestHeuristic = 0.0f;
};

} // namespace VRN
