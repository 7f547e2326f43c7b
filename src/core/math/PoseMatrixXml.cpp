/*
 * Writes a placement as XML children of a given tag, with one helper for the three axis rows and
 * the origin so that all four share a layout.
 */
#include "core/math/PoseMatrix.h"

#include "core/xml/XmlTag.h"

namespace kv {
namespace {

void addVector(XmlTag& parent, const char* name, const Vector3& vector)
{
    XmlTag& child = parent.addChild(name);
    child.setAttribute("class", "%s", "Vector");
    // %f takes a double and prints six decimals, so finer fractions are lost.
    child.setAttribute("x", "%f", static_cast<double>(vector.x));
    child.setAttribute("y", "%f", static_cast<double>(vector.y));
    child.setAttribute("z", "%f", static_cast<double>(vector.z));
}

} // namespace

void PoseMatrix::dumpXml(XmlTag& tag) const
{
    addVector(tag, "v-x", rotation.row[0]);
    addVector(tag, "v-y", rotation.row[1]);
    addVector(tag, "v-z", rotation.row[2]);
    addVector(tag, "c", origin);
}

} // namespace kv
