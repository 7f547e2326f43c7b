// The mesh model's XML export, for people looking at model data (kvmodel
// dump prints it).
#include "core/xml/XmlTag.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelXml.h"

namespace kv {

// Overrides the base export, which writes the type alone, and takes its values from the loaded
// header parts and meshes.
void KvModelDefault::exportXml(XmlTag& parent) const
{
    XmlTag& tag = parent.addChild("model");
    tag.setAttribute("type", "%s", "default");
    Vector3 size;
    // Computed afresh from the meshes on each export. A model without a non-empty mesh shows
    // -20000.0000 for all three sides.
    boundingSize(size);
    XmlTag& box = tag.addChild("BBOXsize");
    // Length, height and width stand for the x, y and z extents in that order.
    box.setAttribute("length", "%5.4f", static_cast<double>(size.x));
    box.setAttribute("height", "%5.4f", static_cast<double>(size.y));
    box.setAttribute("width", "%5.4f", static_cast<double>(size.z));
    XmlTag& source = tag.addChild("source-position");
    // Only the origin of the source pose is exported, not its rotation.
    source.setAttribute("x", "%f", static_cast<double>(pose.origin.x));
    source.setAttribute("y", "%f", static_cast<double>(pose.origin.y));
    source.setAttribute("z", "%f", static_cast<double>(pose.origin.z));
    // The zone list is left out when empty, whereas the lights and particles tags are written even
    // without children.
    if (!zones.empty()) {
        XmlTag& zoneList = tag.addChild("action_zone");
        zoneList.setAttribute("count", "%i", static_cast<int32_t>(zones.size()));
        for (size_t i = 0; i < zones.size(); ++i)
            zones[i].exportXml(zoneList, static_cast<int32_t>(i));
    }
    property.exportXml(tag);
    tag.addChild("elements");
    XmlTag& lightList = tag.addChild("lights");
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i]->exportXml(lightList, static_cast<int32_t>(i));
    XmlTag& particleList = tag.addChild("particles");
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i].exportXml(particleList, static_cast<int32_t>(i));
}

} // namespace kv
