// The physics model description's XML export, for people looking at the
// data (kvphys dump prints it).
#include "character/PhysicsDescriptionJoint.h"
#include "character/PhysicsDescriptionRigit.h"
#include "core/xml/XmlTag.h"

namespace kv {

namespace {

// The cast to double spells out the promotion a variadic call makes anyway. %f keeps six decimals,
// so 0.25 is written as 0.250000.
void addVector(XmlTag& parent, const char* name, const Vector3& value)
{
    XmlTag& tag = parent.addChild(name);
    tag.setAttribute("class", "%s", "Vector");
    tag.setAttribute("x", "%f", static_cast<double>(value.x));
    tag.setAttribute("y", "%f", static_cast<double>(value.y));
    tag.setAttribute("z", "%f", static_cast<double>(value.z));
}

// Turns a bit mask into named children, lowest bit first: flags 0x5 with count 3 calls nameOf(0)
// and nameOf(2). Bits at count or above are dropped silently, and count must stay at 32 or less
// for the shift to be defined.
template <typename NameOf>
void addFlags(XmlTag& parent, uint32_t flags, int32_t count, NameOf nameOf)
{
    // Added before the bits are tested, so a mask of 0 still leaves an empty list element.
    XmlTag& list = parent.addChild("flags");
    for (int32_t bit = 0; bit < count; ++bit)
        if ((flags & (1u << bit)) != 0)
            list.addValueChild("flag", "%s", nameOf(bit));
}

} // namespace

// The shared fields come first; exportKind then appends the dimensions of the particular shape to
// the same element.
void KvPhysicsRigit::exportXml(XmlTag& parent) const
{
    XmlTag& tag = parent.addChild("rigit");
    tag.setAttribute("id", "%s", name.c_str());
    tag.setAttribute("type", "%s", kindName(type()));
    tag.setAttribute("mass", "%2.4f", static_cast<double>(mass));
    tag.setAttribute("bone", "%s", bone.c_str());
    tag.setAttribute("collision group", "%s", collisionGroupName(collisionGroup));
    for (const std::string& material : materials)
        tag.addChild("material").setAttribute("name", "%s", material.c_str());
    rigit2parent.dumpXml(tag.addChild("rigit2parent"));
    addFlags(tag, flags, FLAG_COUNT, flagName);
    exportKind(tag);
}

void KvPhysicsRigit_BOX::exportKind(XmlTag& tag) const { addVector(tag, "size", size); }

// The file holds the height first; the export names the radius first.
void KvPhysicsRigit_CAPSULE::exportKind(XmlTag& tag) const
{
    // %5.2f pads to five characters and rounds to hundredths: 0.5 becomes " 0.50", with a leading
    // space.
    tag.addValueChild("radius", "%5.2f", static_cast<double>(radius));
    tag.addValueChild("height", "%5.2f", static_cast<double>(height));
}

void KvPhysicsRigit_SPHERE::exportKind(XmlTag& tag) const
{
    tag.addValueChild("radius", "%5.2f", static_cast<double>(radius));
}

void KvPhysicsDataJoint::exportXml(XmlTag& parent) const
{
    XmlTag& tag = parent.addChild("joint");
    tag.setAttribute("id", "%s", name.c_str());
    tag.setAttribute("type", "%s", kindName(type()));
    addFlags(tag, flags, FLAG_COUNT, flagName);
    XmlTag& list = tag.addChild("actors");
    for (const PhysicsJointActor& actor : actors) {
        XmlTag& item = list.addChild("actor");
        item.setAttribute("index", "%i", actor.actor);
        addVector(item, "anchor", actor.anchor);
        addVector(item, "normal", actor.normal);
        addVector(item, "axis", actor.axis);
    }
    // The header reader fills both limits for every joint, so the flag alone decides whether they
    // are shown.
    if ((flags & JOINT_FLAG_BREAKABLE) != 0) {
        XmlTag& breakable = tag.addChild("breakable");
        breakable.addValueChild("maxForce", "%5.2f", static_cast<double>(maxForce));
        breakable.addValueChild("maxTorque", "%5.2f", static_cast<double>(maxTorque));
    }
}

} // namespace kv
