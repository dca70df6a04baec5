/*
 * Runs one A* search at a time over the collision grid that the owner's addToScene event hands
 * over, serving a queue of Pathfinder requests. findPath queues a requester and, when idle, calls
 * searchPath, which resolves the start and goal cells and seeds the open list. searchStep then
 * expands cells until one of four things happens: the goal is closed, the open list runs dry, the
 * iteration cap is reached or the per-tick budget is spent. doneSearching writes the path into the
 * head requester's way points and starts the next live request. Cell records are found through a
 * hash table that each search refills, and per-search marks, not clearing, tell open from closed.
 */
#include "components/logic/AStar.h"

#include "components/box2d/CollisionGrid.h"
#include "components/box2d/GridEvents.h"
#include "components/logic/Pathfinder.h"
#include "componentsystem/ComponentRows.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "platform/Logger.h"
#include "ui/Primitives.h"

#include <algorithm>
#include <cstdlib>

namespace VRN {

// Registered for update stages 8 and 1024, the two stages update() acts on: searching and drawing.
VRN_REGISTER_COMPONENT(AStar, Component, UPDATE_8 | UPDATE_1024)

const uint32_t AStar::WAY_COST[9] = {12, 10, 15, 9, 0, 11, 12, 10, 15};
// Each entry is the step (dx, dy) at unit length. With WAY_COST at the same index, a step up
// (index 5) costs 11, down (index 3) 9, sideways (indices 1 and 7) 10, and diagonals 15 rising or
// 12 sinking; index 4 is skipped by searchStep.
const glm::vec2 AStar::TO_DIRECTIONS[9] = {
    {-0.70710677f, -0.70710677f}, {-1.0f, 0.0f}, {-0.70710677f, 0.70710677f},
    {0.0f, -1.0f},                {0.0f, 0.0f},  {0.0f, 1.0f},
    {0.70710677f, -0.70710677f},  {1.0f, 0.0f},  {0.70710677f, 0.70710677f},
};

// Exposes visible and iterationsPerTick as properties of the component.
void AStar::describe(ComponentRows<AStar>& rows)
{
    rows.settings<&AStar::m_settings>()
        .bind<&Settings::visible>(PropertyType::boolType, "visible")
        .bind<&Settings::iterationsPerTick>(PropertyType::u32, "iterationsPerTick");
}

void AStar::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Every field is reset, so a freshly allocated component has no grid, queue or search state;
    // an AStarMaxIterations configuration entry replaces the default cap.
    if (stage == INIT_ALLOCATED) {
        m_searching = m_found = false;
        m_totalIterations = m_iterationsThisTick = m_tickStamp = 0;
        m_start = m_goal = m_current = nullptr;
        m_grid = nullptr;
        m_openMark = m_closedMark = 0;
        m_warnedRecords = false;
        clearRecords();
        clearRequests();
        m_result.clear();
        m_closed.clear();
        m_open.clear();
        m_openCount = 0;
        m_maxIterations = DEFAULT_MAX_ITERATIONS;
        ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
        if (config->hasEntry("AStarMaxIterations"))
            m_maxIterations = config->getValue<uint32_t>("AStarMaxIterations");
    } else if (stage == INIT_TREE_BUILT) {
        // The grid arrives only through this event, looked up by the owner's path name; until it
        // fires, findPath answers each request at once with no path.
        if (owner && owner->pathName())
            Singleton<EventManager>::instance()
                ->getEvent(owner->pathName(), GridEvents::addToScene)
                ->connectMethod<AStar, &AStar::collisionGridInitialized>(this);
    }
}

void AStar::deInit()
{
    Component::deInit();
    // The grid and the requesters go with the level; nothing may answer them later.
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    m_grid = nullptr;
    clearRequests();
    m_searching = false;
    m_start = m_goal = m_current = nullptr;
    m_result.clear();
    m_closed.clear();
    m_open.clear();
    m_openCount = 0;
    // The room goes with the level.
    m_records = std::deque<PathNode>();
    m_recordsUsed = 0;
    m_slotCell = std::vector<uint64_t>();
    m_slotRecord = std::vector<uint32_t>();
}

