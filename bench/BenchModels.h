// Models of model files (written by kvmodel's writer from its text form)
// drawn by a benchmark's render core the way the game draws them: the
// meshes make their buffers on the core's device and draw through its
// state cache, the materials allocate through its textures, and every
// model is pushed into its resource's render context in the core's queue
// and draws through the core's element target. The models stand in a scene
// that sees them all every frame and lets the given lights reach every lit
// element, with one light set (a grey ambient and a neutral diffuse).
#pragma once

#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"
#include "core/resource/kinds/LightSet.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeCore.h"
#include "core/volume/IntersectionOBBox.h"
#include "BenchModelScene.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "model/Model.h"
#include "model/ModelRenderer.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/MeshRuntime.h"
#include "model/data/ModelDataManager.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderElementTarget.h"
#include "render/pass/element/ElementLight.h"
#include "render/pass/element/ElementPasses.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::bench {

// The scene the benchmark's models stand in: every light it holds reaches
// every lit element; it makes nothing and sorts nothing into areas.
class BenchModelScene final : public NullModelSceneHost {
public:
    BenchModelScene() : lightSet("bench")
    {
        for (LightingBlock* group : {&lightSet.exterior, &lightSet.interior}) {
            group->ambient = {0.25f, 0.25f, 0.25f};
            group->diffuse = {0.5f, 0.5f, 0.5f};
            group->specular = {0.0f, 0.0f, 0.0f};
        }
    }
    // Lights are linked 1, 2, ... in the order given.
    void setLights(std::vector<const ElementLight*> records) { lights = std::move(records); }
    std::vector<GameObjectLink> lightLinks() const
    {
        std::vector<GameObjectLink> links;
        for (size_t i = 0; i < lights.size(); ++i)
            links.emplace_back(static_cast<int32_t>(i + 1));
        return links;
    }

    const LightSet* requestLightSet(const std::string&) override { return &lightSet; }
    const LightSet* areaLightSet(const Vector3&, float, int32_t) override { return &lightSet; }
    bool collectLights(const IntersectionOBBox&, const LightSet*, std::vector<GameObjectLink>& out) override
    {
        out = lightLinks();
        return false;
    }
    bool isShadowLight(GameObjectLink light) const override { return record(light) != nullptr; }
    bool drawLight(GameObjectLink light, ModelDrawLight& out) const override
    {
        out.record = record(light);
        out.lightsModels = out.record != nullptr;
        out.fill = false;
        return out.record != nullptr;
    }
    void setLightUsed(GameObjectLink light, bool used) override
    {
        if (light.word() >= 1 && light.word() <= used_.size())
            used_[light.word() - 1] = used;
    }
    bool lightUsed(GameObjectLink light) const override
    {
        return light.word() >= 1 && light.word() <= used_.size() && used_[light.word() - 1];
    }
    bool cameraPosition(Vector3& out) const override
    {
        out = {0.0f, 0.0f, -3.0f};
        return true;
    }
    void drawShadowItems(const FrameView& view, ShadowModel& model) override
    {
        if (shadowItems)
            shadowItems(view, model);
    }

    LightSet lightSet;
    std::vector<const ElementLight*> lights;
    // What draws the shadows on a receiver whose shadow item came up; none:
    // no shadows.
    std::function<void(const FrameView&, ShadowModel&)> shadowItems;

private:
    const ElementLight* record(GameObjectLink light) const
    {
        return light.word() >= 1 && light.word() <= lights.size() ? lights[light.word() - 1] : nullptr;
    }
    mutable std::vector<bool> used_ = std::vector<bool>(64, false);
};

class BenchModels final : public ModelRenderer {
public:
    BenchModels(RenderCore& render, const TimeCore& clocks) : render_(render), target_(render, 0.0, 0.0)
    {
        MeshRuntime& runtime = meshRuntime();
        runtime.device = [&render] { return render.batchBufferDevice(); };
        runtime.stateCache = &render.stateCache();
        runtime.prepareDraw = [&render] { render.commitForDraw(false); };
        runtime.clocks = &clocks;
        runtime.textures = &render.textures();
        ModelSettings& settings = modelSettings();
        settings.textures = &render.textures();
        settings.materialVideo = [&render] { return MaterialVideo::of(render.video().currentSettings()); };
        settings.renderQueue = &render.queue();
        settings.renderer = this;
        settings.shadowLevel = [&render] { return render.video().currentSettings().shadows; };
    }
    ~BenchModels()
    {
        for (const auto& model : models)
            (void)model->release();
        models.clear();
        for (const Loaded& loaded : loaded_)
            if (loaded.entry->slot().has(SLOT_ALLOCATED))
                loaded.entry->slot().deallocate();
        meshRuntime() = MeshRuntime {};
        modelSettings() = ModelSettings {};
    }
    BenchModels(const BenchModels&) = delete;
    BenchModels& operator=(const BenchModels&) = delete;

    // The model file `name` written from `source`, read and allocated on the
    // device as the game's loading step does; false when any step fails.
    bool load(const std::string& name, const char* source)
    {
        std::unique_ptr<KvModelDefault> model = parseModelSource(source).model;
        if (!model)
            return false;
        MemoryStream header;
        MemoryStream body;
        if (writeModelHeader(*model, header) <= 0 || writeModelData(*model, body) <= 0)
            return false;
        (void)header.setPosition(0);
        (void)body.setPosition(0);
        std::unique_ptr<KvModelData> held;
        if (KvModelData::create(header, held) < 0 || held->readData(body, 0) < 0)
            return false;
        auto* data = dynamic_cast<KvModelDefault*>(held->model());
        ResourceEntry* entry = render_.models().findOrCreate(name, false);
        if (!entry || !data)
            return false;
        entry->slot().setData(std::move(held));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
        loaded_.push_back({name, entry, data});
        return entry->slot().allocate();
    }
    // A model of the loaded file `data` at `place`, pushed into the render
    // context; null when it cannot be made or pushed. Every frame it counts
    // as seen.
    Model* add(const std::string& data, const std::string& name, const PoseMatrix& place)
    {
        const Loaded* loaded = nullptr;
        for (const Loaded& each : loaded_)
            if (each.name == data)
                loaded = &each;
        std::unique_ptr<Model> model = loaded ? Model::newModel(false, *loaded->entry, 0, name) : nullptr;
        if (!model)
            return nullptr;
        model->setSceneHost(&scene);
        if (!model->create(place, 0, loaded->data))
            return nullptr;
        // Pushed with its scene, as a scene's own models are.
        model->pushed = true;
        if (!model->push())
            return nullptr;
        model->flagsEx |= ModelFlagEx::POSE_REQUESTED;
        model->applyLightsetToElements(scene.lightSet);
        for (int32_t e = 0; e < model->elementCount(); ++e)
            model->element(e).lights = scene.lightLinks();
        models.push_back(std::move(model));
        return models.back().get();
    }

    ElementPassTarget& passTarget() override { return target_; }
    DepthOfField depthOfField() const override { return {}; }

    BenchModelScene scene;
    std::vector<std::unique_ptr<Model>> models;

private:
    struct Loaded {
        std::string name;
        ResourceEntry* entry = nullptr;
        KvModelDefault* data = nullptr;
    };

    RenderCore& render_;
    RenderElementTarget target_;
    std::vector<Loaded> loaded_;
};

} // namespace kv::bench
