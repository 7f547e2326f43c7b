/*
 * Keeps the table that turns links into game objects, makes scenes, and saves and restores the
 * whole table. A position comes from the free stack or a new slot, is bound to its object, and
 * returns to the stack when the slot is freed. A slot points at its object and may also own it,
 * which decides whether freeing it deletes the object. Saving writes the free stack and slot count
 * before the objects, so that loading can rebuild the table first and then put each object back
 * under its old link.
 */
#include "scene/ObjectRepository.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/thread/SpinLock.h"

#include <algorithm>
#include <mutex>

namespace kv {
namespace {

// The kinds in the order they are saved: scenes first, so that each scene
// exists again before the objects that name it.
constexpr int32_t WRITE_ORDER[] = {
    OBJECT_SCENE, OBJECT_PHYSICS_SCENE, OBJECT_PARTICLE, OBJECT_MODEL, OBJECT_LIGHT, OBJECT_SPRITE,
    OBJECT_GRID, OBJECT_TRIGGER, OBJECT_PHYSICS_MODEL, OBJECT_PHYSICS_TRIGGER, OBJECT_SOUND, OBJECT_DIALOG,
};

// Logs and returns -1, so that a reader can refuse bad data in a single return statement.
int32_t broken()
{
    logger().systemError("Can't load object: save file data is broken");
    return -1;
}

int64_t bytesLeft(DataStream& in)
{
    return static_cast<int64_t>(in.size()) - in.tell();
}

} // namespace

ObjectRepository::ObjectRepository()
{
    registerObjectTable(*this);
}

// Unregisters last, because objects deleted in the loop may still reach the table while they go.
ObjectRepository::~ObjectRepository()
{
    const bool quiet = stateFlags_ && (*stateFlags_ & STATE_QUIET_RELEASE) != 0;
    // A dead slot counts as left over too, so freeing the objects one by one does not silence the
    // message, while releaseAll() does because it empties the table.
    const bool left = std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.object || slot.dead; });
    if (left && !quiet)
        logger().systemError(" Not all repository object released before exit. Call developers.");
    // Owned scenes free their models' slots as they go, so the table stays
    // whole while they are deleted; the objects of others are forgotten, so
    // that none of them reaches back into a table that is gone.
    for (size_t position = 0; position < slots_.size(); ++position) {
        // Tested anew at each position, since deleting an earlier scene may already have emptied
        // this slot.
        if (slots_[position].object)
            freeSlot(position);
    }
    unregisterObjectTable(*this);
}

// Has three outcomes: a scene on its data and sky, a debug scene when the data is unavailable, or
// null when the data is there but its sky is not. In a debug scene both entry and sky may be null.
std::unique_ptr<Scene> ObjectRepository::makeScene(const std::string& name) const
{
    // The scene's own message says when its data is missing.
    ResourceEntry* const entry = sceneData_ ? sceneData_->findOrCreate(name, false) : nullptr;
    ResourceEntry* sky = nullptr;
    if (!entry || entry->slot().has(SLOT_UNAVAILABLE)) {
        logger().systemInfo("Can't find resource for scene [%s]. Create debug scene", name.c_str());
        // Lets the entry be pushed without its file.
        if (entry)
            entry->slot().setFlags(SLOT_SUBSTITUTE);
        // The debug scene takes its sky untested.
        if (skies_)
            sky = skies_->findOrCreate(name, false);
    } else if (skies_) {
        sky = skies_->findOrCreate(name, true);
        if (!sky || sky->slot().has(SLOT_UNAVAILABLE)) {
            logger().resourceError("KvSky [%s] resource is invalid", name.c_str());
            logger().error("Required sky settings sky for scene [%s]", name.c_str());
            return nullptr;
        }
    }
    // The scene takes a mutable repository, hence the cast in this const method.
    auto scene = std::make_unique<Scene>(name, render_, host_, const_cast<ObjectRepository*>(this));
    scene->setLightSets(lightSets_);
    scene->setSceneData(entry, sceneRegistry_);
    scene->setSkyData(sky);
    return scene;
}