// The grid comes as void*; marks and records left from a previous grid are dropped.
void AStar::collisionGridInitialized(void* grid)
{
    m_grid = static_cast<CollisionGrid*>(grid);
    resetListState();
}

void AStar::resetListState()
{
    // Marks go back to 0, the value fresh records carry, and the next search then takes marks 2
    // and 3.
    if (!m_grid)
        return;
    m_openMark = m_closedMark = 0;
    m_result.clear();
    clearRecords();
}

// Only the slot table is emptied; the records keep their memory and are overwritten one by one by
// recordFor, so m_recordsUsed is the live count.
void AStar::clearRecords()
{
    m_recordsUsed = 0;
    std::fill(m_slotCell.begin(), m_slotCell.end(), 0);
}

// Keys are cellIndex + 1 so that 0 can mean a free slot; the table size is a power of two (256,
// then doubling), so masking with size - 1 picks a slot and linear probing walks on from it.
AStar::PathNode* AStar::recordFor(std::size_t cellIndex)
{
    const uint64_t key = uint64_t(cellIndex) + 1;
    // Grows before passing half full: at size 256 the 128th record still fits (2 * 128 = 256),
    // while the 129th rebuilds at 512 (2 * 129 = 258 > 256).
    if (m_slotCell.empty() || 2 * (m_recordsUsed + 1) > m_slotCell.size()) {
        // Twice the room, the records placed again.
        const std::size_t size = std::max<std::size_t>(256, 2 * m_slotCell.size());
        std::vector<uint64_t> cells(size, 0);
        std::vector<uint32_t> records(size, 0);
        for (std::size_t r = 0; r < m_recordsUsed; ++r) {
            const PathNode& node = m_records[r];
            // Rebuilds the key from row and column, the same row * columns + column + 1 that
            // getPathNodeAt and the lookup below use.
            const uint64_t k = uint64_t(node.row) * m_grid->columns() + node.column + 1;
            std::size_t slot = std::size_t(k * 0x9E3779B97F4A7C15ull) & (size - 1);
            while (cells[slot] != 0)
                slot = (slot + 1) & (size - 1);
            cells[slot] = k;
            records[slot] = uint32_t(r);
        }
        m_slotCell.swap(cells);
        m_slotRecord.swap(records);
    }
    const std::size_t mask = m_slotCell.size() - 1;
    // The key times a fixed constant, masked, gives the first slot; a matching key returns the
    // existing record, so a cell reached twice shares one record.
    std::size_t slot = std::size_t(key * 0x9E3779B97F4A7C15ull) & mask;
    while (m_slotCell[slot] != 0) {
        if (m_slotCell[slot] == key)
            return &m_records[m_slotRecord[slot]];
        slot = (slot + 1) & mask;
    }
    // At the cap the cell gets no record; getPathNodeAt returns null and searchStep skips the cell
    // as if blocked.
    if (m_recordsUsed >= MAX_SEARCH_RECORDS) {
        if (!m_warnedRecords) {
            m_warnedRecords = true;
            VRN_COMPONENT_LOG(Warning, "a search reached more than %u cells; the cells beyond count as blocked",
                              static_cast<unsigned>(MAX_SEARCH_RECORDS));
        }
        return nullptr;
    }
    // A deque leaves existing records in place when one is appended, so pointers in the open list,
    // closed list and parent links stay valid; a reused record is reset to defaults, listMark 0
    // among them.
    if (m_recordsUsed == m_records.size())
        m_records.emplace_back();
    else
        m_records[m_recordsUsed] = PathNode();
    m_slotCell[slot] = key;
    m_slotRecord[slot] = uint32_t(m_recordsUsed);
    return &m_records[m_recordsUsed++];
}

