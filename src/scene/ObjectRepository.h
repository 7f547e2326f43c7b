// The table of live game objects. Objects are named by links: their slot's
// position plus 1 (0 is no object). A freed slot is dead until it is given
// again; freed positions are reused last freed first. The repository owns
// the objects it adopts (scenes, stand-ins); objects that belong to a scene
// (its models) are attached by the scene and detached when it lets them go.
//
// Saved form (the last record of a saved game), little-endian:
//   int32 free count F, F x int32 free positions (stack order),
//   int32 slot count S,
//   one record per live object, by kind in the order scene, physics scene,
//   particle, model, light, sprite, grid, trigger, physics model, physics
//   trigger, sound, dialog, and by slot within a kind, up to the end of the
//   stream: int32 kind, int32 scene index, int32 own link, int32 subtype,
//   uint8 name length (at most 127), the name, the object's own body, then
//   its parent link (int32 parent, 48-byte offset, uint16 bone name length
//   (at most 127), the bone name).
// Reading recreates every object through the factory of its kind at its
// saved link; the free list and the slot count come back as saved.
#pragma once

#include "core/object/GameObject.h"
#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class LightSetLibrary;
class RenderCore;
class SceneEvents;

class ObjectRepository {
public:
    // More slots than any game has; a saved slot count beyond it is broken data.
    static constexpr int32_t MAX_LINK = 65535;
    // A requested index that gives the object no slot.
    static constexpr int32_t DETACHED = -1;

    ObjectRepository() = default;
    ~ObjectRepository();
    ObjectRepository(const ObjectRepository&) = delete;
    ObjectRepository& operator=(const ObjectRepository&) = delete;

    // The renderer the scenes made from now on show their models on; none
    // makes scenes without models.
    void setRenderer(RenderCore* render) { render_ = render; }
    // What the scenes made from now on raise their events on.
    void setEvents(SceneEvents* events) { events_ = events; }
    // The light sets the scenes made from now on take their shadows' blur from.
    void setLightSets(LightSetLibrary* lightSets) { lightSets_ = lightSets; }
    // A new debug scene ("Can't find resource for scene [%s]. Create debug
    // scene"), not yet held; the caller adopts it.
    std::unique_ptr<Scene> makeScene(const std::string& name) const;
    // A new debug scene in a free slot; its link.
    int32_t createScene(const std::string& name);

    // Takes the object into a slot: `requested` > 0 that link (a slot within
    // the slot count, which leaves the free list), 0 the last freed slot or
    // a new one, < 0 none. The link, or 0 when the object was not taken (it
    // stays with the caller).
    int32_t adopt(std::unique_ptr<GameObject>& object, int32_t requested = 0);
    // The same for an object someone else owns; it must be detached before
    // it goes.
    int32_t attach(GameObject& object, int32_t requested = 0);
    // Frees the object's slot without deleting it; nothing when the link does
    // not hold that object.
    void detach(const GameObject& object);
    // The object of a link: none for 0; an out-of-range link logs "OUT OF
    // OBJECT ACCESS index [%i]", a dead one "Try to access to dead object
    // pointer [%i]. Redirect to null ptr".
    GameObject* object(int32_t link);
    // The scene of a link, or null (logged as object() does).
    Scene* scene(int32_t link);
    bool alive(int32_t link) const;
    // Frees the slot, deleting the object when the repository owns it; the
    // slot is dead and first to be reused.
    void destroy(int32_t link);

    // Writes every live object.
    [[nodiscard]] int32_t write(DataStream& out) const;
    // Reads a saved block into an empty repository. A broken block is
    // refused (logged, -1) before anything is allocated for it; a broken
    // record ends the reading (-1), leaving the objects read before it.
    [[nodiscard]] int32_t read(DataStream& in, GameObjectFactory& factory);
    // Deletes every object it owns, naming each (and each attached object
    // it forgets), and empties the table.
    void releaseAll();
    int32_t liveCount() const;
    int32_t slotCount() const { return static_cast<int32_t>(slots_.size()); }
    const std::vector<int32_t>& freePositions() const { return free_; }

private:
    struct Slot {
        GameObject* object = nullptr;
        std::unique_ptr<GameObject> owned;
        bool dead = false;
    };

    // The slot for `requested` (see adopt); -1 when there is none.
    int32_t takeSlot(int32_t requested);
    void freeSlot(size_t position);

    [[nodiscard]] int32_t writeObject(DataStream& out, const GameObject& object) const;
    [[nodiscard]] int32_t readObject(DataStream& in, GameObjectFactory& factory);

    std::vector<Slot> slots_;
    std::vector<int32_t> free_;
    RenderCore* render_ = nullptr;
    SceneEvents* events_ = nullptr;
    LightSetLibrary* lightSets_ = nullptr;
};

} // namespace kv
