#pragma once
// Changing a node from outside its own components: transform edits that a
// physics body on the node follows and that listeners hear of (the node's
// events "onPositionEdited", "onRotationEdited", "onShearEdited",
// "onScaleEdited"), nodes from templates, and components added or removed
// with full initialisation.
#include <glm/fwd.hpp>

namespace VRN {

class Component;
class Node;

namespace NodeUtils {

// The bool argument of the four setters has no effect; it is kept for the
// callers that pass it.
void setNodePosition(Node* node, const glm::vec2& position, bool flag);
void setNodeRotation(Node* node, float rotation, bool flag);
void setNodeShear(Node* node, const glm::vec2& shear, bool flag);
// Emits "onScaleEdited" for the whole subtree (notifyScaleEdited).
void setNodeScale(Node* node, const glm::vec2& scale, bool flag);
// "onScaleEdited" of the node, then of each child's subtree in order.
void notifyScaleEdited(Node* node);

// A node made from the node template of that name, in the scope "level",
// named after the template; null when there is no node template of that name.
Node* instantiateFromTemplate(const char* templateName);

// A component of the type, added to the node, given the type's default
// definition and brought to the current loading stage; null when the type is
// unknown or its pool is full.
Component* addComponent(Node* node, unsigned typeId);
// Detaches and frees the component.
void removeComponent(Node* node, Component* component);

// How a node's physics body follows a transform edit. The body type
// installs it when it registers: its type id (the exact type a node's body
// has) and the call that moves the body, and its children's bodies, to the
// node's new world transform. Until then edits only raise their events.
using BodyFollow = void (*)(Component* body);
void setBodyFollow(unsigned bodyTypeId, BodyFollow follow);
// Back to no body type.
void clearBodyFollow();
// What is installed (null: nothing follows).
BodyFollow bodyFollow();
unsigned bodyTypeId();

} // namespace NodeUtils

} // namespace VRN