AStar::PathNode* AStar::getPathNodeAt(const glm::uvec2& cell)
{
    if (!m_grid || !m_grid->inside(cell))
        return nullptr;
    // Row-major index: on a 100-column grid, cell (3, 2) is 2 * 100 + 3 = 203, key 204.
    const std::size_t index = std::size_t(cell.y) * m_grid->columns() + cell.x;
    PathNode* node = recordFor(index);
    if (!node)
        return nullptr;
    node->column = cell.x;
    node->row = cell.y;
    return node;
}

// Needs m_grid set; a cost at or above CollisionGrid::BLOCKED is impassable.
bool AStar::blocked(uint32_t column, uint32_t row) const
{
    return m_grid->cellAt(glm::uvec2(column, row)).cost >= CollisionGrid::BLOCKED;
}

void AStar::findPath(Pathfinder* requester)
{
    if (!requester)
        return;
    if (!m_grid) {
        // Answered at once: nothing will ever search for it.
        m_searching = false;
        m_found = false;
        requester->setFoundPath(false);
        return;
    }
    // Head at the end means nothing is being searched: the requester is queued and its search
    // starts inside this call, and may finish before findPath returns.
    if (m_requestHead == m_requests.size()) {
        clearRequests();
        queueRequest(requester->handle);
        searchPath(requester);
        return;
    }
    // The scan starts one past the head, so the requester now being searched can queue again for a
    // fresh search, while one already waiting is not added twice.
    const auto waiting = m_requests.begin() + static_cast<std::ptrdiff_t>(m_requestHead) + 1;
    if (std::find(waiting, m_requests.end(), requester->handle) == m_requests.end())
        queueRequest(requester->handle);
}

void AStar::queueRequest(PoolHandle handle)
{
    // Only when full: dropping the served entries ahead of the head makes room without
    // reallocating; capacity 8, head 5 moves the 3 waiting entries to positions 0 to 2.
    if (m_requestHead > 0 && m_requests.size() == m_requests.capacity()) {
        m_requests.erase(m_requests.begin(), m_requests.begin() + static_cast<std::ptrdiff_t>(m_requestHead));
        m_requestHead = 0;
    }
    m_requests.push_back(handle);
}

void AStar::clearRequests()
{
    m_requests.clear();
    m_requestHead = 0;
}

void AStar::searchPath(Pathfinder* requester)
{
    m_totalIterations = 0;
    m_largestHeuristic = 0.0f;
    // Marks advance by two per search, so they return to 0 well before uint32 overflow.
    if (m_openMark > 0xFFFFFFFFu - 10u)
        resetListState();
    // Every search starts from fresh records.
    m_result.clear();
    clearRecords();
    // First search: 0 gives open 2 and closed 3; the next gives 4 and 5. Fresh records carry 0, so
    // no stale mark can match.
    const uint32_t previousOpen = m_openMark;
    m_openMark = previousOpen + 2;
    m_closedMark = previousOpen + 3;

    // A null requester, or a point outside the grid, leaves an end null and is answered below with
    // no path.
    m_start = requester ? getPathNodeAt(m_grid->gridPoint(requester->fromPosition())) : nullptr;
    m_goal = requester ? getPathNodeAt(m_grid->gridPoint(requester->toPosition())) : nullptr;
    if (!m_start || !m_goal) {
        m_searching = false;
        m_found = false;
        doneSearching();
        return;
    }
    m_start->parent = nullptr;
    m_start->g = 0;
    m_current = nullptr;
    m_open.clear();
    m_openCount = 0;
    m_closed.clear();
    m_result.clear();

    // A blocked goal moves to the first free cell of its 3 x 3 block, scanned from (-1, -1) with
    // dy varying fastest; adding uint32_t(dx) wraps, so dx = -1 steps one column back.
    if (blocked(m_goal->column, m_goal->row)) {
        PathNode* free = nullptr;
        const uint32_t column = m_goal->column;
        const uint32_t row = m_goal->row;
        for (int dx = -1; dx <= 1 && !free; ++dx) {
            for (int dy = -1; dy <= 1 && !free; ++dy) {
                const glm::uvec2 cell(column + uint32_t(dx), row + uint32_t(dy));
                if (m_grid->inside(cell) && !blocked(cell.x, cell.y))
                    free = getPathNodeAt(cell);
            }
        }
        // A goal walled in on every side is answered with no path before any expansion.
        if (!free) {
            m_searching = false;
            m_found = false;
            doneSearching();
            return;
        }
        m_goal = free;
    }
    // The start's f is 0 from its fresh record, so it is popped first.
    addToOpenList(m_start);
    m_searching = true;
    searchStep();
}

