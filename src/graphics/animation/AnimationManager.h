#pragma once
// The animation resources, shared by name ("defaultAnimation" stands in for
// names that are not loaded), with the child animations of bundle files.
#include "core/ResourceManager.h"
#include "graphics/animation/Animation.h"

#include <string>

class TiXmlElement;

namespace VRN {

// The node animator's two process-wide factors of its physics drive; they
// live here, below the components, so that the manager can set them.
class NodeAnimatorFactors {
public:
    // Multiplies the joint motor speed of the physics animation played.
    static float jointSpeedFactor;
    // Multiplies the motor torque of the physics animation played.
    static float torqueDampingFactor;
};

class AnimationManager : public ResourceManager<Animation> {
public:
    AnimationManager() = default;
    ~AnimationManager() override = default;

    // defaultName <- "defaultAnimation".
    void init();

    // A record from an "animation" element (the folder is not used): its
    // attributes, then every child element as one keyframe. The caller owns
    // it; null for a null element.
    Animation::Def* createDefFromXml(const TiXmlElement* element, const char* folder = nullptr);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    // Overwrites the keyframe's fields that the element's attributes give,
    // by the animation type's attribute set.
    static void readKeyframe(const TiXmlElement* element, Animation::Type type, Animation::Keyframe& keyframe);

    // Builds the animation from the record, loads its bundle's children when
    // it names one, and enters it under `name` (an animation already loaded
    // under the name is unloaded first).
    Animation* load(const char* name, const Animation::Def* def) override;
    // Rebuilt from the new record: unload, then load.
    void reconfigure(const char* name, const Animation::Def* def) override;
    // Unloads the bundle children of the animation first, then the animation.
    // Only a name that is loaded is acted on. A child entered under its name
    // is unloaded by that name; a child that is not (its name was taken
    // first) is destroyed directly, so another parent's child of the same
    // name stays. Unloading a child by its own name takes it off its
    // parent's list.
    iterator unload(const char* name) override;
    // Also destroys the children that are not entered under a name.
    void unloadAll() override;

    static void setJointSpeedFactor(float value) { NodeAnimatorFactors::jointSpeedFactor = value; }
    static float jointSpeedFactor() { return NodeAnimatorFactors::jointSpeedFactor; }
    static void setTorqueDampingFactor(float value) { NodeAnimatorFactors::torqueDampingFactor = value; }
    static float torqueDampingFactor() { return NodeAnimatorFactors::torqueDampingFactor; }

    // "animations/" under the global data folder for the scope "global",
    // under the project's data folder for any other scope.
    static std::string animationFolder(const char* scope);
    // <bundle>.<nodeName>.<lastState>.<state>.<type label>, the node name and
    // its dot only when there is one; the first absent later part ends the
    // name after its dot.
    static std::string childName(const char* bundle, const Animation& child);

    // Developer tool: converts an exported sprite-sheet character into a node
    // template and animation definitions of the running level. Nothing in the
    // game calls it.
    void importFennickAnimation(const char* characterName, const char* folder);

private:
    void loadBundle(Animation* parent);
    // Unloads or destroys the parent's children and empties its list.
    void releaseChildren(Animation* parent);
};

} // namespace VRN
