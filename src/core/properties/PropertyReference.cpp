/*
 * Builds the record that binds one property to one object under a name.
 */
#include "core/properties/PropertyReference.h"

namespace VRN {

PropertyReference::PropertyReference(PropertyBase* property_, void* object_, const char* name_)
    : property(property_)
    , object(object_)
    , name(name_)
{
}

} // namespace VRN
