// The event table against std::map under a long run of random inserts,
// lookups and erases over keys packed side by side (as interned names are),
// from a small table so that it grows, probe runs wrap round its end and
// erases shift entries back across the wrap.
#include "core/EventTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

struct Value {
    int id = 0;
};

TEST(EventTable, AgreesWithAnOrderedMapUnderRandomInsertsAndErases)
{
    for (const std::size_t slots : {16u, 64u}) {
        SCOPED_TRACE(slots);
        VRN::EventTable<Value> table(slots);
        std::map<const char*, Value*> reference;
        static char keys[600];
        std::vector<Value> values(sizeof keys);
        std::mt19937 random(static_cast<unsigned>(slots));
        for (int step = 0; step < 20000; ++step) {
            const std::size_t k = random() % (step < 10000 ? 40 : sizeof keys);
            const char* key = &keys[k];
            const bool present = reference.count(key) != 0;
            ASSERT_EQ(table.find(key), present ? reference[key] : nullptr) << "step " << step;
            if (!present && random() % 3 != 0) {
                values[k].id = step;
                table.insert(key, &values[k]);
                reference[key] = &values[k];
            } else if (present) {
                EXPECT_EQ(table.erase(key), reference[key]);
                reference.erase(key);
            } else {
                EXPECT_EQ(table.erase(key), nullptr);
            }
            ASSERT_EQ(table.size(), reference.size());
        }
        for (std::size_t k = 0; k < sizeof keys; ++k)
            ASSERT_EQ(table.find(&keys[k]), reference.count(&keys[k]) ? reference[&keys[k]] : nullptr) << k;
        std::size_t visited = 0;
        table.forEach([&](Value* v) {
            ++visited;
            EXPECT_EQ(reference[&keys[v - values.data()]], v);
        });
        EXPECT_EQ(visited, reference.size());
        table.clear();
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.find(&keys[0]), nullptr);
        EXPECT_EQ(table.find(nullptr), nullptr);
    }
}

} // namespace
