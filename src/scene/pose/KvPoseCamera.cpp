/*
 * Stores a camera placement in the binary, text and XML forms and copies it between poses. The
 * binary reader and writer move the same fields in the same order (limits, range, then `pose2`),
 * so a change to one needs the same change in the other. The text reader finds its fields by name
 * and goes on when one is absent. XML is only written, and leaves out `pose2`.
 */
#include "scene/pose/KvPoseCamera.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/xml/XmlTag.h"
#include "scene/pose/PoseText.h"

#include <cstring>

namespace kv {

float CameraLimitRecord::firstFloat() const
{
    // The byte array has no float alignment, so the value is copied out instead of read through a
    // cast pointer.
    float value = 0.0f;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

int32_t KvPose_Camera::writeKindBody(DataStream& stream) const
{
    FieldWriter out(stream);
    out.bytes(limits.data(), LIMITS_SIZE);
    out(minRange)(maxRange)(pose2);
    return out.result();
}

int32_t KvPose_Camera::readKindBody(DataStream& stream)
{
    FieldReader in(stream, "camera pose");
    in.bytes(limits.data(), LIMITS_SIZE);
    in(minRange)(maxRange)(pose2);
    return in.result();
}

int32_t KvPose_Camera::printKindBody(DataStream& stream) const
{
    PoseTextOutput out(stream);
    out.hex("limit", limits.data(), LIMITS_SIZE).hex("min_range", &minRange, sizeof(float));
    out.hex("max_range", &maxRange, sizeof(float)).hex("pose2", &pose2, sizeof(PoseMatrix));
    return out.result();
}

int32_t KvPose_Camera::parseKindBody(PoseTextInput& input)
{
    // Cleared first, so a source without a limit line gives zero limits. The range and `pose2`
    // keep their current values when absent: a new pose stays at 1 and 100.
    limits = {};
    int32_t found = input.hex("limit", "min_range", limits.data(), LIMITS_SIZE, false);
    if (found < 0)
        return found;
    found = input.hex("min_range", "max_range", &minRange, sizeof(float), false);
    if (found < 0)
        return found;
    found = input.hex("max_range", "pose2", &maxRange, sizeof(float), false);
    if (found < 0)
        return found;
    return input.hex("pose2", "", &pose2, sizeof(PoseMatrix), false);
}

void KvPose_Camera::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& element = beginXml(parent, number);
    // Sides are picked by index name because the array order (up, down, left, right) differs from
    // the order written here.
    element.setAttribute("limitLeft", "%f", static_cast<double>(limits[CAMERA_LIMIT_LEFT].firstFloat()));
    element.setAttribute("limitRight", "%f", static_cast<double>(limits[CAMERA_LIMIT_RIGHT].firstFloat()));
    element.setAttribute("limitUp", "%f", static_cast<double>(limits[CAMERA_LIMIT_UP].firstFloat()));
    element.setAttribute("limitDown", "%f", static_cast<double>(limits[CAMERA_LIMIT_DOWN].firstFloat()));
    element.setAttribute("min_range", "%f", static_cast<double>(minRange));
    element.setAttribute("max_range", "%f", static_cast<double>(maxRange));
    addXmlAxes(element);
}

void KvPose_Camera::copyBodyTo(KvPose& other) const
{
    if (auto* camera = dynamic_cast<KvPose_Camera*>(&other)) {
        camera->limits = limits;
        camera->minRange = minRange;
        camera->maxRange = maxRange;
        camera->pose2 = pose2;
    }
}

} // namespace kv
