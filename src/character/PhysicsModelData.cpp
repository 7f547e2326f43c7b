/*
 * Turns a header stream into actor and joint descriptions, refusing counts and lengths that cannot
 * be true before memory is sized by them. create builds a description and calls readHeader, which
 * lets one HeaderRecords walk the stream: actor count, actors, joint count, joints. The first
 * record that fails ends the load. readData comes later and relies on the actor list being there,
 * as it hands the same stream to each actor in turn. Lookup, export and release work on the two
 * lists.
 */
#include "character/PhysicsModelData.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/resource/ResourceSlot.h"
#include "core/stream/FieldReader.h"
#include "core/xml/XmlTag.h"

#include <cstdarg>
#include <cstdio>

namespace kv {

namespace {

// The smallest records a header can hold, so a count the rest of the file
// cannot fill is refused before anything is allocated.
constexpr int64_t MIN_ACTOR_RECORD = 4 + 4 + 4 + 1 + 1 + 4 + 48 + 48 + 4 + 4 + 12;
// The fixed fields joint() reads, with each of the two actors at 40 bytes (an index and three
// vectors) and the name empty: 101 bytes. An actor comes to 134, without materials or kind data.
constexpr int64_t MIN_JOINT_RECORD = 4 + 4 + 1 + 4 + 2 * 40 + 4 + 4;

// Reads the header file's records and names the model in what it refuses.
class HeaderRecords {
public:
    // The name is copied into a string because %s needs the terminating zero a string_view may
    // lack.
    HeaderRecords(DataStream& stream, std::string_view model) : stream_(stream), model_(model) {}

    // A negative count, a count the rest of the file cannot hold, a name too
    // long for its field: the header cannot be a description.
    bool invalid(const char* format, ...) KV_PRINTF_FORMAT(2, 3)
    {
        char reason[256];
        va_list arguments;
        va_start(arguments, format);
        (void)std::vsnprintf(reason, sizeof(reason), format, arguments);
        va_end(arguments);
        logger().error(" Invalid physics model header [%s]: %s", model_.c_str(), reason);
        return false;
    }

    // The count of a list: false with missingMessage when no bytes come,
    // false for a count below 0 or beyond what the file can hold.
    bool count(int32_t& n, const char* what, int64_t minRecord, const char* missingMessage)
    {
        int32_t stored = 0;
        if (stream_.readValue(stored) != static_cast<int32_t>(sizeof(stored)))
            return logger().error("%s", missingMessage);
        if (stored < 0)
            return invalid("negative %s count %i", what, stored);
        const int64_t left = static_cast<int64_t>(stream_.size()) - stream_.tell();
        // minRecord is 64-bit, so the product cannot overflow. With 300 bytes left, 2 actors (268)
        // pass and 3 (402) are refused.
        if (stored * minRecord > left)
            return invalid("%s count %i beyond the file", what, stored);
        n = stored;
        return true;
    }

    // A name of at most 127 bytes behind its length (a byte, or a uint16 for
    // material names).
    template <typename Length>
    bool name(FieldReader& in, std::string& text, const char* what)
    {
        Length length = 0;
        in(length);
        if (in.failed())
            return false;
        // Tested before the string is sized, so a damaged uint16 length cannot ask for up to 65535
        // bytes.
        if (length > KvPhysicsRigit::MAX_NAME)
            return invalid("%s name of %i bytes", what, static_cast<int32_t>(length));
        // Read aside first, so text keeps its old value when the bytes run out.
        std::string read(length, '\0');
        in.bytes(read.data(), static_cast<int32_t>(length));
        if (in.failed())
            return false;
        text = std::move(read);
        return true;
    }

    // Reads one actor in file order and returns null at the first failure. The local pointer owns
    // the rigit until the end, so a half-read one is freed on the way out.
    std::unique_ptr<KvPhysicsRigit> actor()
    {
        FieldReader in(stream_, "physics actor");
        uint32_t magic = 0;
        int32_t kind = 0;
        in(magic);
        if (in.failed() || magic != KvPhysicsRigit::MAGIC)
            return nullptr;
        in(kind);
        if (in.failed())
            return nullptr;
        std::unique_ptr<KvPhysicsRigit> rigit = KvPhysicsRigit::create(kind);
        if (!rigit)
            return nullptr;
        in(rigit->flags);
        if (!name<uint8_t>(in, rigit->name, "actor") || !name<uint8_t>(in, rigit->bone, "bone"))
            return nullptr;
        int32_t materials = 0;
        in(materials);
        if (in.failed())
            return nullptr;
        const int64_t left = static_cast<int64_t>(stream_.size()) - stream_.tell();
        // A material takes at least its 2-byte length: with 9 bytes left, 4 are allowed and 5 are
        // not. The 64-bit factor keeps a huge count from overflowing.
        if (materials < 0 || materials * int64_t {2} > left) {
            invalid("material count %i of actor [%s]", materials, rigit->name.c_str());
            return nullptr;
        }
        rigit->materials.resize(static_cast<size_t>(materials));
        for (std::string& material : rigit->materials)
            if (!name<uint16_t>(in, material, "material"))
                return nullptr;
        in(rigit->rigit2parent)(rigit->secondPose)(rigit->collisionGroup)(rigit->mass);
        for (uint32_t& value : rigit->engineValues)
            in(value);
        if (in.failed())
            return nullptr;
        // exportXml passes the group to collisionGroupName untested, so the range is settled here.
        if (rigit->collisionGroup < 0 || rigit->collisionGroup >= KvPhysicsRigit::COLLISION_GROUP_COUNT) {
            invalid("collision group %i of actor [%s]", rigit->collisionGroup, rigit->name.c_str());
            return nullptr;
        }
        if (rigit->readKindData(in) < 0 || in.failed())
            return nullptr;
        return rigit;
    }

