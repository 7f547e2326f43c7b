// The 2D layer's host with a scene of named models, each with named action
// items at fixed screen points, and the pointer limits a drag sets.
#pragma once

#include "ui/StillFrameFixture.h"

#include <array>
#include <map>
#include <string>

namespace kv::test {

struct StillFrameWorldFake final : StillFrameHostFake {
    struct FakeModel {
        uint32_t link = 0;
        // Action names in their order, with their screen points.
        std::vector<std::pair<std::string, std::pair<float, float>>> actions;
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
        for (size_t i = 0; model && i < model->actions.size(); ++i)
            if (model->actions[i].first == action)
                return static_cast<int32_t>(i);
        return -1;
    }
    StillFrameModelPoint actionItemPoint(uint32_t link, int32_t item, float& x, float& y) override
    {
        const FakeModel* model = byLink(link);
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
        limits = {minX, minY, maxX, maxY};
        ++limitCalls;
    }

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
};

// The layer fixture on that host: tests move `world`'s pointer and clock.
struct StillFrameWorldFixture : StillFrameFixture {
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
