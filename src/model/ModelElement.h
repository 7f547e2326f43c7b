// One element of a model object: its three levels of detail as pushed for
// this model (the materials of every part, a skinned copy of the mesh for the
// fixed pipeline, the bone matrices and the world box), the lights that touch
// it, its light set and its flags.
//
// The push, pop, skin update and bounds are being built; until then the
// bodies in ModelElement.cpp only keep the flags.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObjectLink.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class KvModelDefault;
class ModelElementOwner;
struct LightSet;
struct ModelElementInfo;

class ModelElementLod {
public:
    static constexpr uint32_t FLAG_PUSHED = 0x80;
    static constexpr uint32_t FLAG_PUSH_OK = 0x20;
    static constexpr uint32_t FLAG_LIT = 0x400;
    static constexpr uint32_t FLAG_REFLECTS = 0x800;
    static constexpr uint32_t FLAG_SKIN_REQUESTED = 0x1000;

    bool pushed() const { return (flags & FLAG_PUSHED) != 0; }
    // Logs what a released slot still holds and forgets it.
    void checkReleased();

    uint32_t flags = 0;
    Vector3 boxMin {};
    Vector3 boxMax {};
};

class ModelElement {
public:
    static constexpr int32_t LOD_COUNT = 3;
    static constexpr uint32_t FLAG_POTENTIALLY_VISIBLE = 0x01;
    static constexpr uint32_t FLAG_IN_VIEW = 0x02;
    static constexpr uint32_t FLAG_SHOWN = 0x04;
    static constexpr uint32_t FLAG_LIT = 0x08;
    static constexpr uint32_t FLAG_REFLECTS = 0x10;
    static constexpr uint32_t FLAG_PUSHED = 0x20;
    static constexpr uint32_t FLAG_CHANGED = 0x40;
    static constexpr uint32_t FLAG_SKIN_CHANGED = 0x80;
    static constexpr uint32_t FLAG_HIGHLIGHTED = 0x200;
    static constexpr uint32_t FLAG_INSTANCED = 0x400;
    static constexpr uint32_t FLAG_SHADOW_RECEIVER = 0x800;
    static constexpr uint32_t FLAG_DISTANCE_HIDDEN = 0x1000;
    static constexpr uint32_t FLAG_TEXTURE_LOD = 0x2000;

    ModelElement(ModelElementOwner& owner, int32_t index);
    ModelElement(ModelElement&&) noexcept = default;
    ModelElement& operator=(ModelElement&&) noexcept = default;

    // The element's texture set, kept in the top byte of its flags.
    uint32_t textureSet() const { return flags >> 24; }
    void setTextureSet(uint32_t set) { flags = (flags & 0x00FFFFFFu) | (set << 24); }
    // The data element's name, or "NULL" without loaded data.
    std::string name() const;
    int32_t index() const { return index_; }

    // One level of detail made or let go of for the model (the push and pop
    // of one slot); false on failure, with its message logged.
    [[nodiscard]] bool pushLod(int32_t lod, uint32_t textureSet);
    [[nodiscard]] bool popLod(int32_t lod, bool flag);
    // Pushes the three slots with the element's texture set and sets the
    // lit and pushed flags; true when all three succeeded.
    bool pushAllLods();
    // Pops every pushed slot.
    bool popAllLods(bool flag);
    // The world box of the current level of detail, again.
    void refreshBounds();
    // Bounds of the current level of detail's box (start +10000 / -10000).
    void bounds(Vector3& min, Vector3& max) const;
    void describe(ModelElementInfo& out) const;
    // Logs what is still held, then frees the element's lists.
    void release();

    uint32_t flags = 0;
    int32_t lightPasses = 0;
    std::array<ModelElementLod, LOD_COUNT> lods {};
    std::vector<GameObjectLink> lights;
    const LightSet* lightSet = nullptr;
    int32_t currentLod = 0;
    int32_t sortKeyOffset = 0;

private:
    ModelElementOwner* owner_;
    int32_t index_;
};

} // namespace kv
