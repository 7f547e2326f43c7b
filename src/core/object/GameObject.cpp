/*
 * Gives scene objects their default behaviour, takes them out of the object table, turns links
 * into pointers and computes the placement of an object that follows another. A link holds a
 * 1-based slot, so the table calls here use the index less one. `ParentLink::evaluate` resolves
 * its parent afresh through `GameObjectLink::resolveIn` and asks it for a pose, while `Obj_FREE`
 * empties the slot that such links name. Both treat a dead slot as null. The saved form of a
 * parent link has to be read in the order in which it is written.
 */
#include "core/object/GameObject.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/ExactIo.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

// Indexed by the kind itself, so the order must follow `GameObjectType`; kinds 4 and 8 keep their
// names here so that 9 still lands on "light".
constexpr const char* TYPE_NAMES[LAST_OBJECT_TYPE + 1] = {
    "particle", "model", "physicsModel", "scene", "physicsScene", "trigger", "physicsTrigger",
    "sound", "movie", "light", "dialog", "sprite", "grid",
};

constexpr const char* MEMORY_BROKEN = "Memory broken in GameObject index access";

// Addresses in the log are 32-bit words, as every log line of the engine has
// them; the low half of a wider pointer is what tells two objects apart.
uint32_t lowWord(const void* address)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

const char* nameOf(const GameObject* object)
{
    return object ? object->name().c_str() : "NULL";
}

} // namespace

void ObjectTable::assignSlot(GameObject& object, ObjectTable* table, int32_t link)
{
    // Friendship is not inherited, so table classes derived from `ObjectTable` set these private
    // fields through this function. Link 0 also clears the table, which keeps the two in step.
    object.selfLink_ = link;
    object.table_ = link != 0 ? table : nullptr;
}

GameObject::~GameObject()
{
    // By now the derived part is destroyed, so `name()` answers the base's `name_` in whatever
    // `Obj_FREE` logs. An object freed by hand before has link 0 and passes through silently.
    Obj_FREE(this);
}

bool GameObject::simulate(const CurrentTime&, int32_t)
{
    return true;
}

bool GameObject::update(const CurrentTime&, int32_t)
{
    return true;
}

bool GameObject::frameUpdate(const CurrentTime&, int32_t)
{
    return true;
}

bool GameObject::renderUpdate(const CurrentTime&, int32_t)
{
    return true;
}

bool GameObject::relight()
{
    return true;
}

bool GameObject::getWorldPose(PoseMatrix&) const
{
    return gameObjectError(this, "object [%s] not support world position property", name_.c_str());
}

bool GameObject::getBoneWorldPose(PoseMatrix&, int32_t) const
{
    return gameObjectError(this, "object [%s] not support world BONE position property", name_.c_str());
}

int32_t GameObject::findBone(const std::string& bone) const
{
    gameObjectError(this, "object [%s] not support BONE link property. Can't link to bone [%s]", name_.c_str(),
        bone.c_str());
    return -1;
}

int32_t GameObject::link(const GameObject* object)
{
    return static_cast<int32_t>(GameObjectLink(object).word());
}

bool gameObjectError(const GameObject* object, const char* format, ...)
{
    char message[2048] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    // The finished text goes in as an argument, so a percent sign in a name is not read as a
    // format.
    return logger().systemError("Game object error [%s]: %s", nameOf(object), message);
}

void Obj_FREE(GameObject* object)
{
    if (!object) {
        logger().error("Obj_FREE(): Try release NULL object");
        return;
    }
    const int32_t index = object->selfLink_;
    if (index == 0)
        return;
    // The object's own table comes first, since its index means nothing in another one.
    ObjectTable* table = object->table_ ? object->table_ : objectTable();
    if (!table || index < 1 || index > table->slotCount()) {
        logger().error("Obj_FREE(): Invalid object index: out of repository");
        return;
    }
    bool dead = false;
    const GameObject* content = table->slotObject(index - 1, dead);
    if (dead) {
        logger().info("Try to access to dead object pointer [%i]. Redirect to null ptr", index);
        content = nullptr;
    }
    // A dead slot has become null above, so it ends here too and the slot is not released twice.
    if (content != object) {
        logger().error("Obj_FREE(): Object repository corrupted: deleted object NOT equal to repository record: "
                       "(%08X!=%08X). Deleted [%s]",
            lowWord(content), lowWord(object), object->name().c_str());
        return;
    }
    // Cleared before the slot goes, so a further `Obj_FREE` on this object stops at index 0.
    object->selfLink_ = 0;
    object->table_ = nullptr;
    table->releaseSlot(index - 1);
}

