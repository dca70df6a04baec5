#pragma once
// A bird's root node as the game's template builds it, its components set
// from XML, stages run by hand, and its node events journaled by name.
#include "components/spatial/AnimationFixture.h"

#include <string>
#include <vector>

class BirdFixture : public AnimationFixture {
protected:
    // Journals "<node path>.<name>" of every name given, in emit order.
    void listen(VRN::Node* node, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            events.listen((std::string(node->pathName()) + "." + name).c_str(), &journal);
    }
    // The journal without the node's path.
    std::vector<std::string> heard() const
    {
        std::vector<std::string> out;
        for (const std::string& entry : journal)
            out.push_back(entry.substr(entry.find('.') + 1));
        return out;
    }

    std::vector<std::string> journal;
    EventLog events;
};