int32_t ObjectRepository::createScene(const std::string& name)
{
    // Held as a GameObject so that the owning allocate() is chosen. If no slot is found the
    // pointer stays full, and the scene is deleted on return.
    std::unique_ptr<GameObject> scene = makeScene(name);
    return scene ? allocate(scene) : 0;
}

// Returns a position, one less than the link, or -1. A position taken here has already left the
// free stack, so place() must follow or the slot is lost.
int32_t ObjectRepository::takeSlot(int32_t requested)
{
    if (requested < 0)
        return -1;
    if (requested > 0) {
        const size_t position = static_cast<size_t>(requested) - 1;
        // A slot that holds an object is never taken from it.
        if (requested > static_cast<int32_t>(slots_.size()) || slots_[position].object)
            return -1;
        // Fills the gap with the last entry instead of shifting the rest, which changes the reuse
        // order: taking 4 out of [4, 7, 2] leaves [2, 7], so 7 is given next.
        const auto listed = std::find(free_.begin(), free_.end(), static_cast<int32_t>(position));
        if (listed != free_.end()) {
            *listed = free_.back();
            free_.pop_back();
        }
        return static_cast<int32_t>(position);
    }
    if (!free_.empty()) {
        const int32_t position = free_.back();
        free_.pop_back();
        return position;
    }
    // Only growth is limited; freed slots are still reused at the limit.
    if (static_cast<int32_t>(slots_.size()) >= MAX_LINK)
        return -1;
    slots_.emplace_back();
    return static_cast<int32_t>(slots_.size()) - 1;
}

// Ties both sides together: the object learns its table and link, and the slot points back at it.
// Ownership is left to the caller.
void ObjectRepository::place(GameObject& object, int32_t position)
{
    Slot& slot = slots_[static_cast<size_t>(position)];
    assignSlot(object, this, position + 1);
    slot.object = &object;
    slot.dead = false;
}

// An object that already has a link is refused with 0, so no two slots ever come to point at it
// through here.
int32_t ObjectRepository::allocate(GameObject& object, int32_t requestedIndex)
{
    // An object holds one slot at a time.
    if (object.selfLink() != 0)
        return 0;
    const int32_t position = takeSlot(requestedIndex);
    if (position < 0)
        return 0;
    place(object, position);
    return position + 1;
}

int32_t ObjectRepository::allocate(std::unique_ptr<GameObject>& object, int32_t requestedIndex)
{
    if (!object)
        return 0;
    const int32_t link = allocate(*object, requestedIndex);
    // Ownership moves only once a link exists; on failure the caller's pointer is still full.
    if (link != 0)
        slots_[static_cast<size_t>(link) - 1].owned = std::move(object);
    return link;
}

// The position counts from 0 and is not checked here, so callers must keep it below slotCount().
GameObject* ObjectRepository::slotObject(int32_t position, bool& dead) const
{
    const Slot& slot = slots_[static_cast<size_t>(position)];
    dead = slot.dead;
    return slot.object;
}

// Serves an object that is already on its way out: it empties the slot but never deletes, unlike
// freeSlot().
void ObjectRepository::releaseSlot(int32_t position)
{
    Slot& slot = slots_[static_cast<size_t>(position)];
    slot.object = nullptr;
    slot.dead = true;
    // A position listed twice would later be handed to two objects, and read() would refuse a save
    // that contains it.
    if (std::find(free_.begin(), free_.end(), position) == free_.end())
        free_.push_back(position);
    // Whoever frees an object that this table owns is deleting it already.
    (void)slot.owned.release();
}

// Detaches the object and clears the slot completely before the delete, so that code run by the
// destructor finds a dead slot and an object without a link.
void ObjectRepository::freeSlot(size_t position)
{
    Slot& slot = slots_[position];
    std::unique_ptr<GameObject> owned = std::move(slot.owned);
    if (slot.object)
        assignSlot(*slot.object, nullptr, 0);
    slot.object = nullptr;
    slot.dead = true;
    if (std::find(free_.begin(), free_.end(), static_cast<int32_t>(position)) == free_.end())
        free_.push_back(static_cast<int32_t>(position));
    // A scene being deleted frees its models' slots in this table.
    owned.reset();
}

