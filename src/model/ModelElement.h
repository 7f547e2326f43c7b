// One element of a model object: its three levels of detail as pushed for
// this model (the materials of every part, a skinned copy of the mesh for the
// fixed pipeline, the bone matrices and the world box), the lights that touch
// it, its light set and its flags.
//
// All three levels are pushed together while the element is shown, so that
// a change of level at run time only moves currentLod. An element whose
// index lies beyond its model data's elements is never shown and never looks
// into the data.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObjectLink.h"
#include "core/volume/IntersectionOBBox.h"
#include "model/ElementPlacementCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct FrameView;
class IndexedMesh;
class KvMesh;
class KvModelDefault;
class KvModelElement;
class Material;
class MeshAnimInstance;
class ModelElementOwner;
struct FrameView;
struct LightSet;
struct ModelElementInfo;
struct ShadowCaster;
struct ModelLodRanges;

// The per-model state of one level of detail of an element.
class ModelElementLod {
public:
    static constexpr uint32_t FLAG_DRAW_1 = 0x01;
    static constexpr uint32_t FLAG_DRAW_2 = 0x02;
    static constexpr uint32_t FLAG_PUSH_OK = 0x20;
    static constexpr uint32_t FLAG_PUSHED = 0x80;
    static constexpr uint32_t FLAG_LIT = 0x400;
    static constexpr uint32_t FLAG_REFLECTS = 0x800;
    static constexpr uint32_t FLAG_SKIN_REQUESTED = 0x1000;
    // The push entered the mesh's instancing: the pop leaves it whatever the
    // conditions say by then.
    static constexpr uint32_t FLAG_JOINED_INSTANCING = 0x2000;
    // The level is drawn through one of its mesh's instancing groups.
    static constexpr uint32_t FLAG_IN_GROUP = 0x4000;
    // The skin-upload throttle's counter, 1 to SKIN_COUNTER_WRAP (0: not
    // started), in bits 16 to 23.
    static constexpr int32_t SKIN_COUNTER_SHIFT = 16;
    static constexpr uint32_t SKIN_COUNTER_MASK = 0xFFu << SKIN_COUNTER_SHIFT;
    static constexpr int32_t SKIN_COUNTER_WRAP = 200;

    ModelElementLod();
    ~ModelElementLod();
    ModelElementLod(ModelElementLod&&) noexcept;
    ModelElementLod& operator=(ModelElementLod&&) noexcept;

    bool pushed() const { return (flags & FLAG_PUSHED) != 0; }
    int32_t skinCounter() const { return static_cast<int32_t>((flags & SKIN_COUNTER_MASK) >> SKIN_COUNTER_SHIFT); }
    void setSkinCounter(int32_t counter)
    {
        flags = (flags & ~SKIN_COUNTER_MASK) | ((static_cast<uint32_t>(counter) << SKIN_COUNTER_SHIFT) & SKIN_COUNTER_MASK);
    }
    // Logs what a released slot still holds, frees the bone lists and
    // forgets the instance and the cloth (their owners free them).
    void checkReleased();

