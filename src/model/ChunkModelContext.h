// The render context of a debug model (one without a model file, drawn from
// built-in data): one mesh chunk of the game's packages (mask "mesh") with one
// texture on stage 0, placed by its world matrix and seen through its
// scene's camera. A stored material of the chunk's name (.kvmat, same mask)
// takes the texture's place: the model is then one element of that
// material, named as the chunk, whose waves come from script variables,
// drawn through the element passes and lit by the scene's lights. It puts one item into draw list 1 while it is visible and
// draws it through the state cache: select, commit, draw. With the shader
// package loaded a textured model is a model surface of the dynamic set (its
// texture under the ambient colour: "vs-dyn20-[B]", "ps-dyn20[B]"), else it
// draws through the fixed pipeline, tinted by its vertex colours.
#pragma once

#include "core/resource/kinds/LightSet.h"
#include "platform/gfx/GfxTypes.h"
#include "render/resource/material/Material.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/resource/texture/TextureRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class RenderCore;
class SceneShadows;
class ShadowModel;
struct ElementLight;
struct FrameView;
struct ShadowCaster;

class ChunkModelContext final : public ObjectContext {
public:
    static constexpr const char* MESH_MASK = "mesh";
    static constexpr const char* MESH_EXTENSION = ".kvms";
    static constexpr const char* MATERIAL_EXTENSION = ".kvmat";
    // The draw list and key of a model's item (opaque, drawn front to back).
    static constexpr int32_t DRAW_LIST = 1;
    static constexpr int32_t DRAW_KEY = 0;

    explicit ChunkModelContext(RenderCore& render);
    // Releases its render object and texture.
    ~ChunkModelContext() override;

    // The chunk `chunk` of the game's packages and its material, else the
    // texture `texture`; false when the game has no such chunk, or (logged)
    // when it is no vertex stream.
    [[nodiscard]] bool load(const std::string& chunk, const std::string& texture);
    // Registers the model with the render queue under `name`; false (logged)
    // while the queue is locked.
    [[nodiscard]] bool create(const std::string& name);
    // Unregisters it; false (logged) while the queue is locked.
    [[nodiscard]] bool release();
    // The device copy is made again at the next draw.
    void invalidate() { stale_ = true; }
    void setWorld(const platform::GfxMatrix& world) { world_ = world; }
    // Seconds of the world and real clocks: what the material's texture
    // strip and the fixed pipeline's water run by.
    void setTimes(double worldTime, double realTime)
    {
        worldTime_ = worldTime;
        realTime_ = realTime;
    }
    // The lights that reach the model (the scene's; none: unlit). A light
    // that does not light the material's light group is passed over.
    void setLights(std::vector<const ElementLight*> lights) { lights_ = std::move(lights); }
    const std::vector<const ElementLight*>& lights() const { return lights_; }
    // The light set the material takes its colours from, kept as a copy
    // (the library may let go of its records); also applied to a material
    // loaded later. Applying the set it already has changes nothing.
    void applyLightset(const LightSet& lights);
    const std::optional<LightSet>& lightSet() const { return lightSet_; }
    // A hidden model puts nothing in the draw lists.
    void setShown(bool shown) { shown_ = shown; }
    bool shown() const { return shown_; }
    // After its own passes the model takes the shadows of `shadows` as
    // `model` (none: it takes none).
    void setShadowReceiver(SceneShadows* shadows, ShadowModel* model)
    {
        shadows_ = shadows;
        shadowModel_ = model;
    }
    // The model's element with a caster's record, in the view: its
    // silhouette into the shadow target, and darkened by the caster's shadow.
    // Nothing before the model's first draw or without its material.
    void drawShadowProjection(const FrameView& view, const ShadowCaster& caster);
    void drawShadowPass(const FrameView& view, const ShadowCaster& caster);

    int32_t kind() const override { return KIND_MODEL; }
    // Its one item, while it is loaded and shown.
    void prepare(const PoseMatrix& camera, const FrameView& view) override;
    // True while it is loaded and shown: it then takes the depth pass.
    [[nodiscard]] bool needsUpdate() override;
    // Draws the model once for its item.
    [[nodiscard]] int32_t draw(std::span<const RenderItem> items, int32_t start, int32_t step,
        const FrameView& view) override;
    // The model's depth-of-field factor into the alpha the frame's
    // colour-write mask leaves open.
    bool drawDepth(const FrameView& view) override;
    // The orthographic passes (the rain map's): the element drawn with the
    // target programs through the pass's matrices, which the shader core
    // holds; nothing (false) without the shader package or a material.
    bool drawToTarget(float centreX, float centreZ, float bottom) override;

    const TextureRef& texture() const { return texture_; }
    // None when the game has no material for the chunk.
    const Material* material() const { return material_.get(); }
    const std::string& chunk() const { return chunk_; }
    bool loaded() const { return mesh_ != nullptr; }

private:
    [[nodiscard]] bool drawModel(const FrameView& view);
    // The mesh's device copy, made again when stale; false when it cannot be.
    [[nodiscard]] bool deviceCopy();
    // The chunk's stored material, set up, given its script waves and
    // allocated; false when the game has none or it cannot be read (logged).
    [[nodiscard]] bool loadMaterial(const std::string& name);
    // The material's element through the element passes: the fixed-function
    // pass of its type at details 0 (or without shaders), else the shader
    // pass once per light that reaches it (three sub-passes for lights that
    // ask for them), or once unlit. The fill colour starts from nothing.
    void drawElement(const FrameView& view);
    // The dynamic set's programs made current with their constants and the
    // texture on their sampler; false (none current) without them.
    [[nodiscard]] bool useDynamicSet(const platform::GfxMatrix& view, const platform::GfxMatrix& projection);

    RenderCore& render_;
    std::unique_ptr<KvMeshStream> mesh_;
    TextureRef texture_;
    std::unique_ptr<Material> material_;
    std::string chunk_;
    double worldTime_ = 0.0;
    double realTime_ = 0.0;
    std::vector<const ElementLight*> lights_;
    std::optional<LightSet> lightSet_;
    platform::GfxMatrix world_;
    bool stale_ = true;
    bool shown_ = true;
    SceneShadows* shadows_ = nullptr;
    ShadowModel* shadowModel_ = nullptr;
};

} // namespace kv
