#pragma once

namespace VRN {

class PropertyBase;

// One reflected property bound to one object, so the property's operations
// can be called later without looking anything up. A plain record: whoever
// creates it decides who owns it.
class PropertyReference {
public:
    PropertyReference() = default;
    PropertyReference(PropertyBase* property, void* object, const char* name);

    PropertyBase* property = nullptr; // not owned
    void* object = nullptr;           // not owned
    const char* name = nullptr;       // symbol
};

} // namespace VRN
