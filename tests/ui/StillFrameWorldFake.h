// The 2D layer's host with a scene of named models, each with named action
// items at fixed screen points, and the pointer limits a drag sets.
#pragma once

#include "ui/StillFrameFixture.h"

#include <array>
#include <map>
#include <random>
#include <string>

namespace kv::test {

// A particle effect that notes what the layer asks of it.
struct StillFrameParticleFake final : StillFrameParticleSystem {
    const std::string& effectName() const override { return name; }
    void setSourceTexture(const std::string& texture) override { source = texture; }
    bool initialize(const PoseMatrix& placed) override
    {
        // The pose is stored before the answer is given, so a test can read where the layer placed
        // the effect even when `initializes` is false.
        pose = placed;
        return initializes;
    }
    bool showAndPush() override
    {
        // A refused push also clears `shown`, so active() answers false after it.
        shown = pushes;
        return pushes;
    }
    bool paused() const override { return isPaused; }
    void setPaused(bool on) override { isPaused = on; }
    void requestBackground() override { background = true; }
    // Resets and clears are only counted; neither changes `shown` or `positions`.
    void resetLayers(const CurrentTime&) override { ++resets; }
    void clearLayers(const CurrentTime&) override { ++clears; }
    bool active() const override { return shown; }
    bool anyLayerEnabled() const override { return layerEnabled; }
    // The layer gets the list itself, so positions it writes through this reference can be read
    // back from `positions`.
    std::vector<Vector3>& emissionPositions() override { return positions; }
    void setEmissionFactor(float value) override { factor = value; }
    void simulate(const CurrentTime&) override { ++simulations; }
    void setPose(const PoseMatrix& placed) override { pose = placed; }
    void update(const CurrentTime&) override {}
    void frameUpdate(const CurrentTime&) override {}
    void renderUpdate(const CurrentTime&) override {}
    bool screenSpace() const override { return true; }
    void render() override
    {
        // The hook is optional, and calling an empty std::function would throw.
        if (onRender)
            onRender();
    }

    std::string name;
    std::string source;
    PoseMatrix pose;
    bool initializes = true;
    bool pushes = true;
    bool shown = false;
    bool isPaused = false;
    bool background = false;
    bool layerEnabled = true;
    int32_t resets = 0;
    int32_t clears = 0;
    int32_t simulations = 0;
    std::vector<Vector3> positions;
    float factor = 1.0f;
    std::function<void()> onRender;
};

// Lookups go in steps: findModel turns a name into a link, findActionItem turns that link and an
// action name into an index, and actionItemPoint takes both to give the screen point.
struct StillFrameWorldFake final : StillFrameHostFake {
    struct FakeModel {
        // A model needs a link of its own other than 0, because findModel answers 0 for an unknown
        // name and byLink returns the first match.
        uint32_t link = 0;
        // Action names in their order, with their screen points.
        std::vector<std::pair<std::string, std::pair<float, float>>> actions;
        // When false, the entry is still found by name and by action; only actionItemPoint turns
        // it down.
        bool isModel = true;
    };

    uint32_t findModel(const char* name) override
    {
        const auto found = models.find(name);
        return found == models.end() ? 0 : found->second.link;
    }
    int32_t findActionItem(uint32_t link, const char* action) override
    {
        const FakeModel* model = byLink(link);
        // An unknown link gives a null model, which ends the loop at once and leads to -1. Of two
        // actions with the same name, the first one wins.
        for (size_t i = 0; model && i < model->actions.size(); ++i)
            if (model->actions[i].first == action)
                return static_cast<int32_t>(i);
        return -1;
    }
    StillFrameModelPoint actionItemPoint(uint32_t link, int32_t item, float& x, float& y) override
    {
        const FakeModel* model = byLink(link);
        // The checks run from the model down to the item, and x and y are written only for FOUND.
        // The -1 of a failed findActionItem ends as NO_POINT.
        if (!model)
            return StillFrameModelPoint::BROKEN;
        if (!model->isModel)
            return StillFrameModelPoint::NOT_A_MODEL;
        if (item < 0 || static_cast<size_t>(item) >= model->actions.size())
            return StillFrameModelPoint::NO_POINT;
        x = model->actions[static_cast<size_t>(item)].second.first;
        y = model->actions[static_cast<size_t>(item)].second.second;
        return StillFrameModelPoint::FOUND;
    }
    void setPointerLimits(float minX, float minY, float maxX, float maxY) override
    {
        // The counter tells a repeated call with equal limits from no call at all.
        limits = {minX, minY, maxX, maxY};
        ++limitCalls;
    }

    std::unique_ptr<StillFrameParticleSystem> createParticle(const std::string& effect, const std::string&) override
    {
        // The effect name picks the failure: "missing" makes nothing and leaves `particle` as it
        // was, "unplaceable" fails in initialize, and "unpushable" fails in showAndPush.
        if (effect == "missing")
            return nullptr;
        auto made = std::make_unique<StillFrameParticleFake>();
        made->name = effect;
        made->initializes = effect != "unplaceable";
        made->pushes = effect != "unpushable";
        // The plain pointer is taken before ownership moves to the caller. Nothing here resets it
        // when the effect is destroyed, so read it only while the effect lives.
        particle = made.get();
        return made;
    }
    // Both random calls draw from one engine, so an extra draw in either shifts the values that
    // follow in both.
    uint32_t particleRandom() override { return static_cast<uint32_t>(random()); }
    float particleUnit() override { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }

    const FakeModel* byLink(uint32_t link) const
    {
        for (const auto& [name, model] : models)
            if (model.link == link)
                return &model;
        return nullptr;
    }

    std::map<std::string, FakeModel> models;
    std::array<float, 4> limits {};
    int32_t limitCalls = 0;
    // The effect made last (owned by its item).
    StillFrameParticleFake* particle = nullptr;
    // The fixed seed makes the engine give the same sequence in each run.
    std::mt19937 random {62};
};

// The layer fixture on that host: tests move `world`'s pointer and clock.
struct StillFrameWorldFixture : StillFrameFixture {
    // The constructor body runs after the members are built, so `world` already exists when the
    // layer gets its address.
    StillFrameWorldFixture() { layer->setHost(&world); }

    StillFrameScriptDataItem* box(const char* name, float x, float y, float width, float height)
    {
        StillFrameScriptDataItem* item = whiteItem(name, 0);
        item->setRectangle(x, y, width, height);
        return item;
    }
    void frame() { layer->update(world.step(0.1)); }

    StillFrameWorldFake world;
};

} // namespace kv::test
