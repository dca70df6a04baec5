#pragma once

namespace VRN {

// The game plugged into the engine; the engine calls nothing but init(), once,
// during start-up.
class VarnelGame {
public:
    virtual ~VarnelGame() = default;
    virtual void init() = 0;
};

} // namespace VRN
