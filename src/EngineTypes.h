#pragma once

namespace VRN {

class TypeList;

// Queues every registration of the engine in its order (EngineTypes.cpp).
void engineTypes(TypeList& list);

} // namespace VRN