    // One per mesh part, built from the part's stored material.
    std::vector<std::unique_ptr<Material>> materials;
    // Made by the physics layer; none without physics.
    IndexedMesh* cloth = nullptr;
    // Owned by the mesh; made at push on the fixed pipeline. Used only while
    // the mesh still holds it, in the generation it was made in.
    MeshAnimInstance* instance = nullptr;
    uint32_t instanceGeneration = 0;
    uint32_t flags = 0;
    // The world box of the level and of each of its parts.
    IntersectionOBBox box;
    std::vector<IntersectionOBBox> partBoxes;
    // In [0, 1), drawn at push: baked animations of equal models drift apart.
    float randomPhase = 0.0f;
    int32_t largestBoneCount = 0;
    // For each mesh bone the skeleton bone that drives it, or -1.
    std::vector<int32_t> boneMap;
    // One per mesh bone.
    std::vector<PoseMatrix> boneMatrices;
    // The matrices carry the model's placement (skeleton-driven), rather
    // than being model-space (bind pose, baked frames).
    bool matricesInWorld = false;
    // A bone's palette slot lay beyond a vertex program's bone array (told
    // once per mesh).
    bool paletteOverflowReported = false;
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
    // The current level is drawn through an instancing group (each level
    // keeps its own mark; this follows the current one).
    static constexpr uint32_t FLAG_INSTANCED = 0x400;
    static constexpr uint32_t FLAG_SHADOW_RECEIVER = 0x800;
    static constexpr uint32_t FLAG_DISTANCE_HIDDEN = 0x1000;
    static constexpr uint32_t FLAG_TEXTURE_LOD = 0x2000;
    // The model flags that keep an element out of instancing groups: physics
    // drives the skeleton, or the model is a registered shadow receiver or a
    // path-grid debug object.
    static constexpr uint32_t MODEL_FLAGS_NO_INSTANCING = 0xC14000;
    // Set by the model's data element flag 0x2 (rootless element).
    static constexpr uint32_t MODEL_FLAG_ROOTLESS = 0x10;
    // The bone pose was computed this frame: the skeleton-driven skin update
    // runs once per request.
    static constexpr uint32_t MODEL_FLAG_BONE_POSE = 0x10000000;

    ModelElement(ModelElementOwner& owner, int32_t index);
    ModelElement(ModelElement&&) noexcept = default;
    ModelElement& operator=(ModelElement&&) noexcept = default;

    // The element's texture set, kept in the top byte of its flags.
    uint32_t textureSet() const { return flags >> 24; }
    void setTextureSet(uint32_t set) { flags = (flags & 0x00FFFFFFu) | (set << 24); }
    // The data element's name, or "NULL" without loaded data.
    std::string name() const;
    int32_t index() const { return index_; }
    // The element's record in the model data; null without data or beyond
    // its elements.
    const KvModelElement* dataElement() const;
    // The level's mesh in the model data, or null.
    KvMesh* lodMesh(int32_t lod) const;
    // Whether a level has materials (it was pushed with parts).
    bool hasMaterials(int32_t lod) const;
    // Whether a level's mesh enters the instancing of its look at push (and
    // leaves it at pop): some part is drawn, the mesh has no bones, no part
    // reflects, and the model allows it.
    bool joinsInstancing(int32_t lod) const;

    // One level of detail made or let go of for the model (the push and pop
    // of one slot); false on failure, with its message logged. The pop's
    // flag is the model's pop flag, which the slot does not need.
    [[nodiscard]] bool pushLod(int32_t lod, uint32_t textureSet);
    [[nodiscard]] bool popLod(int32_t lod, bool flag);
    // Pushes the three slots with the element's texture set and sets the
    // lit and pushed flags; true when all three succeeded.
    bool pushAllLods();
    // Pops every pushed slot and frees the light links.
    bool popAllLods(bool flag);
    // Moves the element to another texture set: a shown element whose
    // levels all went in (FLAG_PUSHED) pops and pushes them again with it
    // (and names a reflecting part in the log). False when the new push
    // failed.
    bool applyTextureSet(uint32_t set);

    // The distance rule at squared camera distance d2: picks the current
    // level and sets or clears the distance-hidden and texture-LOD flags.
    // True when the level changed (the owner is told).
    bool chooseLod(const ModelLodRanges& ranges, float d2);
    // Makes `lod` the current level, keeping the instanced flag in step.
    void setCurrentLod(int32_t lod);
    // The slot of the current level (held within the three).
    const ModelElementLod& currentSlot() const
    {
        return lods[static_cast<size_t>(currentLod < 0 ? 0 : (currentLod >= LOD_COUNT ? LOD_COUNT - 1 : currentLod))];
    }
    ModelElementLod& currentSlot()
    {
        return lods[static_cast<size_t>(currentLod < 0 ? 0 : (currentLod >= LOD_COUNT ? LOD_COUNT - 1 : currentLod))];
    }
    // An instancing group of `mesh` took the level showing it in or let it
    // go (the owner passes the member call on).
    void markInstanced(const KvMesh& mesh, bool instanced);
    // The per-frame skin update of a level (the current one as the model
    // calls it); forced requests a skeleton-driven update.
    void updateSkin(int32_t lod, bool forced);

