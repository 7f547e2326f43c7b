// The table of live game objects. Objects are named by links: their slot's
// position plus 1 (0 is no object). A freed slot is dead until it is given
// again; freed positions are reused last freed first. The repository owns
// the objects it is handed with their ownership (scenes, stand-ins); objects
// that belong to someone else (a scene's models, its sounds) are only
// registered, and give their slot back as they go (Obj_FREE). Links resolve
// through it: it registers itself as the object table while it lives.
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class LightSetLibrary;
class RenderCore;
class ResourceManagerCore;
class SceneDataRegistry;
class SceneHost;
class SpinLock;

class ObjectRepository final : public ObjectTable {
public:
    // More slots than any game has; a saved slot count beyond it is broken data.
    static constexpr int32_t MAX_LINK = 65535;
    // A requested index that gives the object no slot.
    static constexpr int32_t DETACHED = -1;
    // While this bit of the application's state word is set, the repository
    // does not report what is left at exit.
    static constexpr uint32_t STATE_QUIET_RELEASE = 0x80000000u;
    // The loading progress stage that keeps the stage and only redraws.
    static constexpr int32_t PROGRESS_REFRESH = 16;

    using ProgressReport = std::function<void(int32_t stage, float fraction)>;

    ObjectRepository();
    ~ObjectRepository();
    ObjectRepository(const ObjectRepository&) = delete;
    ObjectRepository& operator=(const ObjectRepository&) = delete;

    // The renderer the scenes made from now on show their models on; none
    // makes scenes without models.
    void setRenderer(RenderCore* render) { render_ = render; }
    // What the scenes made from now on ask of the game.
    void setHost(SceneHost* host) { host_ = host; }
    // The light sets the scenes made from now on take their shadows' blur from.
    void setLightSets(LightSetLibrary* lightSets) { lightSets_ = lightSets; }
    // Where the scenes made from now on find their scene data and sky by
    // their name, and the registry their pushes go through. Without scene
    // data every scene is a debug scene; without skies none is required.
    void setSceneData(ResourceManagerCore* scenes, ResourceManagerCore* skies, SceneDataRegistry* registry)
    {
        sceneData_ = scenes;
        skies_ = skies;
        sceneRegistry_ = registry;
    }
    // A new scene on the scene data entry of its name, not yet held; the
    // caller adopts it. Missing data makes a debug scene ("Can't find
    // resource for scene [%s]. Create debug scene", the entry marked so);
    // data without a sky of the same name makes none ("Required sky
    // settings sky for scene [%s]"): null.
    std::unique_ptr<Scene> makeScene(const std::string& name) const;
    // A new scene in a free slot; its link, 0 when none was made.
    int32_t createScene(const std::string& name);

    // The engine lock, held while releaseAll deletes objects.
    void setEngineLock(SpinLock* lock) { engineLock_ = lock; }
    // Where reading reports its progress, once before each record.
    void setProgressReport(ProgressReport report) { reportProgress_ = std::move(report); }
    // The application's state word (STATE_QUIET_RELEASE); none counts as 0.
    void setStateFlags(const uint32_t* flags) { stateFlags_ = flags; }
    // The application's state word; none before it is handed over.
    const uint32_t* stateFlags() const { return stateFlags_; }

    // Registers the object in a slot: `requestedIndex` > 0 that link (an
    // empty slot within the slot count, which leaves the free stack), 0 the
    // last freed slot or a new one, < 0 none. The request lasts for this one
    // allocation. The link, or 0 when the object got no slot: it is detached
    // (it works, but no link reaches it and it is not saved).
    int32_t allocate(GameObject& object, int32_t requestedIndex = 0);
    // The same, and the repository takes the object over when it gets a
    // slot; otherwise it stays with the caller.
    int32_t allocate(std::unique_ptr<GameObject>& object, int32_t requestedIndex = 0);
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

    // The object table that links resolve through.
    int32_t slotCount() const override { return static_cast<int32_t>(slots_.size()); }
    GameObject* slotObject(int32_t position, bool& dead) const override;
    void releaseSlot(int32_t position) override;

    // Writes every live object.
    [[nodiscard]] int32_t write(DataStream& out) const;
    // Reads a saved block into an empty repository (objects still there are
    // released first). A broken block is refused (logged, -1) before
    // anything is allocated for it; a broken record ends the reading (-1),
    // leaving the objects read before it.
    [[nodiscard]] int32_t read(DataStream& in, GameObjectFactory& factory);
    // Under the engine lock: names every live object ("Object repository
    // release unreferenced game object [%i] [%s] [%s]"), frees its slot,
    // deletes the objects it owns and forgets the others; then empties both
    // arrays.
    void releaseAll();
    int32_t liveCount() const;
    const std::vector<int32_t>& freePositions() const { return free_; }

private:
    struct Slot {
        GameObject* object = nullptr;
        std::unique_ptr<GameObject> owned;
        bool dead = false;
    };

    // The slot for `requested` (see allocate); -1 when there is none.
    int32_t takeSlot(int32_t requested);
    void place(GameObject& object, int32_t position);
    // Frees the slot and deletes the object when the repository owns it.
    void freeSlot(size_t position);
    void releaseAllLocked();

    [[nodiscard]] int32_t writeObject(DataStream& out, const GameObject& object) const;
    [[nodiscard]] int32_t readObject(DataStream& in, GameObjectFactory& factory);

    std::vector<Slot> slots_;
    std::vector<int32_t> free_;
    RenderCore* render_ = nullptr;
    SceneHost* host_ = nullptr;
    LightSetLibrary* lightSets_ = nullptr;
    ResourceManagerCore* sceneData_ = nullptr;
    ResourceManagerCore* skies_ = nullptr;
    SceneDataRegistry* sceneRegistry_ = nullptr;
    SpinLock* engineLock_ = nullptr;
    ProgressReport reportProgress_;
    const uint32_t* stateFlags_ = nullptr;
};

} // namespace kv
