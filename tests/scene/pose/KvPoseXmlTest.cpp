// The XML element of each pose kind: its name, its attributes in order (the
// Camera's limits as the first float of each limit record), and its Vector
// children; a Volume exports nothing.
#include "core/xml/XmlTag.h"
#include "scene/pose/SamplePoses.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// Flattens the attributes into "name=value;" pieces in stored order, so that one string comparison
// checks names, values, order and count together. A tag without attributes gives an empty string.
std::string xmlAttributesOf(const XmlTag& tag)
{
    std::string text;
    for (const XmlTagAttribute& attribute : tag.attributes())
        text += attribute.name + "=" + attribute.value + ";";
    return text;
}

// Writes each direct child as its name with its attributes in parentheses. Children of a child are
// not looked at, so a Vector that gained nested tags would still compare equal.
std::string xmlChildrenOf(const XmlTag& tag)
{
    std::string text;
    for (int32_t i = 0; i < tag.childCount(); ++i)
        text += tag.childAt(i).name() + "(" + xmlAttributesOf(tag.childAt(i)) + ")";
    return text;
}

TEST(KvPoseXml, EachKindExportsItsElement)
{
    // The axes and origin that samplePlacement() gives every sample pose: a translation by (1, 2,
    // 4) leaves x, y and z as unit vectors and puts the numbers in c.
    const std::string axes = "x(class=Vector;x=1.000000;y=0.000000;z=0.000000;)"
                             "y(class=Vector;x=0.000000;y=1.000000;z=0.000000;)"
                             "z(class=Vector;x=0.000000;y=0.000000;z=1.000000;)"
                             "c(class=Vector;x=1.000000;y=2.000000;z=4.000000;)";
    const struct {
        KvPoseKind kind;
        const char* element;
        // The camera's limits come from samplePose, which stores 0.25 * (side + 1) at the start of
        // limits[side]. So limitUp=0.25 is side 0, limitDown=0.5 side 1, limitLeft=0.75 side 2 and
        // limitRight=1.0 side 3: the export order differs from the array order.
        std::string attributes;
        std::string children;
    } cases[] = {
        {KVPOSE_POINT, "point", "No=3;name=door;", axes},
        {KVPOSE_TRIGGER, "trigger", "No=3;name=door;", axes + "size(class=Vector;x=1.000000;y=2.000000;z=4.000000;)"},
        {KVPOSE_MODEL, "model", "No=3;name=door;model=chr_guard;animation=stay;face-animation=;textureSet=3;",
         axes + "size(class=Vector;x=2.000000;y=2.000000;z=2.000000;)"},
        {KVPOSE_CAMERA, "camera",
         "No=3;name=door;limitLeft=0.750000;limitRight=1.000000;limitUp=0.250000;limitDown=0.500000;"
         "min_range=2.000000;max_range=50.000000;",
         axes},
        {KVPOSE_PARTICLE, "particle", "No=3;name=door;", axes + "size(class=Vector;x=0.500000;y=0.500000;z=0.500000;)"},
        {KVPOSE_LIGHT, "light", "No=3;name=door;", axes + "size(class=Vector;x=4.000000;y=4.000000;z=4.000000;)"},
    };
    for (const auto& c : cases) {
        XmlTag root("waypoints");
        test::samplePose(c.kind, "door")->exportXml(root, 3);
        // Guards childAt(0) below. A failure here leaves the whole test, so the kinds after it are
        // not tried.
        ASSERT_EQ(root.childCount(), 1) << c.element;
        const XmlTag& element = root.childAt(0);
        EXPECT_EQ(element.name(), c.element);
        EXPECT_EQ(xmlAttributesOf(element), c.attributes) << c.element;
        EXPECT_EQ(xmlChildrenOf(element), c.children) << c.element;
    }
}

TEST(KvPoseXml, NegativeNumberLeavesOutTheNumberAndVolumesExportNothing)
{
    XmlTag root("waypoints");
    test::samplePose(KVPOSE_POINT, "door")->exportXml(root, -1);
    // Both poses export into the same root. The single child counted below therefore shows that
    // the Volume added nothing, even with a valid number.
    test::samplePose(KVPOSE_VOLUME, "area")->exportXml(root, 4);
    ASSERT_EQ(root.childCount(), 1);
    EXPECT_EQ(xmlAttributesOf(root.childAt(0)), "name=door;");
}

} // namespace
} // namespace kv