// Zero, negative and too large links simply give false, without a log entry, so this suits testing
// a link that may be stale.
bool ObjectRepository::alive(int32_t link) const
{
    return link > 0 && link <= static_cast<int32_t>(slots_.size()) &&
        slots_[static_cast<size_t>(link) - 1].object != nullptr;
}

GameObject* ObjectRepository::object(int32_t link)
{
    return GameObjectLink(link).objectIn(this);
}

Scene* ObjectRepository::scene(int32_t link)
{
    GameObject* found = object(link);
    return found && found->type() == OBJECT_SCENE ? static_cast<Scene*>(found) : nullptr;
}

// A link that is already dead or out of range is ignored, so destroying twice does nothing the
// second time.
void ObjectRepository::destroy(int32_t link)
{
    if (alive(link))
        freeSlot(static_cast<size_t>(link) - 1);
}

int32_t ObjectRepository::liveCount() const
{
    return static_cast<int32_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.object != nullptr; }));
}

void ObjectRepository::releaseAll()
{
    // The sound thread and the render queue reach objects under this lock.
    if (engineLock_) {
        const std::lock_guard<SpinLock> guard(*engineLock_);
        releaseAllLocked();
    } else {
        releaseAllLocked();
    }
}

void ObjectRepository::releaseAllLocked()
{
    for (size_t position = 0; position < slots_.size(); ++position) {
        // Deleting a scene earlier in the loop can empty later slots; those are skipped and not
        // reported.
        const GameObject* object = slots_[position].object;
        if (!object)
            continue;
        // The number logged is the position, so the object with link 1 appears as 0.
        logger().systemError("Object repository release unreferenced game object [%i] [%s] [%s]",
            static_cast<int32_t>(position), gameObjectTypeName(object->type()), object->GameObject::name().c_str());
        freeSlot(position);
    }
    // freeSlot() has just filled the free stack, so both arrays must be emptied together; links
    // then start again at 1.
    slots_.clear();
    free_.clear();
}

// Returns the bytes written, or the first negative result. The field order must match
// readObject(), and the fixed head is 17 bytes: four int32 and the name length.
int32_t ObjectRepository::writeObject(DataStream& out, const GameObject& object) const
{
    const std::string& name = object.GameObject::name();
    FieldWriter fields(out);
    fields(object.type())(object.sceneIndex())(object.selfLink())(object.subtype())(static_cast<uint8_t>(name.size()));
    if (fields.failed())
        return fields.result();
    const int32_t named = writeExact(out, name.data(), static_cast<int32_t>(name.size()));
    if (named < 0)
        return named;
    const int32_t body = object.write(out);
    if (body < 0)
        return body;
    const int32_t parent = object.parentLink.write(out);
    return parent < 0 ? parent : fields.result() + named + body + parent;
}

int32_t ObjectRepository::write(DataStream& out) const
{
    FieldWriter header(out);
    header(static_cast<int32_t>(free_.size()));
    for (const int32_t position : free_)
        header(position);
    header(static_cast<int32_t>(slots_.size()));
    if (header.failed())
        return header.result();
    int32_t total = header.result();
    // A broken type is only logged: it is not in WRITE_ORDER, so the loop below leaves that object
    // out and the save goes on.
    for (const Slot& slot : slots_) {
        if (slot.object && (slot.object->type() < 0 || slot.object->type() > LAST_OBJECT_TYPE))
            logger().systemError("Found broken object reference [%i] (object type is invalid) [%s]",
                slot.object->selfLink(), slot.object->name().c_str());
    }
    // One pass over all slots for each kind gives the saved order without sorting or moving the
    // slots.
    for (const int32_t kind : WRITE_ORDER) {
        for (const Slot& slot : slots_) {
            if (!slot.object || slot.object->type() != kind)
                continue;
            const int32_t written = writeObject(out, *slot.object);
            if (written < 0)
                return written;
            total += written;
        }
    }
    return total;
}

