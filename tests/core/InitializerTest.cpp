#include "core/Initializer.h"
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VRN::Initializer;
using VRN::Singleton;

namespace {

std::vector<std::string> calls;

void second() { calls.push_back("second"); }
void first()
{
    calls.push_back("first");
    Initializer::AddInitializer(&second); // queued while the list runs
}
void third() { calls.push_back("third"); }

TEST(Initializer, EntriesQueuedWhileRunningRunInTheSamePass)
{
    Initializer::Initialize(); // whatever static initialisers queued
    calls.clear();
    Initializer::AddInitializer(&first);
    Initializer::AddInitializer(&third);
    Initializer::Initialize();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "second"}));
    EXPECT_EQ(Initializer::pendingInitializers(), 0u);
    Initializer::Initialize(); // nothing left: does nothing
    EXPECT_EQ(calls.size(), 3u);
}

struct Counted {
    Counted() { ++constructed; }
    ~Counted() { ++destroyed; }
    static inline int constructed = 0;
    static inline int destroyed = 0;
};

struct Other {
    ~Other() { calls.push_back("Other"); }
};

TEST(Singleton, CreatedOnFirstUseDestroyedByTerminateOnce)
{
    // Both singleton types were met during static initialisation (this unit
    // names them), so each queued exactly one terminator.
    int before = Counted::constructed;
    Counted* a = Singleton<Counted>::instance();
    EXPECT_EQ(Singleton<Counted>::instance(), a);
    EXPECT_EQ(Counted::constructed, before + 1);
    Singleton<Other>::instance();

    calls.clear();
    Initializer::Terminate();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Other"}));
    EXPECT_FALSE(Singleton<Counted>::exists());

    Initializer::Terminate(); // second call does nothing
    EXPECT_EQ(Counted::destroyed, 1);

    // A use after Terminate creates a fresh instance that nothing destroys.
    Singleton<Counted>::instance();
    EXPECT_EQ(Counted::constructed, before + 2);
    EXPECT_EQ(Initializer::pendingTerminators(), 0u);
}

} // namespace
