// The base of every object placed in a scene, as the object repository keeps,
// saves and restores it: its kind, an extra saved value (subtype), its name,
// the scene that owns it and the link by which it follows a parent (another
// object or one of its bones). Objects name one another by links, the
// repository index of the other object, never by pointer.
#pragma once

#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/object/GameObjectLink.h"

#include <cstdint>
#include <string>

namespace kv {

class CurrentTime;
class DataStream;

// Object kinds (GameObjectType); no object is of kind 4 or 8.
enum GameObjectType : int32_t {
    OBJECT_PARTICLE = 0,
    OBJECT_MODEL = 1,
    OBJECT_PHYSICS_MODEL = 2,
    OBJECT_SCENE = 3,
    OBJECT_PHYSICS_SCENE = 4,
    OBJECT_TRIGGER = 5,
    OBJECT_PHYSICS_TRIGGER = 6,
    OBJECT_SOUND = 7,
    OBJECT_MOVIE = 8,
    OBJECT_LIGHT = 9,
    OBJECT_DIALOG = 10,
    OBJECT_SPRITE = 11,
    OBJECT_GRID = 12,
};
inline constexpr int32_t LAST_OBJECT_TYPE = OBJECT_GRID;

// The kind's name in log messages ("particle", "physicsModel", ...);
// "unknown" outside 0..12.
const char* gameObjectTypeName(int32_t kind);

class GameObject;

// What an object follows: the parent's link (0 for none), the placement
// relative to it, and the parent's bone ("" for the parent itself).
struct ParentLink {
    static constexpr size_t MAX_BONE_NAME = 127;

    // The object that holds this record; set by the object's constructor.
    GameObject* owner = nullptr;
    GameObjectLink parent;
    PoseMatrix offset;
    std::string boneName;
    // Set while the parent's placement is asked for.
    bool evaluating = false;

    // Follows `parent` (its bone when a name is given, at most 127
    // characters kept) at `offset`. A null parent reports "Memory broken in
    // GameObject index access" and leaves no link. Always true.
    bool set(const char* bone, const GameObject* parentObject, const PoseMatrix& placement);
    // The owner's world placement while it follows a parent: `offset` after
    // the parent's (or its bone's) placement, true. Identity and false when
    // there is no parent, when the parent is inactive (the link stays), when
    // it is gone ("Can't evaluate linked object [%s] position: Parent object
    // deleted. Release link", once: the link is dropped) and when it refuses
    // its pose (logged; the link is dropped, the bone name stays). Objects
    // that follow one another round give identity and false at the object
    // where the round closes.
    [[nodiscard]] bool evaluate(PoseMatrix& out);

    // Parent, offset, uint16 bone name length, bone name; bytes moved or the
    // first negative result. A stored bone name over 127 characters is
    // refused (-1, logged).
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
};

class GameObject {
public:
    static constexpr size_t MAX_NAME = 127;

    // Gives the object's slot back (Obj_FREE).
    virtual ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    virtual int32_t type() const = 0;
    // An extra value saved with the object and given back to its factory.
    virtual int32_t subtype() const { return 0; }
    // The name messages about the object give: the name it was made with,
    // unless its kind names its instances otherwise. The repository saves
    // the name it was made with (GameObject::name()).
    virtual const std::string& name() const { return name_; }
    // The link of the scene that owns the object; 0 for none.
    virtual int32_t sceneIndex() const = 0;
    // The object's own saved state; bytes moved or a negative error.
    [[nodiscard]] virtual int32_t write(DataStream&) const { return 0; }
    [[nodiscard]] virtual int32_t read(DataStream&) { return 0; }

    // Whether objects linked to this one can take their placement from it.
    virtual bool isActive() const { return false; }
    // The world placement; objects without one report "object [%s] not
    // support world position property", leave `out` and give false.
    virtual bool getWorldPose(PoseMatrix& out) const;
    // A bone's world placement; the base reports "object [%s] not support
    // world BONE position property" and gives false.
    virtual bool getBoneWorldPose(PoseMatrix& out, int32_t bone) const;
    // A bone's index, or -1; the base reports "object [%s] not support BONE
    // link property. Can't link to bone [%s]".
    virtual int32_t findBone(const std::string& bone) const;

    // The update operations a scene hands on to the objects of its lists:
    // simulate and then update once per fixed sub-step, frameUpdate once a
    // frame, renderUpdate before drawing. `phaseFlags` bit k (0..3) says
    // that periodic task k of the object's list is due for it in this call,
    // so that costly work runs only every period-th time; what each bit
    // means is the kind's own business. An object with nothing to do
    // answers true.
    virtual bool simulate(const CurrentTime& time, int32_t phaseFlags);
    virtual bool update(const CurrentTime& time, int32_t phaseFlags);
    virtual bool frameUpdate(const CurrentTime& time, int32_t phaseFlags);
    virtual bool renderUpdate(const CurrentTime& time, int32_t phaseFlags);
    // Applies the lighting again after the light sets or the time of day
    // changed; false when it could not.
    virtual bool relight();

    // The object's own link; 0 while no table holds it (a detached object).
    int32_t selfLink() const { return selfLink_; }
    // The link of an object; a null one reports "Memory broken in GameObject
    // index access" and gives 0.
    static int32_t link(const GameObject* object);
    // The table that holds the object; null while detached.
    ObjectTable* table() const { return table_; }
    // Mutable: following it drops a link to an object that is gone, which
    // any reader of the object's placement may find out.
    mutable ParentLink parentLink;

protected:
    // At most 127 characters of the name are kept.
    explicit GameObject(std::string name) : name_(name.substr(0, MAX_NAME)) { parentLink.owner = this; }

private:
    friend class ObjectTable;
    friend void Obj_FREE(GameObject* object);
    std::string name_;
    int32_t selfLink_ = 0;
    ObjectTable* table_ = nullptr;
};

// Gives the object's slot back: the slot goes dead and its position on the
// free stack. A null object logs "Obj_FREE(): Try release NULL object"; an
// object without a slot (detached, or freed before) is left alone; an index
// outside its table logs "Obj_FREE(): Invalid object index: out of
// repository"; a slot that holds something else logs the corruption (with
// the two addresses' low 32 bits) and changes nothing.
void Obj_FREE(GameObject* object);

// Logs "Game object error [%s]: %s" (the object's name, or "NULL") through
// the system error entry, the message formatted by printf rules within 2,047
// characters; false, so that callers can return it.
bool gameObjectError(const GameObject* object, const char* format, ...) KV_PRINTF_FORMAT(2, 3);

// Makes the object of a saved record, of its kind, name, subtype and owning
// scene, and registers it under its saved link; null (logged) when it cannot.
class GameObjectFactory {
public:
    virtual GameObject* createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
        int32_t link) = 0;

protected:
    ~GameObjectFactory() = default;
};

} // namespace kv
