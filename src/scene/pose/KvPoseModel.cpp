/*
 * Carries a model pose through its binary, text and XML forms and handles edits to its names, size
 * and texture set. The binary reader and writer must keep the same field order: link, size,
 * texture set, three names, trajectory. The text form leaves out the link but keeps the
 * trajectory, while XML has neither. Setters store the new value first and then call refresh or
 * applyToInstance, so the live object is matched against fields already updated.
 */
#include "scene/pose/KvPoseModel.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/xml/XmlTag.h"
#include "scene/pose/PoseStrings.h"
#include "scene/pose/PoseText.h"


namespace kv {

KvPose_Model::~KvPose_Model()
{
    // A set link word is enough for the report, whether or not the object still exists.
    if (instance.word() != 0) {
        logger().error("Expected waypoint [%s] model [%s] release call before delete", name().c_str(),
                       modelName.c_str());
        KvPose_Model::releaseInstance();
    }
}

bool KvPose_Model::pop()
{
    instance = 0u;
    return true;
}

int32_t KvPose_Model::writeKindBody(DataStream& stream) const
{
    FieldWriter out(stream);
    out(instance.word())(size)(textureSetValue);
    out.string16(modelName).string16(animationName).string16(faceAnimationName);
    out.part([this](DataStream& s) { return Vec3Array::write(trajectory, s); });
    return out.result();
}

int32_t KvPose_Model::readKindBody(DataStream& stream)
{
    FieldReader in(stream, "model pose");
    uint32_t link = 0;
    Vector3 stored;
    in(link)(stored)(textureSetValue);
    // The fixed part is checked before the link and size are stored, so a failure up to here
    // leaves those two unchanged. A later failure does not undo them.
    if (in.failed())
        return in.result();
    instance = link;
    size = absoluteSize(stored);
    // Emptied before reading, so a record that breaks off among the strings does not leave old
    // names beside the new size.
    modelName.clear();
    animationName.clear();
    faceAnimationName.clear();
    in.string16(modelName).string16(animationName).string16(faceAnimationName);
    in.part([this](DataStream& s) { return Vec3Array::read(trajectory, s); });
    if (in.failed())
        return in.result();
    // The record's matrix comes before the kind body, so `pose` already holds the loaded placement
    // here.
    currentPose = pose;
    return in.result();
}

int32_t KvPose_Model::printKindBody(DataStream& stream) const
{
    const int32_t count = trajectory.count();
    PoseTextOutput out(stream);
    out.hex("size", &size, sizeof(Vector3)).line("model", modelName);
    out.line("animation", animationName).line("face-animation", faceAnimationName);
    out.hex("texture", &textureSetValue, sizeof(int32_t)).hex("count", &count, sizeof(int32_t));
    // Each point is 12 raw bytes: a count of 2 writes 24 bytes, or 48 hex digits. The count goes
    // out first because the reader sizes its array from it.
    out.hex("trajectory", trajectory.points.data(), count * static_cast<int32_t>(sizeof(Vector3)));
    return out.result();
}

int32_t KvPose_Model::parseKindBody(PoseTextInput& input)
{
    modelName.clear();
    textureSetValue = 0;
    Vector3 read;
    int32_t found = input.hex("size", "", &read, sizeof(Vector3), false);
    // Size, model and texture end the body when their result is zero or negative. The two
    // animation names stop it only on a negative result, so a source may omit them and the pose
    // keeps the names it had.
    if (found <= 0)
        return found;
    size = absoluteSize(read);
    std::string value;
    found = input.field("model", "", value);
    if (found <= 0)
        return found;
    modelName = boundedPoseText(value);
    found = input.field("animation", "face-animation", value);
    if (found < 0)
        return found;
    if (found > 0)
        animationName = boundedPoseText(value);
    found = input.field("face-animation", "texture", value);
    if (found < 0)
        return found;
    if (found > 0)
        faceAnimationName = boundedPoseText(value);
    found = input.hex("texture", "", &textureSetValue, sizeof(int32_t), false);
    if (found <= 0)
        return found;
    // Starts at zero, so a source without a count line ends up with an empty trajectory.
    int32_t count = 0;
    found = input.hex("count", "", &count, sizeof(int32_t), true);
    if (found < 0)
        return found;
    // More points than one text line holds cannot be in a source; a hostile
    // count must not allocate before the points fail to decode.
    if (count < 0 || count > MAX_TEXT_POINTS) {
        logger().error("Can't read model waypoint [%s]: trajectory of %d points (at most %d)", name().c_str(), count,
                       MAX_TEXT_POINTS);
        return -1;
    }
    // The array must have its full size before the call below, which decodes straight into its
    // memory. At the limit of 84 points that is 1,008 bytes.
    trajectory.points.assign(static_cast<size_t>(count), Vector3{});
    return input.hex("trajectory", "", trajectory.points.data(), count * static_cast<int32_t>(sizeof(Vector3)),
                     count > 0);
}

bool KvPose_Model::sameGroup(const KvPose& other) const
{
    if (other.kind() != KVPOSE_MODEL)
        return false;
    const size_t mark = name().find('#');
    if (mark == std::string::npos)
        return false;
    // Compares up to and including the first '#'. For "guard#1" that is the six characters
    // "guard#", so "guard#2" matches, while "guard" and "guards#1" do not.
    return other.name().compare(0, mark + 1, name(), 0, mark + 1) == 0;
}

bool KvPose_Model::getSize(Vector3& out) const
{
    out = size;
    return true;
}

bool KvPose_Model::setSize(const Vector3& v)
{
    size = v;
    // The stored size is updated first; the object then gets it without a full refresh.
    applyToInstance(false);
    return true;
}

bool KvPose_Model::setTextureSet(int32_t value, bool refreshNow)
{
    textureSetValue = value;
    // The refresh result is dropped: the new value stays stored and the setter answers true even
    // if the object could not be matched.
    if (refreshNow)
        (void)refresh();
    return true;
}

bool KvPose_Model::setObjectName(const char* text, bool refreshNow)
{
    // Null counts as an empty name. A name beginning with '$' releases the current object at once,
    // even when `refreshNow` is false.
    modelName = boundedPoseText(text ? text : "");
    // The next creation draws a new random character.
    if (!modelName.empty() && modelName[0] == '$')
        releaseInstance();
    if (refreshNow)
        (void)refresh();
    return true;
}

bool KvPose_Model::setAnimation(const char* text, bool refreshNow)
{
    animationName = boundedPoseText(text ? text : "");
    if (refreshNow) {
        (void)refresh();
        // Refresh is followed by a call with the flag set to true, where setSize passes false.
        // Without `refreshNow` only the stored name changes.
        applyToInstance(true);
    }
    return true;
}

bool KvPose_Model::setFaceAnimation(const char* text, bool refreshNow)
{
    faceAnimationName = boundedPoseText(text ? text : "");
    if (refreshNow) {
        (void)refresh();
        // The same two steps as in setAnimation, in the same order.
        applyToInstance(true);
    }
    return true;
}

void KvPose_Model::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& element = beginXml(parent, number);
    element.setAttribute("model", "%s", modelName.c_str());
    element.setAttribute("animation", "%s", animationName.c_str());
    element.setAttribute("face-animation", "%s", faceAnimationName.c_str());
    element.setAttribute("textureSet", "%i", textureSetValue);
    addXmlAxes(element);
    addXmlVector(element, "size", size);
}

void KvPose_Model::takeInstance(KvPose& other)
{
    if (auto* model = dynamic_cast<KvPose_Model*>(&other)) {
        // This pose's earlier link is overwritten, not released. Clearing the source keeps its
        // destructor from releasing the object that moved here.
        instance = model->instance;
        model->instance = 0u;
    }
}

void KvPose_Model::copyBodyTo(KvPose& other) const
{
    auto* model = dynamic_cast<KvPose_Model*>(&other);
    if (!model)
        return;
    model->size = size;
    // Copied, not moved: the source keeps its link too, and both poses then refer to one object.
    model->instance = instance;
    model->textureSetValue = textureSetValue;
    model->modelName = modelName;
    model->animationName = animationName;
    (void)Vec3Array::assign(model->trajectory, trajectory);
}

} // namespace kv
