#include "core/Resource.h"
#include "core/ResourceManager.h"
#include "core/Symbols.h"
#include "platform/system/QuitRequest.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace VRN;

namespace {

// Every load, reconfigure and destruction goes into one journal.
std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

struct Probe : Resource {
    struct Def {
        const char* scope = nullptr;
        int value = 0;
        // A resource of another manager that this one names (a material's shader).
        const char* link = nullptr;
    };
    explicit Probe(int v)
        : value(v)
    {
    }
    ~Probe() override { journal().push_back(std::string("destroy ") + name); }
    int value;
};

class ProbeManager : public ResourceManager<Probe> {
public:
    ProbeManager() { defaultName = FixedSymbolize("defaultProbe"); }
    ~ProbeManager() override { unloadAll(); }

    Probe* load(const char* name, const Probe::Def* def) override
    {
        journal().push_back(std::string("load ") + name);
        return registerResource(name, new Probe(def->value));
    }
    bool requestFromXml(const TiXmlElement*, const char* name, const char* scope, const char*) override
    {
        return fileRequest(new Probe::Def, name, scope);
    }
    void reconfigure(const char* name, const Probe::Def* def) override
    {
        journal().push_back(std::string("reconfigure ") + name);
        if (Probe* probe = getIfLoaded(name))
            probe->value = def->value;
    }
};

// Its resources name one of another manager's, as a material names its
// shader, and look it up while they load.
class LinkManager : public ResourceManager<Probe> {
public:
    explicit LinkManager(ProbeManager& targets)
        : m_targets(targets)
    {
    }
    ~LinkManager() override { unloadAll(); }

    Probe* load(const char* name, const Probe::Def* def) override
    {
        m_targets.getFor(ResourceAsker::named(nullptr, "shader"), def->link);
        return registerResource(name, new Probe(def->value));
    }
    bool requestFromXml(const TiXmlElement*, const char* name, const char* scope, const char*) override
    {
        return fileRequest(new Probe::Def, name, scope);
    }

private:
    ProbeManager& m_targets;
};

// Names are fixed symbols, as the scene manager files them.
const char* sym(const char* text) { return FixedSymbolize(text); }

Probe::Def* def(int value, const char* scope = nullptr)
{
    auto* record = new Probe::Def;
    record->value = value;
    record->scope = scope;
    return record;
}

class ResourceBatches : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    void TearDown() override
    {
        manager.shutdown();
        journal().clear();
    }

    // Requests and processes one level's batch.
    void level(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            manager.requestResource(sym(name), def(1));
        manager.processRequests();
    }

    bool loaded(const char* name) { return manager.getIfLoaded(sym(name)) != nullptr; }

    ProbeManager manager;
};

