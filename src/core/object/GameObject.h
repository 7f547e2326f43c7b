// The base of every object placed in a scene, as the object repository keeps,
// saves and restores it: its kind, an extra saved value (subtype), its name,
// the scene that owns it and the link by which it follows a parent (another
// object or one of its bones). Objects name one another by links, the
// repository index of the other object, never by pointer.
#pragma once

#include "core/math/PoseMatrix.h"

#include <cstdint>
#include <string>

namespace kv {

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

// What an object follows: the parent's link (0 for none), the placement
// relative to it, and the parent's bone ("" for the parent itself).
struct ParentLink {
    static constexpr size_t MAX_BONE_NAME = 127;

    int32_t parent = 0;
    PoseMatrix offset;
    std::string boneName;

    // Parent, offset, uint16 bone name length, bone name; bytes moved or the
    // first negative result. A stored bone name over 127 characters is
    // refused (-1, logged).
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
};

class GameObject {
public:
    static constexpr size_t MAX_NAME = 127;

    virtual ~GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    virtual int32_t type() const = 0;
    // An extra value saved with the object and given back to its factory.
    virtual int32_t subtype() const { return 0; }
    const std::string& name() const { return name_; }
    // The link of the scene that owns the object; 0 for none.
    virtual int32_t sceneIndex() const = 0;
    // The object's own saved state; bytes moved or a negative error.
    [[nodiscard]] virtual int32_t write(DataStream&) const { return 0; }
    [[nodiscard]] virtual int32_t read(DataStream&) { return 0; }

    // The object's own link; 0 while the repository holds it nowhere.
    int32_t selfLink() const { return selfLink_; }
    ParentLink parentLink;

protected:
    // At most 127 characters of the name are kept.
    explicit GameObject(std::string name) : name_(name.substr(0, MAX_NAME)) {}

private:
    friend class ObjectRepository;
    std::string name_;
    int32_t selfLink_ = 0;
};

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