// The free list and slot count are fully checked before the table is touched, so a block refused
// there leaves the present objects alone. A failure in a later record does not bring them back.
int32_t ObjectRepository::read(DataStream& in, GameObjectFactory& factory)
{
    // The block's counts come from the file: each is checked against what
    // is left of the stream and the slot limit before anything is made.
    int32_t freeCount = 0;
    // The product is taken in 64 bits: a count of 1073741824 times 4 would wrap to 0 in 32 bits
    // and pass the check.
    if (readExactValue(in, freeCount) < 0 || freeCount < 0 || static_cast<int64_t>(freeCount) * 4 > bytesLeft(in))
        return broken();
    std::vector<int32_t> positions(static_cast<size_t>(freeCount));
    int32_t slotCount = 0;
    if ((freeCount > 0 && readExact(in, positions.data(), freeCount * 4) < 0) || readExactValue(in, slotCount) < 0 ||
        slotCount < 0 || slotCount > MAX_LINK || freeCount > slotCount)
        return broken();
    std::vector<bool> listed(static_cast<size_t>(slotCount), false);
    for (const int32_t position : positions) {
        // Refuses positions outside the table and repeated ones, since either would make
        // takeSlot() hand out a bad slot.
        if (position < 0 || position >= slotCount || listed[static_cast<size_t>(position)])
            return broken();
        listed[static_cast<size_t>(position)] = true;
    }
    if (liveCount() > 0)
        releaseAll();
    slots_.clear();
    slots_.resize(static_cast<size_t>(slotCount));
    // All slots start dead, and those that no record fills stay so; place() revives the others.
    for (Slot& slot : slots_)
        slot.dead = true;
    free_ = std::move(positions);
    int32_t total = 8 + freeCount * 4;
    // The number of records is not stored, so reading stops at the end of the stream, with the
    // slot count as the upper bound.
    for (int32_t i = 0; i < slotCount && in.tell() < in.size(); ++i) {
        if (reportProgress_)
            reportProgress_(PROGRESS_REFRESH, 0.0f);
        const int32_t read = readObject(in, factory);
        if (read < 0)
            return read;
        total += read;
    }
    return total;
}

// Reads one record in the order writeObject() wrote it and returns its size in bytes. The object
// is in the table before its body is read, so it stays there if the body or parent link fails.
int32_t ObjectRepository::readObject(DataStream& in, GameObjectFactory& factory)
{
    int32_t kind = 0;
    if (readExactValue(in, kind) < 0 || kind < 0 || kind > LAST_OBJECT_TYPE)
        return broken();
    int32_t sceneIndex = 0;
    int32_t link = 0;
    int32_t subtype = 0;
    uint8_t length = 0;
    if (readExactValue(in, sceneIndex) < 0 || readExactValue(in, link) < 0 || readExactValue(in, subtype) < 0 ||
        readExactValue(in, length) < 0 || length > GameObject::MAX_NAME)
        return broken();
    std::string name(length, '\0');
    if (readExact(in, name.data(), length) < 0)
        return broken();
    if (kind == OBJECT_PHYSICS_SCENE) {
        logger().error("Can't create physics scene [%s] for loading", name.c_str());
        return -1;
    }
    if (kind == OBJECT_MOVIE) {
        logger().systemError(" Invalid game object type. Load stream corrupted");
        return -1;
    }
    // The saved link must name a slot of the block that no object holds yet.
    if (link < 1 || link > static_cast<int32_t>(slots_.size()) || slots_[static_cast<size_t>(link) - 1].object)
        return broken();
    GameObject* placed = factory.createForLoading(kind, name, subtype, sceneIndex, link);
    if (!placed)
        return -1;
    // The factory must have registered the object at exactly the saved link, or links saved in
    // other objects would point elsewhere.
    if (placed->selfLink() != link)
        return broken();
    const int32_t body = placed->read(in);
    if (body < 0)
        return body;
    const int32_t parent = placed->parentLink.read(in);
    // 17 is the fixed head, so a name of 5 characters makes 22 bytes before the body and parent
    // link.
    return parent < 0 ? parent : 17 + length + body + parent;
}

} // namespace kv
