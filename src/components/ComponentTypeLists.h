#pragma once
// The engine's component families, each an ordered list of its types (one
// source per family folder). A list's order is its types' update order
// within a stage; src/EngineTypes.cpp calls them in the engine's order, so
// a family that interleaves with others has more than one list.

namespace VRN {

class TypeList;

// actions/ActionsTypes.cpp: the action classes of every module
void actionTypes(TypeList& list);

// spatial/SpatialTypes.cpp
void spatialBaseTypes(TypeList& list);
void movementTypes(TypeList& list);

// rendering/RenderingTypes.cpp
void renderBaseTypes(TypeList& list);
void renderEffectTypes(TypeList& list);
void rendererTypes(TypeList& list);

// rendering/shaders/ShadersTypes.cpp
void shadersTypes(TypeList& list);

// geometry/GeometryTypes.cpp
void outlineTypes(TypeList& list);
void layoutTypes(TypeList& list);

// logic/LogicTypes.cpp
void timerTypes(TypeList& list);
void triggerTypes(TypeList& list);
void spawnerTypes(TypeList& list);
void searchTypes(TypeList& list);
void eventLogicTypes(TypeList& list);

// audio/AudioTypes.cpp
void audioTypes(TypeList& list);

// box2d/Box2dTypes.cpp
void bodyTypes(TypeList& list);
void jointTypes(TypeList& list);
void gridTypes(TypeList& list);

// ui/UiTypes.cpp
void knobTypes(TypeList& list);
void buttonTypes(TypeList& list);

// particlesystems/ParticleSystemsTypes.cpp
void particleSystemsTypes(TypeList& list);

} // namespace VRN
