// Small pieces of the model data's XML export.
#pragma once

#include "core/math/Vector3.h"
#include "core/xml/XmlTag.h"

#include <string_view>

namespace kv {

// A child of class "Vector" with x, y and z ("%f").
inline XmlTag& addModelVectorTag(XmlTag& parent, std::string_view name, const Vector3& v)
{
    XmlTag& tag = parent.addChild(name);
    tag.setAttribute("class", "Vector");
    tag.setAttribute("x", "%f", static_cast<double>(v.x));
    tag.setAttribute("y", "%f", static_cast<double>(v.y));
    tag.setAttribute("z", "%f", static_cast<double>(v.z));
    return tag;
}

} // namespace kv
