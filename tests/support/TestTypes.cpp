/*
 * Keeps one static list of type-list functions per Place. TestTypes constructors fill these lists
 * during static initialisation, and queue replays them into the type list, game lists first.
 */
#include "support/TestTypes.h"

#include <vector>

namespace TestSupport {

namespace {

// Filled from static initialisers: built on first use.
std::vector<TestTypes::List>& lists(TestTypes::Place place)
{
    static std::vector<TestTypes::List> game;
    static std::vector<TestTypes::List> probes;
    return place == TestTypes::Place::Game ? game : probes;
}

} // namespace

TestTypes::TestTypes(List list, Place place)
{
    lists(place).push_back(list);
}

void TestTypes::queue(VRN::TypeList& list)
{
    for (Place place : {Place::Game, Place::Probes})
        for (List entry : lists(place))
            entry(list);
}

} // namespace TestSupport
