/*
 * Ties a named box in the waypoint data to a live trigger in the scene. The trigger is made or
 * found through the pose host, and the pose keeps only a link to it. The binary form stores the
 * size and the link word, while the text form stores the size alone. After loading, push looks the
 * trigger up by name when no link is set.
 */
#include "scene/pose/KvPoseTrigger.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "scene/pose/PoseInstanceHost.h"
#include "scene/pose/PoseText.h"
#include "scene/trigger/Trigger.h"
#include "scene/trigger/TriggerStatic.h"

namespace kv {

bool KvPose_Trigger::push()
{
    // The link word is tested, not the object, so any nonzero link, including one read from a
    // stream, is kept without a lookup.
    if (instance.word() != 0)
        return true;
    PoseInstanceHost* host = poseInstanceHost();
    instance = GameObjectLink::fromObject(host ? host->findTrigger(name().c_str()) : nullptr);
    if (instance.word() == 0)
        logger().error("Can't push WP trigger [%s]: Trigger NOT created. Waypoints data changed??", name().c_str());
    return true;
}

bool KvPose_Trigger::createInstance(int32_t)
{
    PoseInstanceHost* host = poseInstanceHost();
    // The trigger set reports its own refusals.
    TriggerStatic* trigger = host ? host->addTrigger(*this) : nullptr;
    // On refusal the existing link is left as it was.
    if (!trigger)
        return false;
    instance = GameObjectLink::fromObject(trigger);
    return true;
}

void KvPose_Trigger::releaseInstance()
{
    GameObject* live = instance.object();
    // A link to nothing is left as it is.
    if (!live)
        return;
    PoseInstanceHost* host = poseInstanceHost();
    // The order of the tests matters: the type is checked before the cast, and the host before it
    // is called.
    if (live->type() != OBJECT_TRIGGER || !host || !host->deleteTrigger(static_cast<Trigger&>(*live)))
        logger().error("Fail to release trigger %s", name().c_str());
    // Dropped even when the deletion failed, so the pose then counts as having no trigger.
    instance = 0u;
}

bool KvPose_Trigger::pop()
{
    instance = 0u;
    return true;
}

int32_t KvPose_Trigger::writeKindBody(DataStream& stream) const
{
    FieldWriter out(stream);
    out(size)(instance.word());
    return out.result();
}

int32_t KvPose_Trigger::readKindBody(DataStream& stream)
{
    FieldReader in(stream, "trigger pose");
    // Read into locals first, so a failed read leaves both size and link unchanged.
    Vector3 stored;
    uint32_t link = 0;
    in(stored)(link);
    if (in.failed())
        return in.result();
    size = absoluteSize(stored);
    instance = link;
    return in.result();
}

int32_t KvPose_Trigger::printKindBody(DataStream& stream) const
{
    return PoseTextOutput(stream).hex("size", &size, sizeof(Vector3)).result();
}

int32_t KvPose_Trigger::parseKindBody(PoseTextInput& input)
{
    Vector3 read;
    const int32_t found = input.hex("size", "", &read, sizeof(Vector3), false);
    // The size is replaced only when the field was found; otherwise the present value stays.
    if (found > 0)
        size = absoluteSize(read);
    return found;
}

bool KvPose_Trigger::getSize(Vector3& out) const
{
    out = size;
    return true;
}

bool KvPose_Trigger::setSize(const Vector3& v)
{
    size = v;
    applyToInstance(false);
    return true;
}

void KvPose_Trigger::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& element = beginXml(parent, number);
    addXmlAxes(element);
    addXmlVector(element, "size", size);
}

void KvPose_Trigger::takeInstance(KvPose& other)
{
    if (auto* trigger = dynamic_cast<KvPose_Trigger*>(&other)) {
        instance = trigger->instance;
        // The link is moved, not shared, so that two poses do not answer for the same trigger.
        trigger->instance = 0u;
    }
}

void KvPose_Trigger::copyBodyTo(KvPose& other) const
{
    if (auto* trigger = dynamic_cast<KvPose_Trigger*>(&other)) {
        trigger->size = size;
        // A copy gets the size but no live trigger, as the original still holds its own.
        trigger->instance = 0u;
    }
}

} // namespace kv
