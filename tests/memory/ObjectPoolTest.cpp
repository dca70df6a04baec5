/*
 * Tests the slot pools and handle packing. ObjectPool hands out slots in order and keeps live
 * slots in a dense list with swap-removal; its generation counter wraps without reaching 0, and
 * resizing resets every object while keeping the counter. LazyObjectPool reserves storage on
 * setSize and builds objects only through constructNext, destroying exactly those it built.
 * PoolHandle packs slot, generation and type id into one integer.
 */
#include "memory/ObjectPool.h"
#include "memory/PoolHandle.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VRN;

namespace {

struct Item {
    int value = 7;
};

// Lists the live slots in dense order, from position 0 to count - 1.
std::vector<uint32_t> denseOrder(const ObjectPoolBase& pool)
{
    std::vector<uint32_t> slots;
    for (uint32_t i = 0; i < pool.count(); ++i)
        slots.push_back(pool.slotAt(i));
    return slots;
}

TEST(ObjectPool, AllocatesInOrderAndReusesTheFreedSlotFirst)
{
    ObjectPool<Item> pool;
    pool.setSize(4);
    EXPECT_EQ(pool.allocateObject(), 0u);
    EXPECT_EQ(pool.allocateObject(), 1u);
    EXPECT_EQ(pool.allocateObject(), 2u);
    EXPECT_EQ(pool.allocateObject(), 3u);
    EXPECT_TRUE(pool.full());
    pool.freeObject(1);
    EXPECT_EQ(pool.allocateObject(), 1u);
}

TEST(ObjectPool, SwapRemoveMovesTheLastIntoTheFreedPlace)
{
    ObjectPool<Item> pool;
    pool.setSize(4);
    pool.allocateObject();
    pool.allocateObject();
    pool.allocateObject();
    // Slots 0, 1 and 2 are live; freeing 0 moves the last live slot, 2, into position 0, giving
    // [2, 1], and slot 0 lands just past the live range.
    pool.freeObject(0);
    EXPECT_EQ(denseOrder(pool), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(pool.slotAt(2), 0u) << "the freed slot is next to be handed out";
    EXPECT_EQ(pool.positionOf(2), 0u);
}

TEST(ObjectPool, GenerationRunsFrom1To2047AndNeverZero)
{
    ObjectPool<Item> pool;
    pool.setSize(1);
    std::vector<uint32_t> generations;
    for (int i = 0; i < 2048; ++i) {
        uint32_t slot = pool.allocateObject();
        generations.push_back(pool.generation());
        pool.freeObject(slot);
    }
    EXPECT_EQ(generations.front(), 1u);
    // The 2047th allocation carries 2047, but a handle keeps only 10 generation bits: 2047 & 0x3FF
    // = 1023.
    EXPECT_EQ(generations[2046], 2047u);
    EXPECT_EQ(Handle::generation(Handle::make(0, generations[2046])), 1023u);
    EXPECT_EQ(generations[2047], 1u) << "the 2048th allocation wraps to 1, skipping 0";
}

TEST(ObjectPool, ResizingConstructsEveryObjectAnewAndKeepsTheCounter)
{
    ObjectPool<Item> pool;
    pool.setSize(2);
    pool.object(pool.allocateObject()).value = 99;
    uint32_t generation = pool.generation();
    pool.setSize(3);
    EXPECT_EQ(pool.count(), 0u);
    EXPECT_EQ(pool.object(0).value, 7);
    EXPECT_EQ(pool.generation(), generation);
    pool.setSize(0);
    EXPECT_EQ(pool.capacity(), 0u);
}

// Sized again to the same capacity, the pool keeps its memory, and every
// object it hands out reads as new, however allocations and frees shuffled
// the slots before, and through several sizings in a row.
TEST(ObjectPool, ResizingToTheSameCapacityReusesTheMemoryWithFreshObjects)
{
    struct Counted {
        int value = 7;
        std::vector<int> items{1, 2, 3};
    };
    ObjectPool<Counted> pool;
    pool.setSize(8);
    Counted* first = &pool.object(0);
    auto dirty = [&](uint32_t slot) {
        pool.object(slot).value = 99;
        pool.object(slot).items.assign(100, 0);
    };
    std::vector<uint32_t> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(pool.allocateObject());
    pool.freeObject(held[1]);
    pool.freeObject(held[3]);
    held = {pool.allocateObject(), held[0], held[2], held[4]};
    for (uint32_t slot : held)
        dirty(slot);
    // Five distinct slots were handed out while only four are live, so usedSlots counts slots
    // handed out since the last sizing, not live ones.
    EXPECT_EQ(pool.usedSlots(), 5u);
    const uint32_t generation = pool.generation();

    pool.setSize(8);
    EXPECT_EQ(&pool.object(0), first) << "the same memory";
    EXPECT_EQ(pool.count(), 0u);
    EXPECT_EQ(pool.usedSlots(), 0u);
    EXPECT_EQ(pool.generation(), generation);
    // Two handed out and spoilt, then sized again: slots 2-4, stale from the
    // first round and not reached in the second, must still come fresh.
    dirty(pool.allocateObject());
    dirty(pool.allocateObject());
    pool.setSize(8);
    // The loop reaches every slot, including 5 to 7, which were never handed out, so each must
    // come out default-built.
    for (uint32_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(pool.allocateObject(), slot) << "handed out in order again";
        EXPECT_EQ(pool.object(slot).value, 7) << "slot " << slot;
        EXPECT_EQ(pool.object(slot).items, (std::vector<int>{1, 2, 3})) << "slot " << slot;
        dirty(slot);
    }
    // A slot freed and handed out again within one sizing keeps its object.
    pool.freeObject(3);
    EXPECT_EQ(pool.allocateObject(), 3u);
    EXPECT_EQ(pool.object(3).value, 99);
}

// Counts the objects alive, so a test sees which ones a pool made.
struct LiveItem {
    LiveItem() { ++alive; }
    ~LiveItem() { --alive; }
    int value = 7;
    static int alive;
};
int LiveItem::alive = 0;

TEST(LazyObjectPool, MakesObjectsOnlyWhenAskedAndDestroysOnlyThose)
{
    {
        LazyObjectPool<LiveItem> pool;
        pool.setSize(2048);
        EXPECT_EQ(LiveItem::alive, 0) << "sizing takes storage only";
        // allocateObject hands out a slot without building its object; constructNext builds the
        // next object in slot order, and constructed counts them.
        EXPECT_EQ(pool.allocateObject(), 0u);
        EXPECT_EQ(pool.allocateObject(), 1u);
        EXPECT_EQ(pool.constructNext().value, 7);
        pool.constructNext().value = 99;
        EXPECT_EQ(pool.constructed(), 2u);
        EXPECT_EQ(LiveItem::alive, 2);
        EXPECT_EQ(pool.object(1).value, 99);
        pool.freeObject(0);
        EXPECT_EQ(pool.allocateObject(), 0u) << "a freed slot comes back before a new one";
        // Slot 0's object, built by the first constructNext, was never changed, so a value of 7
        // shows it was not rebuilt.
        EXPECT_EQ(pool.object(0).value, 7) << "and keeps its object";

        // The same size again keeps the storage, not the objects.
        const LiveItem* storage = &pool.object(0);
        pool.setSize(2048);
        EXPECT_EQ(LiveItem::alive, 0);
        EXPECT_EQ(pool.constructed(), 0u);
        EXPECT_EQ(pool.allocateObject(), 0u);
        // The first object rebuilt after sizing lands at the same address as before.
        EXPECT_EQ(&pool.constructNext(), storage);
        EXPECT_EQ(pool.object(0).value, 7) << "made anew";
        EXPECT_EQ(pool.allocateObject(), 1u);
        pool.constructNext();

        const uint32_t generation = pool.generation();
        pool.setSize(3);
        EXPECT_EQ(LiveItem::alive, 0) << "resizing destroys what was made";
        EXPECT_EQ(pool.constructed(), 0u);
        EXPECT_EQ(pool.count(), 0u);
        EXPECT_EQ(pool.capacity(), 3u);
        EXPECT_EQ(pool.generation(), generation);
        pool.allocateObject();
        pool.constructNext();
    }
    // alive ends at 0, not below it, so only the built objects were destroyed and the unused slots
    // were left alone.
    EXPECT_EQ(LiveItem::alive, 0) << "the pool's end destroys what was made";
}

TEST(PoolHandle, BitLayout)
{
    PoolHandle h = Handle::make(4095, 1023, 1023);
    // In 0x3FF'03FF'0FFF the slot sits in the low 16 bits, the generation starts at bit 16 and the
    // type id starts at bit 32.
    EXPECT_EQ(h, 0x3FF'03FF'0FFFull);
    EXPECT_EQ(Handle::slot(h), 4095u);
    EXPECT_EQ(Handle::generation(h), 1023u);
    EXPECT_EQ(Handle::typeId(h), 1023u);
    // Generation 1027 keeps only its low 10 bits, which give 3.
    EXPECT_EQ(Handle::make(5, 1024 + 3, 2), (2ull << 32) | (3ull << 16) | 5u) << "only the low 10 generation bits are kept";
}

} // namespace