// Each push gets a new, higher sequence stored on the node; only a node's newest entry is live,
// and m_openCount counts live entries, not heap size.
void AStar::addToOpenList(PathNode* node)
{
    node->listMark = m_openMark;
    node->openEntry = ++m_openSequence;
    m_open.push_back(OpenEntry{node->f, node->openEntry, node});
    // This comparator makes the heap top the lowest f, and among equal f the lowest sequence,
    // first in first out.
    std::push_heap(m_open.begin(), m_open.end(), [](const OpenEntry& a, const OpenEntry& b) {
        return a.f != b.f ? a.f > b.f : a.sequence > b.sequence;
    });
    ++m_openCount;
}

void AStar::addToClosedList(PathNode* node)
{
    node->listMark = m_closedMark;
    m_closed.push_back(node);
}

AStar::PathNode* AStar::popCheapestOpenListNode()
{
    // Must match the order in addToOpenList, or the heap's invariant breaks.
    auto order = [](const OpenEntry& a, const OpenEntry& b) {
        return a.f != b.f ? a.f > b.f : a.sequence > b.sequence;
    };
    while (!m_open.empty()) {
        std::pop_heap(m_open.begin(), m_open.end(), order);
        const OpenEntry entry = m_open.back();
        m_open.pop_back();
        // An entry left behind by a cost change, or one of an earlier search.
        if (entry.node->listMark != m_openMark || entry.node->openEntry != entry.sequence)
            continue;
        --m_openCount;
        return entry.node;
    }
    // Only stale entries were left, so nothing is open.
    m_openCount = 0;
    return nullptr;
}

// Only open nodes take a new cost; h and the terrain penalty stay as first computed.
void AStar::adaptInOpenList(PathNode* node, int32_t g)
{
    if (node->listMark != m_openMark)
        return;
    node->g = g;
    node->f = g + node->h + node->terrainPenalty;
    --m_openCount; // the entry moves: addToOpenList counts it again
    addToOpenList(node);
}

// Ten times the Manhattan distance to the possibly moved goal: goal (5, 5), node (2, 7) gives 10 *
// (3 + 2) = 50; int64 differences keep a node beyond the goal from wrapping.
int32_t AStar::heuristic(const PathNode& node) const
{
    const int64_t dc = int64_t(m_goal->column) - node.column;
    const int64_t dr = int64_t(m_goal->row) - node.row;
    return static_cast<int32_t>(10 * (std::llabs(dc) + std::llabs(dr)));
}

