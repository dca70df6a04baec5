#pragma once
// Makes a node and everything under it blink: the render components of the
// subtree (collected once the tree is built, minus excluded subtrees) are
// switched off and on by a game-time task, a number of times, for a while,
// or until stopped. Driven through its properties "start", "stop",
// "show", "hide" and "blink".
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace VRN {

class Node;

class Blink : public Component {
    VRN_COMPONENT(Blink)
public:
    struct Settings {
        glm::vec2 interval{0.1f, 0.1f}; // seconds shown, seconds hidden
        uint32_t number = 0;            // blinks of a start; 0: endless
        // Subtrees left alone, as paths relative to the node.
        std::vector<const char*> excludePaths;
    };
    struct Def : Component::Def, Settings {};

    // Stage 0: shown, the task made. Stage 1: limit = number. Stage 2: the
    // render components collected.
    void init(void* data, InitStage stage) override;
    // Cancels and deletes the task.
    void deInit() override;
    void update(UpdateStage) {}

    // Blinks "number" times.
    void start();
    // Blinks for about `seconds` (whole blinks, rounded up); 0 or less only
    // resets the count.
    void startFor(float seconds);
    // Cancels the next switch and shows everything.
    void stop();
    // Stop, then show or hide everything: a mark shown while a state lasts.
    void show();
    void hide();
    // One switch; with schedule the next one is planned unless the blinking
    // is over.
    void toggle(bool schedule);
    // Shows or hides the collected components without touching the task.
    void setVisible(bool visible);
    void collectRenderers();

    bool shown() const { return m_shown; }
    uint32_t count() const { return m_count; }
    uint32_t limit() const { return m_limit; }
    PoolHandle task() const { return m_task; }
    std::size_t rendererCount() const { return m_renderers.size(); }

    const Settings& settings() const { return m_settings; }
    // From the next switch on.
    void setInterval(const glm::vec2& interval) { m_settings.interval = interval; }

private:
    Settings m_settings;
    void collectRenderers(Node* node);
    // A blink of no length would be planned again and again without delay.
    bool intervalUsable();
    void switchAll(bool on);

    bool m_shown = true;
    uint32_t m_limit = 0;
    uint32_t m_count = 0;
    PoolHandle m_task = 0;
    bool m_hasTask = false;
    // Handles, not pointers: a child destroyed while blinking is skipped.
    std::vector<PoolHandle> m_renderers;
    std::vector<std::string> m_excluded; // full node paths
};

} // namespace VRN
