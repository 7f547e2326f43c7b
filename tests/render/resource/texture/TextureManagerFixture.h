// A texture manager over a game's packages on the null device: texture
// files written by our image writer are packed with the engine's own
// builder, the loading progress is recorded, and the log kept for checks.
#pragma once

#include "core/image/ImageFile.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/device/VideoSettings.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureRef.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

// One frame of the real clock.
inline CurrentTime realTimeAt(double time, double delta)
{
    CurrentTime now;
    now.real.time = time;
    now.real.delta = delta;
    return now;
}

class TextureManagerFixture : public testing::Test {
protected:
    static constexpr const char* RULES = "[data#.pak]\n.dds >> textures\n.jpg >> textures\n.png >> textures\n"
                                         ".ogv >> textures\n";

    TextureManagerFixture() : game(RULES)
    {
        platform::GfxPresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        EXPECT_EQ(system.createDevice(0, platform::GFX_DEVICE_HAL, 0, parameters, &device), platform::GFX_OK);
    }

    // Texture files as our writer makes them, below the packages' textures folder.
    void dds(const std::string& name, int32_t size = 8)
    {
        ImageBuffer picture = quadrantPicture(size, size);
        game.loose("textures/" + name + ".dds", ddsPicture(picture, true));
    }
    void encoded(const std::string& nameWithExtension, int32_t format)
    {
        ImageBuffer picture = quadrantPicture(8, 8);
        game.loose("textures/" + nameWithExtension, encodedPicture(picture, format));
    }
    // A movie is only looked for by name here; it is never decoded.
    void movie(const std::string& name) { game.loose("textures/" + name + ".ogv", "movie stand-in"); }

    // Packs the files and makes the manager on the device.
    bool open()
    {
        if (!game.build() || !game.open())
            return false;
        context = std::make_unique<ResourceContext>(ResourceContext{*game.db, loadingLock, clocks,
            [this](int32_t stage, float fraction) { progress.emplace_back(stage, fraction); }, &stateFlags});
        textures = std::make_unique<TextureManager>(*context, 15.0);
        textures->useDevice(device.get(), VideoSettings {}, false);
        game.log->clear();
        return true;
    }

    // A 2D reference set up and attached to `name` at slot 0.
    bool attach(TextureRef& reference, const std::string& name, uint32_t usage = 0)
    {
        reference.setup(name, TextureRef::KIND_2D, 1, 1, 0);
        return textures->attachByName(reference, usage, name, 0);
    }

    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < game.log->recordCount(); ++i)
            if (game.log->record(i).text == text)
                return true;
        return false;
    }

    PackageGame game;
    SpinLock loadingLock {5};
    TimeCore clocks;
    uint32_t stateFlags = 0;
    std::vector<std::pair<int32_t, float>> progress;
    platform::NullSystem system;
    std::unique_ptr<platform::GfxDevice> device;
    std::unique_ptr<ResourceContext> context;
    std::unique_ptr<TextureManager> textures;
};

} // namespace kv::test
