/*
 * Creates scene poses by kind and carries them between binary records, text fields and XML. The
 * base class handles what all kinds share, the kind, name and matrix, and then calls a
 * virtual-style hook of the concrete kind for the rest. Both loaders must learn the kind first,
 * since it decides which class is created before the remaining fields can be read. Results are
 * byte counts, with negative values for failure.
 */
#include "scene/pose/KvPose.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/ExactIo.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/text/TextFieldReader.h"
#include "core/xml/XmlTag.h"
#include "scene/pose/KvPoseCamera.h"
#include "scene/pose/KvPoseEffect.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPosePoint.h"
#include "scene/pose/KvPoseTrigger.h"
#include "scene/pose/KvPoseVolume.h"
#include "scene/pose/PoseStrings.h"
#include "scene/pose/PoseText.h"

namespace kv {

// Both load and parse come through here with a kind taken from input, so an unknown value is an
// expected case: it is logged and gives null, which callers must check.
std::unique_ptr<KvPose> KvPose::create(int32_t kind)
{
    switch (kind) {
    case KVPOSE_POINT:
        return std::make_unique<KvPose_Point>();
    case KVPOSE_TRIGGER:
        return std::make_unique<KvPose_Trigger>();
    case KVPOSE_MODEL:
        return std::make_unique<KvPose_Model>();
    case KVPOSE_CAMERA:
        return std::make_unique<KvPose_Camera>();
    case KVPOSE_PARTICLE:
        return std::make_unique<KvPose_Particle>();
    case KVPOSE_LIGHT:
        return std::make_unique<KvPose_Light>();
    case KVPOSE_VOLUME:
        return std::make_unique<KvPose_Volume>();
    default:
        logger().error("Can't create KvPose: invalid type requested: 0x%08X", static_cast<uint32_t>(kind));
        return nullptr;
    }
}

void KvPose::setName(std::string_view text)
{
    name_ = boundedPoseText(text);
}

// Writes magic, kind, name, matrix and kind body, in that order. load and readBinary take them
// back in the same order, so a change here needs the matching change there.
int32_t KvPose::save(const KvPose& pose, DataStream& stream)
{
    FieldWriter out(stream);
    const std::string& name = pose.name();
    out(RECORD_MAGIC)(static_cast<uint32_t>(pose.kind()));
    out.part([&name](DataStream& s) { return writePoseString8(s, name); });
    out(pose.pose);
    out.part([&pose](DataStream& s) { return pose.writeKindBody(s); });
    return out.result();
}

// Reads the magic and kind itself and leaves the rest to readBinary. Judge success by the result
// and not by out, which is already set when the body is read. A wrong magic has been consumed from
// the stream by the time -1 is returned.
int32_t KvPose::load(DataStream& stream, std::unique_ptr<KvPose>& out)
{
    out.reset();
    uint32_t magic = 0;
    const int32_t magicRead = readExactValue(stream, magic);
    if (magicRead < 0)
        return magicRead;
    // Not a pose record: the caller decides what that means.
    if (magic != RECORD_MAGIC)
        return -1;
    uint32_t kind = 0;
    const int32_t kindRead = readExactValue(stream, kind);
    if (kindRead < 0)
        return kindRead;
    out = create(static_cast<int32_t>(kind));
    if (!out)
        return -1;
    const int32_t body = readBinary(*out, stream);
    // The total covers the whole record: results of 4 for the magic, 4 for the kind and 100 for
    // the body give 108.
    return body < 0 ? body : magicRead + kindRead + body;
}

int32_t KvPose::readBinary(KvPose& pose, DataStream& stream)
{
    FieldReader in(stream, "waypoint pose");
    std::string name;
    in.part([&name](DataStream& s) { return readPoseString8(s, name, "waypoint pose"); });
    // Stops before setName, so a name that failed to read never reaches the pose.
    if (in.failed())
        return in.result();
    pose.setName(name);
    in(pose.pose);
    in.part([&pose](DataStream& s) { return pose.readKindBody(s); });
    return in.result();
}

int32_t KvPose::print(const KvPose& pose, DataStream& stream)
{
    // Checked before any output, so a refused pose leaves nothing half-written in the stream.
    if (pose.textPointCount() > MAX_TEXT_POINTS) {
        logger().error("Can't print waypoint [%s]: %d points do not fit one text line (at most %d)",
                       pose.name().c_str(), pose.textPointCount(), MAX_TEXT_POINTS);
        return -1;
    }
    PoseTextOutput out(stream);
    out.raw("\r\n\r\n").line("type", std::string(poseKindName(pose.kind())));
    out.line("id", pose.name()).hex("pose", &pose.pose, static_cast<int32_t>(sizeof(PoseMatrix)));
    if (out.result() < 0)
        return out.result();
    // The kind body writes to the stream directly and not through out, so its count is added
    // separately and the shared fields must be written first.
    const int32_t body = pose.printKindBody(stream);
    return body < 0 ? body : out.result() + body;
}

// Builds the pose in a local pointer and moves it to out only after the body has parsed, so out
// stays null on every failure.
int32_t KvPose::parse(DataStream& stream, std::unique_ptr<KvPose>& out, const std::string& sourceName)
{
    out.reset();
    PoseTextInput input(stream, sourceName);
    std::string typeName;
    int32_t found = 0;
    {
        int32_t taken = 0;
        const int32_t status = readValidData(stream, "type", "", taken, typeName, sourceName, true);
        // Any status other than found goes back unchanged, so the caller can tell the outcomes of
        // this search apart.
        if (status != TEXT_FIELD_FOUND)
            return status;
        found = taken;
    }
    const int32_t kind = poseKindByName(typeName);
    if (kind < 0)
        return -1;
    std::unique_ptr<KvPose> pose = create(kind);
    if (!pose)
        return -1;
    const int32_t body = parseBody(*pose, input);
    if (body < 0)
        return body;
    out = std::move(pose);
    return found + body;
}

// Reads id, then the matrix, then the kind's own fields. A negative result is an error, but a zero
// from id or pose ends the parsing early without one: the remaining fields keep their defaults and
// the bytes used so far are returned.
int32_t KvPose::parseBody(KvPose& pose, PoseTextInput& input)
{
    const int32_t before = input.bytes();
    std::string value;
    const int32_t id = input.field("id", "", value);
    if (id <= 0)
        return id < 0 ? id : input.bytes() - before;
    pose.setName(value);
    const int32_t matrix = input.hex("pose", "", &pose.pose, static_cast<int32_t>(sizeof(PoseMatrix)), false);
    if (matrix <= 0)
        return matrix < 0 ? matrix : input.bytes() - before;
    const int32_t body = pose.parseKindBody(input);
    // Measured from the input's own counter, so it includes what the kind body took through the
    // same input: 12 before and 90 after give 78.
    return body < 0 ? body : input.bytes() - before;
}

XmlTag& KvPose::beginXml(XmlTag& parent, int32_t number) const
{
    // The kind is used directly as an index, so the order of KVPOSE_KINDS must match the kind
    // values.
    XmlTag& element = parent.addChild(KVPOSE_KINDS[static_cast<size_t>(kind())].xmlElement);
    // A negative number leaves the attribute out; 0 is a valid number and is written.
    if (number >= 0)
        element.setAttribute("No", "%i", number);
    element.setAttribute("name", "%s", name().c_str());
    return element;
}

void KvPose::addXmlAxes(XmlTag& element) const
{
    // The rows of the rotation are the pose's axes, and "c" holds its origin.
    addXmlVector(element, "x", pose.rotation.row[0]);
    addXmlVector(element, "y", pose.rotation.row[1]);
    addXmlVector(element, "z", pose.rotation.row[2]);
    addXmlVector(element, "c", pose.origin);
}

void KvPose::addXmlVector(XmlTag& element, const char* childName, const Vector3& v)
{
    XmlTag& child = element.addChild(childName);
    child.setAttribute("class", "%s", "Vector");
    // "%f" takes a double in a variable argument list; the casts make that conversion explicit.
    child.setAttribute("x", "%f", static_cast<double>(v.x));
    child.setAttribute("y", "%f", static_cast<double>(v.y));
    child.setAttribute("z", "%f", static_cast<double>(v.z));
}

} // namespace kv