void AStar::searchStep()
{
    // The budget is shared by all calls within one tick; a new tick count starts it over.
    const uint32_t tick = GameClock::get()->tickCount();
    if (tick != m_tickStamp) {
        m_iterationsThisTick = 0;
        m_tickStamp = tick;
    }
    for (;;) {
        PathNode* current = popCheapestOpenListNode();
        if (!current) { // cannot happen while searching; answered without a path
            m_searching = false;
            m_found = false;
            doneSearching();
            return;
        }
        m_current = current;
        addToClosedList(current);
        // The goal counts when popped, not when first reached, so its g is final; a start equal to
        // the goal gives a one-cell path at once.
        m_found = current == m_goal;
        if (m_found) {
            m_searching = false;
            doneSearching();
            return;
        }

        const uint32_t column = current->column;
        const uint32_t row = current->row;
        const CollisionGrid::GridPoint& here = m_grid->cellAt(glm::uvec2(column, row));
        const glm::vec2 wind = here.windDirection;
        // Strength is capped at 10, so the surcharge scale is at most 0.5 * 1 * 20 = 10; strength
        // 5 gives 5.
        const float windScale = 0.5f * std::min(here.windStrength / 10.0f, 1.0f) * 20.0f;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                const glm::uvec2 cell(column + uint32_t(dx), row + uint32_t(dy));
                const CollisionGrid::GridPoint& next = m_grid->cellAt(cell);
                if (next.cost >= CollisionGrid::BLOCKED)
                    continue;
                if (dx != 0 && dy != 0 && (blocked(column + uint32_t(dx), row) || blocked(column, row + uint32_t(dy))))
                    continue; // no cutting of corners
                PathNode* neighbour = getPathNodeAt(cell);
                // Closed cells are never reopened, even if a cheaper way to them appears later.
                if (!neighbour || neighbour->listMark == m_closedMark)
                    continue;
                const int i = (dx + 1) * 3 + (dy + 1);
                const glm::vec2 u = TO_DIRECTIONS[i];
                // One minus the dot product of wind and step: for a unit wind, 0 flying with it, 1
                // across it, 2 straight into it; at scale 10, a step up into the wind adds 2 * 10
                // + 11 to the current g.
                const float against = 1.0f - (wind.x * u.x + wind.y * u.y);
                // The float sum is truncated to int32.
                const auto g = static_cast<int32_t>(against * windScale +
                                                    static_cast<float>(int64_t(WAY_COST[i]) + current->g));
                if (neighbour->listMark != m_openMark) {
                    neighbour->g = g;
                    neighbour->h = heuristic(*neighbour);
                    // Cost 100 adds nothing, 200 adds 50, 60 subtracts 20; the penalty enters this
                    // cell's f only, never g, so it orders the expansion without being summed
                    // along the path.
                    neighbour->terrainPenalty =
                        static_cast<int32_t>((static_cast<float>(int(next.cost) - 100) / 100.0f) * 50.0f);
                    neighbour->f = neighbour->terrainPenalty + g + neighbour->h;
                    neighbour->parent = current;
                    addToOpenList(neighbour);
                    m_largestHeuristic = std::max(m_largestHeuristic, float(neighbour->h));
                } else if (g < neighbour->g) {
                    // A cheaper way re-parents the cell and pushes a new heap entry.
                    neighbour->parent = current;
                    adaptInOpenList(neighbour, g);
                }
            }
        }

        ++m_iterationsThisTick;
        ++m_totalIterations;
        // Reaching the cap ends the search with m_found false, so the requester gets no path.
        if (m_openCount == 0 || m_totalIterations >= m_maxIterations) {
            m_searching = false;
            doneSearching();
            return;
        }
        // Stops for this tick with m_searching still true, and update at stage 8 resumes from the
        // heap; with a budget of 0 the loop runs to the end here.
        if (m_settings.iterationsPerTick != 0 && m_iterationsThisTick >= m_settings.iterationsPerTick)
            return;
    }
}

