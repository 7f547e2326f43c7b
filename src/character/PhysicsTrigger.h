// The physical volume behind a static trigger of a scene. No physics engine
// is attached, so none is ever made while a game runs: physics triggers come
// only from saved games, with an empty engine volume, and hold nothing.
//
// Saved body, little-endian: int32 owner link, int32 physics scene link.
#pragma once

#include "core/object/GameObject.h"
#include "core/object/GameObjectLink.h"

#include <cstdint>
#include <string>

namespace kv {

class PhysicsTrigger final : public GameObject {
public:
    static constexpr int32_t RECORD_SIZE = 8;

    // The loader's trigger: not pushed, both links empty until read.
    explicit PhysicsTrigger(const std::string& name) : GameObject(name) {}

    int32_t type() const override { return OBJECT_PHYSICS_TRIGGER; }
    // The owning static trigger's name; "Broken physic trigger" when the
    // owner link does not resolve.
    const std::string& name() const override;
    // The owner's link word.
    int32_t sceneIndex() const override { return static_cast<int32_t>(owner_.word()); }
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;

    [[nodiscard]] bool push();
    [[nodiscard]] bool pop();
    // Nothing is held: always false.
    bool release() { return false; }

    bool pushed() const { return pushed_; }
    GameObjectLink owner() const { return owner_; }
    GameObjectLink physicsScene() const { return physicsScene_; }

private:
    bool pushed_ = false;
    GameObjectLink owner_;
    GameObjectLink physicsScene_;
    mutable std::string shownName_;
};

} // namespace kv
