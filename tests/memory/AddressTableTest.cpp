/*
 * Tests AddressTable, a table from pointers to several values each, against a plain vector kept in
 * insertion order. A long random run of inserts, value erases and key erases is compared at
 * intervals through size, through forEach, which must visit a key's values in insertion order, and
 * through find, which must return the first of them. A second test covers null keys and empty
 * tables.
 */
#include "memory/AddressTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using namespace VRN;

namespace {

// The table against a list in insertion order, under random inserts and
// erases over few keys (long runs of twins, runs wrapping past the end of
// the array, growth while runs wrap).
TEST(AddressTable, KeepsEachKeysEntriesInInsertionOrderThroughErasesAndGrowth)
{
    // Only the 24 addresses matter, so a few keys take many values and collide often.
    static char keys[24];
    std::mt19937 random(12345);
    AddressTable<int> table;
    std::vector<std::pair<const void*, int>> model;

    auto entriesOf = [&](const void* key) {
        std::vector<int> values;
        for (const auto& entry : model)
            if (entry.first == key)
                values.push_back(entry.second);
        return values;
    };
    auto check = [&](int step) {
        ASSERT_EQ(table.size(), model.size()) << "step " << step;
        for (const char& k : keys) {
            const std::vector<int> expected = entriesOf(&k);
            std::vector<int> seen;
            table.forEach(&k, [&](int value) {
                seen.push_back(value);
                return true;
            });
            ASSERT_EQ(seen, expected) << "step " << step << " key " << (&k - keys);
            const int* first = table.find(&k);
            ASSERT_EQ(first != nullptr, !expected.empty());
            if (first)
                ASSERT_EQ(*first, expected.front());
        }
    };

    int nextValue = 0;
    for (int step = 0; step < 6000; ++step) {
        const void* key = &keys[random() % 24];
        const unsigned action = random() % 10;
        if (action < 6 || model.empty()) {
            table.insert(key, nextValue);
            model.emplace_back(key, nextValue++);
        } else if (action < 9) {
            // A value of the key, or one it never had.
            const std::vector<int> values = entriesOf(key);
            // Values start at 0, so -1 was never inserted and erase must report false for it.
            const int value = values.empty() || random() % 4 == 0 ? -1 : values[random() % values.size()];
            auto it = std::find(model.begin(), model.end(), std::make_pair(key, value));
            EXPECT_EQ(table.erase(key, value), it != model.end());
            if (it != model.end())
                model.erase(it);
        } else {
            // The model drops a key's oldest entry, so erase(key) must remove the first-inserted
            // value, which later checks confirm.
            auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
            EXPECT_EQ(table.erase(key), it != model.end());
            if (it != model.end())
                model.erase(it);
        }
        // A full check walks every key, so it runs every 97 steps rather than on each one.
        if (step % 97 == 0)
            check(step);
        // Clearing halfway and then going on shows the table works again after clear.
        if (step == 3000) {
            table.clear();
            model.clear();
            check(step);
        }
    }
    check(6000);
}

TEST(AddressTable, NullKeysAreNeverEnteredOrFound)
{
    AddressTable<int> table;
    table.insert(nullptr, 1);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(nullptr), nullptr);
    EXPECT_FALSE(table.erase(nullptr));
    int key = 0;
    EXPECT_EQ(table.find(&key), nullptr) << "an empty table has no array yet";
    table.insert(&key, 5);
    table.clear();
    EXPECT_EQ(table.find(&key), nullptr);
}

} // namespace
