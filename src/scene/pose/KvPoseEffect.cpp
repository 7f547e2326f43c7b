/*
 * Reads, writes, edits and copies the poses of particles and lights. The shared base class does
 * the work on size, link and data name; each kind passes in its own name string, field word and
 * record label. The setters change the stored fields first and then bring the live object into
 * line through applyToInstance or refresh. A destructor that still finds a link set reports it and
 * releases the object itself.
 */
#include "scene/pose/KvPoseEffect.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "scene/pose/PoseStrings.h"
#include "scene/pose/PoseText.h"

namespace kv {

int32_t KvPoseEffectFields::writeEffect(DataStream& stream, const std::string& dataName) const
{
    FieldWriter out(stream);
    out(instance.word())(size);
    out.part([&dataName](DataStream& s) { return writePoseString8(s, dataName); });
    return out.result();
}

int32_t KvPoseEffectFields::readEffect(DataStream& stream, std::string& dataName, const char* record)
{
    FieldReader in(stream, record);
    // Link and size are read into locals and stored only once the whole part has been read, so a
    // failed record leaves both as they were.
    uint32_t link = 0;
    Vector3 stored;
    in(link)(stored);
    in.part([&dataName, record](DataStream& s) { return readPoseString8(s, dataName, record); });
    if (in.failed())
        return in.result();
    instance = link;
    // A stored size of (-2, 1, 1) becomes (2, 1, 1).
    size = absoluteSize(stored);
    return in.result();
}

int32_t KvPoseEffectFields::printEffect(DataStream& stream, const char* field, const std::string& dataName) const
{
    // The link is not part of the text form; parseEffect leaves the pose's link untouched.
    return PoseTextOutput(stream).hex("size", &size, sizeof(Vector3)).line(field, dataName).result();
}

int32_t KvPoseEffectFields::parseEffect(PoseTextInput& input, const char* field, std::string& dataName)
{
    // Emptied before anything can fail, so a record that ends early leaves no old data name
    // behind. The size changes only when its own line was read.
    dataName.clear();
    Vector3 read;
    const int32_t found = input.hex("size", "", &read, sizeof(Vector3), false);
    if (found <= 0)
        return found;
    size = absoluteSize(read);
    std::string value;
    const int32_t named = input.field(field, "", value);
    if (named > 0)
        dataName = boundedPoseText(value);
    return named;
}

void KvPoseEffectFields::copyEffect(KvPoseEffectFields& other, std::string& otherName,
                                    const std::string& dataName) const
{
    other.size = size;
    // The link is copied as well, so both poses refer to the same object afterwards; takeInstance
    // is the call that moves it.
    other.instance = instance;
    otherName = dataName;
}

void KvPoseEffectFields::reportUnreleased(const char* what, const std::string& poseName,
                                          const std::string& dataName) const
{
    logger().error("Expected waypoint [%s] %s [%s] release call before delete", poseName.c_str(), what,
                   dataName.c_str());
}

KvPose_Particle::~KvPose_Particle()
{
    // This tests the link word, not the object: a link whose object is already gone is reported
    // too, and releaseInstance then merely clears it.
    if (instance.word() != 0) {
        reportUnreleased("particle", name(), particleName);
        KvPose_Particle::releaseInstance();
    }
}

bool KvPose_Particle::pop()
{
    // Clears the link alone; the effect itself is neither popped nor deleted, which is the work of
    // releaseInstance.
    instance = 0u;
    return true;
}

int32_t KvPose_Particle::writeKindBody(DataStream& stream) const
{
    return writeEffect(stream, particleName);
}

int32_t KvPose_Particle::readKindBody(DataStream& stream)
{
    return readEffect(stream, particleName, "particle pose");
}

int32_t KvPose_Particle::printKindBody(DataStream& stream) const
{
    return printEffect(stream, "particle", particleName);
}

int32_t KvPose_Particle::parseKindBody(PoseTextInput& input)
{
    return parseEffect(input, "particle", particleName);
}

bool KvPose_Particle::getSize(Vector3& out) const
{
    out = size;
    return true;
}

bool KvPose_Particle::setSize(const Vector3& v)
{
    // The signs are kept here, unlike a size read from a record, so a negative component turns
    // positive after a save and load.
    size = v;
    applyToInstance(false);
    return true;
}

bool KvPose_Particle::setObjectName(const char* text, bool refreshNow)
{
    // Null counts as an empty name. Without `refreshNow` the live effect stays as it is until a
    // later refresh compares the data names.
    particleName = boundedPoseText(text ? text : "");
    if (refreshNow)
        (void)refresh();
    return true;
}

void KvPose_Particle::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& element = beginXml(parent, number);
    addXmlAxes(element);
    addXmlVector(element, "size", size);
}

void KvPose_Particle::takeInstance(KvPose& other)
{
    if (auto* particle = dynamic_cast<KvPose_Particle*>(&other)) {
        // A link this pose held before is overwritten without a release. The other pose's link
        // must then be cleared, or its destructor would release the object now held here.
        instance = particle->instance;
        particle->instance = 0u;
    }
}

void KvPose_Particle::copyBodyTo(KvPose& other) const
{
    if (auto* particle = dynamic_cast<KvPose_Particle*>(&other))
        copyEffect(*particle, particle->particleName, particleName);
}

KvPose_Light::~KvPose_Light()
{
    if (instance.word() != 0) {
        reportUnreleased("light", name(), lightDataName);
        // releaseInstance also zeroes the link, whether or not the light could still be found.
        KvPose_Light::releaseInstance();
    }
}

bool KvPose_Light::pop()
{
    instance = 0u;
    return true;
}

int32_t KvPose_Light::writeKindBody(DataStream& stream) const
{
    return writeEffect(stream, lightDataName);
}

int32_t KvPose_Light::readKindBody(DataStream& stream)
{
    return readEffect(stream, lightDataName, "light pose");
}

int32_t KvPose_Light::printKindBody(DataStream& stream) const
{
    return printEffect(stream, "light", lightDataName);
}

int32_t KvPose_Light::parseKindBody(PoseTextInput& input)
{
    return parseEffect(input, "light", lightDataName);
}

bool KvPose_Light::getSize(Vector3& out) const
{
    out = size;
    return true;
}

bool KvPose_Light::setSize(const Vector3& v)
{
    // Takes effect on the live light at once; with no light linked, only the stored size changes.
    size = v;
    applyToInstance(false);
    return true;
}

bool KvPose_Light::setObjectName(const char* text, bool refreshNow)
{
    lightDataName = boundedPoseText(text ? text : "");
    if (refreshNow)
        (void)refresh();
    return true;
}

void KvPose_Light::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& element = beginXml(parent, number);
    addXmlAxes(element);
    addXmlVector(element, "size", size);
}

void KvPose_Light::takeInstance(KvPose& other)
{
    if (auto* light = dynamic_cast<KvPose_Light*>(&other)) {
        // The same hand-over as for particles: this pose's former link is not released, and the
        // source must end with none.
        instance = light->instance;
        light->instance = 0u;
    }
}

void KvPose_Light::copyBodyTo(KvPose& other) const
{
    if (auto* light = dynamic_cast<KvPose_Light*>(&other))
        copyEffect(*light, light->lightDataName, lightDataName);
}

} // namespace kv