void AStar::doneSearching()
{
    // Nothing queued: there is no one to answer.
    if (m_requestHead == m_requests.size())
        return;
    // The head is consumed before answering; m_closed and m_result are kept for drawState.
    const PoolHandle handle = m_requests[m_requestHead++];
    m_open.clear();
    m_openCount = 0;
    // A requester gone during its search yields null and gets no answer.
    if (Pathfinder* requester = Pathfinder::getComponent(handle)) {
        if (m_found) {
            m_result.clear();
            // Parent links run from goal to start; reversing gives way points from the start cell
            // to the goal, both included, appended after those the requester already holds.
            for (PathNode* node = m_goal; node; node = node->parent)
                m_result.push_back(node);
            std::reverse(m_result.begin(), m_result.end());
            std::vector<glm::vec2>& wayPoints = requester->wayPoints();
            // Room for a path across the grid at the first answer, then by
            // half again: a finder asking again and again soon stops
            // allocating.
            const std::size_t needed = wayPoints.size() + m_result.size();
            // On a 100 x 50 grid, empty way points and a 12-cell path reserve max(12, 0, 150) =
            // 150; later, 150 held and 160 needed reserve max(160, 225, 150) = 225.
            if (wayPoints.capacity() < needed)
                wayPoints.reserve(std::max({needed, wayPoints.capacity() + wayPoints.capacity() / 2,
                                            std::size_t(m_grid->columns()) + m_grid->rows()}));
            for (const PathNode* node : m_result)
                wayPoints.push_back(m_grid->worldPoint(node->column, node->row));
        }
        requester->setFoundPath(m_found);
    }
    // With no per-tick budget the next search runs and answers within this call, so one call can
    // chain through the whole queue.
    while (m_requestHead < m_requests.size()) {
        Pathfinder* next = Pathfinder::getComponent(m_requests[m_requestHead]);
        if (next) {
            searchPath(next);
            return;
        }
        ++m_requestHead; // gone while it waited
    }
    // All served: the vector empties but keeps its capacity.
    clearRequests();
}

// Needs no search; the 3 x 3 test includes the cell itself.
bool AStar::isReachable(const glm::vec2& position, bool neighbours) const
{
    if (!m_grid)
        return false;
    const glm::uvec2 cell = m_grid->gridPoint(position);
    if (!m_grid->inside(cell))
        return false;
    if (!neighbours)
        return !blocked(cell.x, cell.y);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const glm::uvec2 near(cell.x + uint32_t(dx), cell.y + uint32_t(dy));
            if (m_grid->inside(near) && !blocked(near.x, near.y))
                return true;
        }
    }
    return false;
}

void AStar::update(UpdateStage stage)
{
    if (!active())
        return;
    if (stage == UPDATE_8) {
        // Continues the running search for as many expansions as the tick's budget leaves.
        if (m_searching && m_grid)
            searchStep();
    } else if (stage == UPDATE_1024 && m_settings.visible) {
        drawState();
    }
}

void AStar::drawState()
{
    if (!m_grid)
        return;
    // Each square is one cell wide, half-width r around the cell centre.
    const float r = m_grid->cellSize() * 0.5f;
    auto square = [this, r](const PathNode* node, const glm::vec4& colour) {
        const glm::vec2 c = m_grid->worldPoint(node->column, node->row);
        Primitives::drawSolidRect(c + glm::vec2(-r, -r), c + glm::vec2(r, -r), c + glm::vec2(r, r),
                                  c + glm::vec2(-r, r), colour, false);
    };
    for (const PathNode* node : m_closed) {
        // Closed cells are red, brighter the farther from the goal: h 30 with the largest h 60
        // gives red 0.5.
        const float heat = m_largestHeuristic > 0.0f ? std::clamp(float(node->h) / m_largestHeuristic, 0.0f, 1.0f) : 0.0f;
        square(node, glm::vec4(heat, 0.0f, 0.0f, 0.9f));
    }
    // Only live entries are drawn in yellow, then the path in green, the start in magenta and the
    // goal in red.
    for (const OpenEntry& entry : m_open)
        if (entry.node->listMark == m_openMark && entry.node->openEntry == entry.sequence)
            square(entry.node, glm::vec4(0.7f, 0.7f, 0.0f, 0.9f));
    for (const PathNode* node : m_result)
        square(node, glm::vec4(0.0f, 0.7f, 0.0f, 1.0f));
    if (m_start && m_goal) {
        Primitives::drawCircle(m_grid->worldPoint(m_start->column, m_start->row), r, glm::vec4(1, 0, 1, 1), false);
        Primitives::drawCircle(m_grid->worldPoint(m_goal->column, m_goal->row), r, glm::vec4(1, 0, 0, 1), false);
    }
}

} // namespace VRN
