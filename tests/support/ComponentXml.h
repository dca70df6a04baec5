#pragma once
// Configures a component the way a level does: from an XML element, through
// the type's record properties, xmlToDef and fromDef.
//
//     auto* sprite = addFromXml<SpriteRenderer>(node, R"(<SpriteRenderer size="2 1" frame="3"/>)");
#include "componentsystem/Component.h"
#include "core/Node.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace TestSupport {

// The element's component on the node (allocated, then loaded from the
// element with init stage 1), or null with a test failure when the text is
// not one element or the type gives no component.
template <class T>
T* addFromXml(VRN::Node* node, const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    const TiXmlElement* element = document.RootElement();
    if (document.Error() || !element) {
        ADD_FAILURE() << "not an XML element: " << xml;
        return nullptr;
    }
    VRN::Component* component = node ? node->addComponent(static_cast<unsigned>(T::_info.id), nullptr) : nullptr;
    if (!component) {
        ADD_FAILURE() << "no " << T::_info.name << " allocated";
        return nullptr;
    }
    component->loadFromXml(element);
    return static_cast<T*>(component);
}

} // namespace TestSupport
