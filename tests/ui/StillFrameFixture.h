// The 2D layer on a render core over the null device, with the procedural
// maps registered so that items have textures to show ("procwhitemap").
#pragma once

#include "render/device/DeviceFixture.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/resource/texture/TextureManager.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHostFake.h"

namespace kv::test {

struct StillFrameFixture : VideoFixture {
    FakeRenderHost host;
    StillFrameHostFake game;
    StillFrameCore* layer = nullptr;
    RenderCore render {video, host, host.resources, makeLayer()};

    StillFrameFixture()
    {
        video.connect(host, render);
        layer->setHost(&game);
    }

    std::unique_ptr<RenderLayer2D> makeLayer()
    {
        auto made = std::make_unique<StillFrameCore>();
        layer = made.get();
        return made;
    }
    StillFrameData& data() { return *layer->data(); }
    // A device, the render core set up on it and its device objects made.
    bool ready()
    {
        return startAndInitialize(windowedSettings()) && render.initialize() && render.allocate_device();
    }
    // An item showing the white map, at `order`.
    StillFrameScriptDataItem* whiteItem(const char* name, int32_t order)
    {
        StillFrameScriptDataItem* item = data().create(name);
        if (item) {
            item->order = order;
            EXPECT_TRUE(item->loadImage("procwhitemap"));
        }
        return item;
    }
    bool logged(const std::string& text) { return loggedTimes(text) > 0; }
    int32_t loggedTimes(const std::string& text)
    {
        int32_t times = 0;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            times += log->record(i).text == text ? 1 : 0;
        return times;
    }
    // The records handed to the batch for layer 0, in drawing order.
    std::vector<StillFrameDrawItem> drawnRecords()
    {
        data().collectDrawRecords(0);
        std::vector<StillFrameDrawItem> drawn;
        for (const StillFrameData::DrawGroup& group : data().drawGroups())
            for (const StillFrameDrawItem& record : group.records)
                drawn.push_back(record);
        return drawn;
    }
};

} // namespace kv::test