TEST_F(ResourceBatches, SubsetUnloadsTheOthersBeforeLoadingAndReconfiguresShared)
{
    level({"a", "b", "c"});
    Probe* shared = manager.getIfLoaded(sym("b"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->name, sym("b"));
    journal().clear();

    level({"b", "d"});
    EXPECT_FALSE(loaded("a"));
    EXPECT_FALSE(loaded("c"));
    EXPECT_EQ(manager.getIfLoaded(sym("b")), shared) << "a shared resource is never reloaded";
    ASSERT_EQ(journal().size(), 4u);
    // Unloads (in table order) come before the load pass.
    EXPECT_EQ(journal()[0].rfind("destroy ", 0), 0u);
    EXPECT_EQ(journal()[1].rfind("destroy ", 0), 0u);
    std::vector<std::string> loads(journal().begin() + 2, journal().end());
    std::sort(loads.begin(), loads.end());
    EXPECT_EQ(loads, (std::vector<std::string>{"load d", "reconfigure b"}));
    EXPECT_TRUE(manager.requests().empty());
}

// A quit pending when a batch is processed leaves its loads undone; the
// records are freed all the same, and the next batch loads as usual.
TEST_F(ResourceBatches, AQuitRequestStopsTheLoadsOfABatch)
{
    manager.requestResource(sym("a"), def(1));
    manager.requestResource(sym("b"), def(1));
    QuitRequest::raise();
    manager.processRequests();
    EXPECT_TRUE(QuitRequest::consume());
    EXPECT_FALSE(loaded("a"));
    EXPECT_FALSE(loaded("b"));
    EXPECT_TRUE(manager.requests().empty());
    level({"a"});
    EXPECT_TRUE(loaded("a"));
}

TEST_F(ResourceBatches, FirstRequestOfANameWins)
{
    manager.requestResource(sym("tex"), def(1, Symbols::global));
    Probe::Def* later = def(2);
    manager.requestResource(sym("tex"), later);
    // The caller still writes the scope of the record it filed.
    later->scope = Symbols::level;
    manager.processRequests();
    ASSERT_TRUE(loaded("tex"));
    EXPECT_EQ(manager.getIfLoaded(sym("tex"))->value, 1);
}

TEST_F(ResourceBatches, PersistentResourcesSurviveBatchesButNotUnloadAll)
{
    level({"keep", "drop"});
    manager.getIfLoaded(sym("keep"))->persistent = true;
    level({});
    EXPECT_TRUE(loaded("keep"));
    EXPECT_FALSE(loaded("drop"));
    manager.unloadAll();
    EXPECT_FALSE(loaded("keep"));
}

TEST_F(ResourceBatches, UnknownNamesFallBackToTheDefaultOnlyInGet)
{
    EXPECT_EQ(manager.get(sym("missing")), nullptr) << "no default loaded yet";
    level({"defaultProbe", "x"});
    Probe* fallback = manager.getIfLoaded(sym("defaultProbe"));
    EXPECT_EQ(manager.get(sym("missing")), fallback);
    EXPECT_EQ(manager.get(sym("x")), manager.getIfLoaded(sym("x")));
    EXPECT_EQ(manager.getIfLoaded(sym("missing")), nullptr);
    EXPECT_EQ(manager.getAsserted(sym("missing")), nullptr);
}

TEST_F(ResourceBatches, UnloadReturnsTheNextPositionAndIgnoresUnknownNames)
{
    level({"a", "b"});
    EXPECT_EQ(manager.unload(sym("nothing")), manager.end());
    const char* first = manager.resources().begin()->first;
    auto next = manager.unload(first);
    ASSERT_NE(next, manager.end());
    EXPECT_NE(next->first, first);
    EXPECT_EQ(manager.resources().size(), 1u);

    // unregisterResource hands the resource back to the caller.
    Probe* kept = manager.getIfLoaded(next->first);
    EXPECT_EQ(manager.unregisterResource(kept->name), manager.end());
    EXPECT_EQ(manager.getIfLoaded(kept->name), nullptr);
    delete kept;
}

TEST_F(ResourceBatches, PendingRecordsAreFreedWithTheManager)
{
    // Leak checking of the sanitizer build covers this: filed and refused
    // records of a manager that never processes them.
    ProbeManager local;
    local.requestResource(sym("p"), def(1));
    local.requestResource(sym("p"), def(2));
    local.requestResource(nullptr, def(3));
    EXPECT_EQ(local.requests().size(), 1u);
}

// A name that data gives and no resource has is said once per cause: the
// name, who asked (and for what) and what stands in. A name that leads to a
// resource, or no name at all, says nothing.
TEST_F(ResourceBatches, ANameThatLeadsNowhereIsSaidOncePerCauseWithWhoAsked)
{
    level({"defaultProbe", "there"});
    const std::string standsIn = "; \"defaultProbe\" stands in for it";
    struct Case {
        const char* who;
        const char* property;
        const char* name;
        bool loadedOnly; // getLoadedFor: no default, the asker's own fallback
        std::string line; // empty: nothing is said
    } cases[] = {
        {"menu \"main\"", "music", "tune", false, "menu \"main\": \"music\" \"tune\" names no resource" + standsIn},
        // The same name for another property is another cause.
        {"menu \"main\"", "click", "tune", false, "menu \"main\": \"click\" \"tune\" names no resource" + standsIn},
        {"menu \"side\"", "music", "tune", false, "menu \"side\": \"music\" \"tune\" names no resource" + standsIn},
        {"level \"x\"", nullptr, "steps", true, "level \"x\": \"steps\" names no resource; nothing plays"},
        {"menu \"main\"", "music", "there", false, ""},
        {"menu \"main\"", "music", "", false, ""},
        {"menu \"main\"", "music", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const char* name = c.name && *c.name ? sym(c.name) : c.name;
        const ResourceAsker asker = ResourceAsker::named(c.who, c.property);
        // Asked again and again (a template spawned many times): said once.
        for (int i = 0; i < 3; ++i) {
            Probe* got =
                c.loadedOnly ? manager.getLoadedFor(asker, name, "nothing plays") : manager.getFor(asker, name);
            if (c.name && std::string(c.name) == "there")
                EXPECT_EQ(got, manager.getIfLoaded(sym("there")));
            else if (c.loadedOnly)
                EXPECT_EQ(got, nullptr);
            else
                EXPECT_EQ(got, manager.getIfLoaded(sym("defaultProbe")));
        }
        if (c.line.empty()) {
            EXPECT_EQ(log.text(), "") << (c.name ? c.name : "(null)");
            continue;
        }
        const std::size_t at = log.text().find(c.line);
        EXPECT_NE(at, std::string::npos) << log.text();
        EXPECT_EQ(log.text().find(c.line, at + 1), std::string::npos) << "said more than once:\n" << log.text();
    }
}

// While a resource loads, the file and row of its request stand for the
// asker of what it names; the first request's row, and only in its batch.
TEST_F(ResourceBatches, WhileAResourceLoadsItsRowAsksForWhatItNames)
{
    ProbeManager shaders;
    LinkManager materials(shaders);
    Probe::Def* glow = def(1);
    glow->link = sym("glowShadr");
    materials.requestResource(sym("glow"), glow);
    materials.noteSource(sym("glow"), "levels/lamp.resources.xml", 7);
    materials.noteSource(sym("glow"), "levels/other.resources.xml", 9);
    Probe::Def* plain = def(1);
    plain->link = sym("glowShadr");
    materials.requestResource(sym("plain"), plain);
    LogCapture log;
    materials.processRequests();
    EXPECT_TRUE(log.contains("\"levels/lamp.resources.xml\" row 7 <resource> \"glow\": \"shader\" \"glowShadr\" "
                             "names no resource; nothing stands in for it"))
        << log.text();
    // A request read from no file names its resource alone.
    EXPECT_TRUE(log.contains("<resource> \"plain\": \"shader\" \"glowShadr\" names no resource")) << log.text();
    EXPECT_FALSE(log.contains("other.resources.xml")) << log.text();
    EXPECT_EQ(materials.source(sym("glow")), nullptr) << "the rows go with their batch";
    // Outside a load the row no longer speaks for anyone.
    log.clear();
    shaders.getFor(ResourceAsker::named(nullptr, "shader"), sym("glowShadr2"));
    EXPECT_TRUE(log.contains("\"shader\" \"glowShadr2\" names no resource")) << log.text();
    EXPECT_FALSE(log.contains("lamp")) << log.text();
    materials.unloadAll();
    shaders.unloadAll();
}

} // namespace
