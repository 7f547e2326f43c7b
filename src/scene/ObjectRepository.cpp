#include "scene/ObjectRepository.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>

namespace kv {
namespace {

// The kinds in the order they are saved: scenes first, so that each scene
// exists again before the objects that name it.
constexpr int32_t WRITE_ORDER[] = {
    OBJECT_SCENE, OBJECT_PHYSICS_SCENE, OBJECT_PARTICLE, OBJECT_MODEL, OBJECT_LIGHT, OBJECT_SPRITE,
    OBJECT_GRID, OBJECT_TRIGGER, OBJECT_PHYSICS_MODEL, OBJECT_PHYSICS_TRIGGER, OBJECT_SOUND, OBJECT_DIALOG,
};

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

ObjectRepository::~ObjectRepository()
{
    for (size_t position = 0; position < slots_.size(); ++position) {
        if (slots_[position].object)
            logger().error("Object repository: game object [%i] [%s] still registered",
                static_cast<int32_t>(position) + 1, slots_[position].object->name().c_str());
    }
    // Owned scenes detach their models as they go, so the table must stay
    // whole while they are deleted.
    for (Slot& slot : slots_)
        slot.owned.reset();
}

std::unique_ptr<Scene> ObjectRepository::makeScene(const std::string& name) const
{
    logger().systemInfo("Can't find resource for scene [%s]. Create debug scene", name.c_str());
    auto scene = std::make_unique<Scene>(name, render_, events_, const_cast<ObjectRepository*>(this));
    scene->setLightSets(lightSets_);
    return scene;
}

int32_t ObjectRepository::createScene(const std::string& name)
{
    std::unique_ptr<GameObject> scene = makeScene(name);
    return adopt(scene);
}

int32_t ObjectRepository::takeSlot(int32_t requested)
{
    if (requested < 0)
        return -1;
    if (requested > 0) {
        const size_t position = static_cast<size_t>(requested) - 1;
        if (requested > static_cast<int32_t>(slots_.size()) || slots_[position].object)
            return -1;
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
    if (static_cast<int32_t>(slots_.size()) >= MAX_LINK)
        return -1;
    slots_.emplace_back();
    return static_cast<int32_t>(slots_.size()) - 1;
}

int32_t ObjectRepository::adopt(std::unique_ptr<GameObject>& object, int32_t requested)
{
    if (!object)
        return 0;
    const int32_t position = takeSlot(requested);
    if (position < 0)
        return 0;
    Slot& slot = slots_[static_cast<size_t>(position)];
    object->selfLink_ = position + 1;
    slot.object = object.get();
    slot.owned = std::move(object);
    slot.dead = false;
    return position + 1;
}

int32_t ObjectRepository::attach(GameObject& object, int32_t requested)
{
    const int32_t position = takeSlot(requested);
    if (position < 0)
        return 0;
    Slot& slot = slots_[static_cast<size_t>(position)];
    object.selfLink_ = position + 1;
    slot.object = &object;
    slot.dead = false;
    return position + 1;
}

void ObjectRepository::freeSlot(size_t position)
{
    Slot& slot = slots_[position];
    if (slot.object)
        slot.object->selfLink_ = 0;
    slot.object = nullptr;
    slot.dead = true;
    if (std::find(free_.begin(), free_.end(), static_cast<int32_t>(position)) == free_.end())
        free_.push_back(static_cast<int32_t>(position));
    // A scene being deleted detaches its models from this table.
    std::unique_ptr<GameObject> owned = std::move(slot.owned);
    owned.reset();
}

void ObjectRepository::detach(const GameObject& object)
{
    const int32_t link = object.selfLink();
    if (alive(link) && slots_[static_cast<size_t>(link) - 1].object == &object)
        freeSlot(static_cast<size_t>(link) - 1);
}

bool ObjectRepository::alive(int32_t link) const
{
    return link > 0 && link <= static_cast<int32_t>(slots_.size()) &&
        slots_[static_cast<size_t>(link) - 1].object != nullptr;
}

GameObject* ObjectRepository::object(int32_t link)
{
    if (link == 0 || slots_.empty())
        return nullptr;
    if (link < 1 || link > static_cast<int32_t>(slots_.size())) {
        logger().error("OUT OF OBJECT ACCESS index [%i]", link);
        return nullptr;
    }
    const Slot& slot = slots_[static_cast<size_t>(link) - 1];
    if (slot.dead)
        logger().info("Try to access to dead object pointer [%i]. Redirect to null ptr", link);
    return slot.object;
}

Scene* ObjectRepository::scene(int32_t link)
{
    GameObject* found = object(link);
    return found && found->type() == OBJECT_SCENE ? static_cast<Scene*>(found) : nullptr;
}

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
    for (size_t position = 0; position < slots_.size(); ++position) {
        const GameObject* object = slots_[position].object;
        if (!object)
            continue;
        logger().systemError("Object repository release unreferenced game object [%i] [%s] [%s]",
            static_cast<int32_t>(position), gameObjectTypeName(object->type()), object->name().c_str());
        freeSlot(position);
    }
    slots_.clear();
    free_.clear();
}

int32_t ObjectRepository::writeObject(DataStream& out, const GameObject& object) const
{
    const std::string& name = object.name();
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
    for (const Slot& slot : slots_) {
        if (slot.object && (slot.object->type() < 0 || slot.object->type() > LAST_OBJECT_TYPE))
            logger().systemError("Found broken object reference [%i] (object type is invalid) [%s]",
                slot.object->selfLink(), slot.object->name().c_str());
    }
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

int32_t ObjectRepository::read(DataStream& in, GameObjectFactory& factory)
{
    // The block's counts come from the file: each is checked against what
    // is left of the stream and the slot limit before anything is made.
    int32_t freeCount = 0;
    if (readExactValue(in, freeCount) < 0 || freeCount < 0 || static_cast<int64_t>(freeCount) * 4 > bytesLeft(in))
        return broken();
    std::vector<int32_t> positions(static_cast<size_t>(freeCount));
    int32_t slotCount = 0;
    if ((freeCount > 0 && readExact(in, positions.data(), freeCount * 4) < 0) || readExactValue(in, slotCount) < 0 ||
        slotCount < 0 || slotCount > MAX_LINK || freeCount > slotCount)
        return broken();
    std::vector<bool> listed(static_cast<size_t>(slotCount), false);
    for (const int32_t position : positions) {
        if (position < 0 || position >= slotCount || listed[static_cast<size_t>(position)])
            return broken();
        listed[static_cast<size_t>(position)] = true;
    }
    slots_.clear();
    slots_.resize(static_cast<size_t>(slotCount));
    for (Slot& slot : slots_)
        slot.dead = true;
    free_ = std::move(positions);
    int32_t total = 8 + freeCount * 4;
    for (int32_t i = 0; i < slotCount && in.tell() < in.size(); ++i) {
        const int32_t read = readObject(in, factory);
        if (read < 0)
            return read;
        total += read;
    }
    return total;
}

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
    if (placed->selfLink() != link)
        return broken();
    const int32_t body = placed->read(in);
    if (body < 0)
        return body;
    const int32_t parent = placed->parentLink.read(in);
    return parent < 0 ? parent : 17 + length + body + parent;
}

} // namespace kv