    // The world boxes of the current level (or of `lod`), again.
    void refreshBounds();
    void refreshBounds(int32_t lod);
    // Bounds of the eight corners of every part box of a level under a
    // placement (start +10000 / -10000).
    void partBounds(int32_t lod, const PoseMatrix& placement, Vector3& min, Vector3& max) const;
    // Bounds of the current level's box (start +10000 / -10000).
    void bounds(Vector3& min, Vector3& max) const;
    void describe(ModelElementInfo& out) const;

    // Logs what is still held, then frees the element's lists.
    void release();

    // Drawing, through the owner's draw host (nothing without one). One
    // part (a material) of the current level with all its passes, at the
    // squared camera distance `ownDistance`, alone or through instancing
    // group `group` (-1: none) of the level's mesh; false only for an
    // element whose levels are not pushed.
    bool drawPart(const FrameView& view, float ownDistance, int32_t part, int32_t group);
    // A part of instancing group `group`, drawn for all its members through
    // this one.
    bool drawGroupPart(const FrameView& view, int32_t group, int32_t part);
    // The simplified element: its first part's light-mask stages, then every
    // vertex stream of the level in one draw each.
    bool drawTextureLod(const FrameView& view);
    // The depth pass of the parts that take part in it, alone or through a
    // group; true when the element took part.
    bool drawDepth(const FrameView& view, int32_t group);
    // One part into the renderer's special target, its heights measured
    // from `third` (the target's bottom); `first` and `second` are the
    // target's centre.
    bool drawToTarget(int32_t part, float first, float second, float third);
    // The shadow passes of the scene's casters, each part of the current
    // level once with the caster's record, for a shown element whose model
    // data is loaded: the receiving pass (the element darkened by the
    // caster's shadow) of an element that receives shadows, and the
    // projection (the element as a caster into the shadow target) of any.
    // True when the element took part.
    bool drawShadowPass(const FrameView& view, const ShadowCaster& caster);
    bool drawShadowProjection(const FrameView& view, const ShadowCaster& caster);
    // Ahead of a draw of the element (see core/memory/CachePrefetch.h): its
    // own record first, then, once that is at hand, the lists it points to
    // and the material of `part`'s current level.
    void prefetchDrawState() const;
    void prefetchPartLists() const;
    // What the frame's sort reads of the current level's parts: each
    // material's flags, list, layer and opacity, and each part's volume;
    // after prefetchPartLists.
    void prefetchSortState() const;
    void prefetchPartMaterial(int32_t part) const;

    uint32_t flags = 0;
    int32_t lightPasses = 0;
    std::array<ModelElementLod, LOD_COUNT> lods {};
    std::vector<GameObjectLink> lights;
    const LightSet* lightSet = nullptr;
    // Changed through setCurrentLod.
    int32_t currentLod = 0;
    int32_t sortKeyOffset = 0;
    // What the draws work out from the last world placement they asked for
    // (see ModelElementDrawer::placed).
    ElementPlacementCache placements;

private:
    // FLAG_INSTANCED from the current level's mark.
    void syncInstancedFlag();
    // Pushed slots are popped; false when a pop failed.
    bool popPushedLods(bool flag);
    // Pushes the three slots with the stored texture set and sets 0x08 and
    // 0x20.
    bool pushLodsAndFlags();
    void createSkinnedInstance(ModelElementLod& slot, KvMesh& mesh, int32_t lod, bool background);
    void releaseSkinnedInstance(ModelElementLod& slot, KvMesh& mesh, int32_t lod);
    // The slot's skinned copy while its mesh still holds it; one the mesh
    // let go of is forgotten (and logged).
    MeshAnimInstance* heldInstance(ModelElementLod& slot, const KvMesh& mesh, int32_t lod);
    bool drawShadowParts(const FrameView& view, const ShadowCaster& caster, bool receiving);
    void sampleBakedFrames(ModelElementLod& slot, const KvMesh& mesh) const;
    void skinFromSkeleton(ModelElementLod& slot, const KvMesh& mesh, int32_t lod);

    ModelElementOwner* owner_;
    int32_t index_;
};

} // namespace kv
