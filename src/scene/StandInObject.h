// An object of a kind whose subsystem is not built yet (particles, models,
// lights, sounds, physics triggers, ...), as the object repository saves and
// restores it: its kind, subtype, name, owning scene and parent link, with
// no state of its own.
#pragma once

#include "core/object/GameObject.h"

namespace kv {

class StandInObject final : public GameObject {
public:
    StandInObject(int32_t kind, std::string name, int32_t subtype, int32_t sceneIndex)
        : GameObject(std::move(name)), kind_(kind), subtype_(subtype), sceneIndex_(sceneIndex)
    {
    }

    int32_t type() const override { return kind_; }
    int32_t subtype() const override { return subtype_; }
    int32_t sceneIndex() const override { return sceneIndex_; }

private:
    int32_t kind_;
    int32_t subtype_;
    int32_t sceneIndex_;
};

} // namespace kv
