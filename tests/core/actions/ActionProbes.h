#pragma once
// Actions that record what is done to them, a manager fixture on a clock
// set by hand, and the journal the probes write to.
#include "core/Singleton.h"
#include "core/actions/ActionBase.h"
#include "core/actions/ActionManager.h"
#include "support/ManualGameClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ActionProbes {

struct Journal {
    void onEvent(void*) { ++events; }
    std::vector<std::string> lines;
    int deleted = 0;
    int events = 0;
};

// A finite-time action that logs its starts, steps, stops and deletion.
class ProbeAction : public VRN::Actions::FiniteTimeAction {
public:
    ProbeAction(Journal& journal, const char* name, float duration)
        : FiniteTimeAction(duration)
        , m_journal(journal)
        , m_name(name)
    {
    }
    ~ProbeAction() override { ++m_journal.deleted; }

    void start() override
    {
        FiniteTimeAction::start();
        ++starts;
    }
    void step(float t) override
    {
        FiniteTimeAction::step(t);
        steps.push_back(t);
        m_journal.lines.push_back(m_name + " step");
    }
    void update(float dt) override
    {
        updates.push_back(dt);
        FiniteTimeAction::update(dt);
    }
    void stop() override
    {
        FiniteTimeAction::stop();
        ++stops;
    }

    std::vector<float> updates;
    std::vector<float> steps;
    int starts = 0;
    int stops = 0;

private:
    Journal& m_journal;
    std::string m_name;
};

// A one-shot that logs its triggers.
class ProbeShot : public VRN::Actions::Oneshot {
public:
    ProbeShot(Journal& journal, const char* name)
        : m_journal(journal)
        , m_name(name)
    {
    }
    ~ProbeShot() override { ++m_journal.deleted; }
    void trigger() override
    {
        ++triggers;
        m_journal.lines.push_back(m_name);
    }
    int triggers = 0;

private:
    Journal& m_journal;
    std::string m_name;
};

// An empty manager on a clock at 0, emptied again afterwards.
class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager()->killAll();
        frame(0.0f); // the manager's last times now read the clock's
    }
    void TearDown() override { manager()->killAll(); }

    static VRN::ActionManager* manager() { return VRN::Singleton<VRN::ActionManager>::instance(); }

    // Both clocks forward by the seconds, then one manager update.
    void frame(float seconds)
    {
        clock.advance(seconds);
        manager()->update();
    }

    ManualGameClock clock;
    Journal journal;
};

} // namespace ActionProbes
