// The 2D layer on a render core over the null device, with the procedural
// maps registered so that items have textures to show ("procwhitemap").
#pragma once

#include "render/device/DeviceFixture.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/resource/texture/TextureManager.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"

namespace kv::test {

struct StillFrameFixture : VideoFixture {
    FakeRenderHost host;
    StillFrameCore* layer = nullptr;
    RenderCore render {video, host, host.resources, makeLayer()};

    StillFrameFixture() { video.connect(host, render); }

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
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
};

} // namespace kv::test