uint32_t GameObjectLink::wordOf(const GameObject* object, bool report)
{
    if (!object) {
        if (report)
            gameObjectError(nullptr, "%s", MEMORY_BROKEN);
        return 0;
    }
    // A detached object gives 0 as well, the same word as a null one, but without a report.
    return static_cast<uint32_t>(object->selfLink());
}

GameObject* GameObjectLink::resolveIn(const ObjectTable* table) const
{
    const int32_t count = table ? table->slotCount() : 0;
    if (count == 0)
        return nullptr;
    // `index()` drops the top eight bits: the word 0x02000005 gives index 5 and so position 4.
    const int32_t position = index();
    if (position < 1 || position > count) {
        logger().error("OUT OF OBJECT ACCESS index [%i]", position);
        return nullptr;
    }
    bool dead = false;
    GameObject* found = table->slotObject(position - 1, dead);
    if (dead) {
        logger().info("Try to access to dead object pointer [%i]. Redirect to null ptr", position);
        return nullptr;
    }
    return found;
}

bool ParentLink::set(const char* bone, const GameObject* parentObject, const PoseMatrix& placement)
{
    parent = 0;
    boneName.clear();
    if (bone)
        boneName.assign(bone, strnlen(bone, MAX_BONE_NAME));
    if (parentObject)
        parent = parentObject->selfLink();
    else
        gameObjectError(nullptr, "%s", MEMORY_BROKEN);
    offset = placement;
    return true;
}

bool ParentLink::evaluate(PoseMatrix& out)
{
    out = PoseMatrix::identity();
    // `out` is already the identity, so each early return leaves a defined matrix. `evaluating` is
    // still set when a round of followers comes back to this link, and stopping here ends the
    // recursion.
    if (parent == 0 || evaluating)
        return false;
    const ObjectTable* table = owner && owner->table() ? owner->table() : objectTable();
    const GameObject* followed = parent.resolveIn(table);
    const char* ownerName = nameOf(owner);
    if (!followed) {
        parent = 0;
        boneName.clear();
        return logger().error(
            "Can't evaluate linked object [%s] position: Parent object deleted. Release link", ownerName);
    }
    if (!followed->isActive())
        return false;
    PoseMatrix placed;
    evaluating = true;
    bool posed = false;
    if (boneName.empty()) {
        posed = followed->getWorldPose(placed);
    } else {
        const int32_t bone = followed->findBone(boneName);
        // A bone the parent does not have falls back to the parent's own pose instead of dropping
        // the link.
        posed = bone < 0 ? followed->getWorldPose(placed) : followed->getBoneWorldPose(placed, bone);
    }
    evaluating = false;
    if (!posed) {
        // A parent that gives no pose leaves the owner at the identity, never
        // at a placement half made, and the failure is no success.
        parent = 0;
        if (boneName.empty())
            return logger().error("Can't link [%s] to [%s] bone. Remove this link", ownerName, followed->name().c_str());
        return logger().error("Can't link [%s] to <%s>->[%s]. Remove this link", ownerName, boneName.c_str(),
            followed->name().c_str());
    }
    out = offset;
    out.multiply(placed);
    return true;
}

const char* gameObjectTypeName(int32_t kind)
{
    return kind >= 0 && kind <= LAST_OBJECT_TYPE ? TYPE_NAMES[kind] : "unknown";
}

int32_t ParentLink::write(DataStream& out) const
{
    // Cut before the length is taken, so that the stored length matches the bytes that follow.
    const std::string bone = boneName.substr(0, MAX_BONE_NAME);
    FieldWriter fields(out);
    fields(static_cast<int32_t>(parent.word()))(offset)(static_cast<uint16_t>(bone.size()));
    if (fields.failed())
        return fields.result();
    const int32_t name = writeExact(out, bone.data(), static_cast<int32_t>(bone.size()));
    return name < 0 ? name : fields.result() + name;
}

int32_t ParentLink::read(DataStream& in)
{
    boneName.clear();
    FieldReader fields(in, "parent link");
    uint16_t length = 0;
    int32_t word = 0;
    fields(word)(offset)(length);
    if (fields.failed())
        return fields.result();
    parent = word;
    // Checked before the buffer is made. `parent` and `offset` hold the new values by now, while
    // the bone name stays empty until all its bytes have been read.
    if (length > MAX_BONE_NAME) {
        logger().error("Can't read parent link: bone name of %d characters", static_cast<int32_t>(length));
        return -1;
    }
    std::string bone(length, '\0');
    const int32_t name = readExact(in, bone.data(), length);
    if (name < 0)
        return name;
    boneName = std::move(bone);
    return fields.result() + name;
}

} // namespace kv