    std::unique_ptr<KvPhysicsDataJoint> joint()
    {
        FieldReader in(stream_, "physics joint");
        uint32_t magic = 0;
        int32_t kind = 0;
        in(magic);
        if (in.failed() || magic != KvPhysicsDataJoint::MAGIC)
            return nullptr;
        in(kind);
        if (in.failed())
            return nullptr;
        std::unique_ptr<KvPhysicsDataJoint> joint = KvPhysicsDataJoint::create(kind);
        if (!joint || !name<uint8_t>(in, joint->name, "joint"))
            return nullptr;
        // Both limits are in the file whether or not the joint is breakable.
        in(joint->flags)(joint->actors[0])(joint->actors[1])(joint->maxForce)(joint->maxTorque);
        if (in.failed() || joint->readKindData(in) < 0)
            return nullptr;
        return joint;
    }

private:
    DataStream& stream_;
    std::string model_;
};

} // namespace

KvPhysicsModelData::~KvPhysicsModelData()
{
    if (allocated)
        logger().error("Deallocate physics model before releasing");
    rigits.clear();
    joints.clear();
}

// The result is 0 even for a bad header; the caller has to look at out, which is set only after a
// whole read.
int32_t KvPhysicsModelData::create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<KvPhysicsModelData>& out)
{
    auto created = std::make_unique<KvPhysicsModelData>();
    if (created->readHeader(stream, slot.nameView()))
        out = std::move(created);
    return 0;
}

bool KvPhysicsModelData::readHeader(DataStream& stream, std::string_view modelName)
{
    HeaderRecords records(stream, modelName);
    int32_t actorCount = 0;
    if (!records.count(actorCount, "actor", MIN_ACTOR_RECORD, " Cant read actor count for physic model"))
        return false;
    // New slots are null, so after a failure at the second of 3 actors the first is filled and the
    // other two are empty.
    rigits.resize(static_cast<size_t>(actorCount));
    for (std::unique_ptr<KvPhysicsRigit>& slot : rigits) {
        slot = records.actor();
        if (!slot)
            return false;
    }
    int32_t jointCount = 0;
    if (!records.count(jointCount, "joint", MIN_JOINT_RECORD, " Cant read joints count for physic model"))
        return false;
    joints.resize(static_cast<size_t>(jointCount));
    for (std::unique_ptr<KvPhysicsDataJoint>& slot : joints) {
        slot = records.joint();
        if (!slot)
            return false;
    }
    return true;
}

// Needs the header read first. An empty slot is reported and skipped. A negative result is
// returned at once and the sum so far is lost: 100 then 40 gives 140, but 100 then -1 gives -1.
int32_t KvPhysicsModelData::readData(DataStream& stream, int32_t mode)
{
    (void)mode;
    int32_t total = 0;
    for (const std::unique_ptr<KvPhysicsRigit>& rigit : rigits) {
        if (!rigit) {
            logger().error(" Cannot load physic actor data: Initialization expected");
            continue;
        }
        const int32_t moved = rigit->readData(stream);
        if (moved < 0)
            return moved;
        total += moved;
    }
    return total;
}

void KvPhysicsModelData::checkActorData() const
{
    for (const std::unique_ptr<KvPhysicsRigit>& rigit : rigits)
        if (!rigit)
            logger().error(" Cannot unload physic actor data: Initialization expected");
}

void KvPhysicsModelData::release(const char* name)
{
    if (allocated)
        logger().error("Deallocate physics model [%s] before releasing", name ? name : "");
    rigits.clear();
    joints.clear();
}

int32_t KvPhysicsModelData::findActor(std::string_view name) const
{
    for (size_t i = 0; i < rigits.size(); ++i) {
        // An empty slot goes by the name "invalid", which avoids following the null pointer. Names
        // need not be unique: the lowest index wins.
        const std::string_view actorName = rigits[i] ? std::string_view(rigits[i]->name) : "invalid";
        if (actorName == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void KvPhysicsModelData::exportXml(XmlTag& parent) const
{
    // Skips empty slots, which a failed header read can leave behind.
    for (const std::unique_ptr<KvPhysicsRigit>& rigit : rigits)
        if (rigit)
            rigit->exportXml(parent);
    for (const std::unique_ptr<KvPhysicsDataJoint>& joint : joints)
        if (joint)
            joint->exportXml(parent);
}

} // namespace kv
