#pragma once

namespace VRN {

// The copies one reflected setting makes, with the object and the record
// passed untyped: the object as a pointer to the row list's object class and
// the record as a pointer to its record class (see PropertyRows).
// The reset to defaults is the copy from the class's record of defaults.
struct PropertyRow {
    // Record to object (fromDef).
    void (*fromDef)(void* object, const void* def);
    // Object to record (toDef).
    void (*toDef)(void* object, void* def);
};

} // namespace VRN
