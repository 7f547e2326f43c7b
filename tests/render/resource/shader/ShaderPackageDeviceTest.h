// The GL device on the software rasterizer with the default shader package
// loaded into a shader core over a state cache: the fixture of the tests that
// draw with the package's own programs.
#pragma once

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/shader/ShaderCore.h"
#include "support/GlTestDevice.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv::test {

class ShaderPackageDeviceTest : public GlDeviceTest {
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        ASSERT_TRUE(device);
        ASSERT_TRUE(declarations.allocate(device.get(), false));
        cache.reset(device.get(), false);
        cache.applyDefaults(false);
        core.useStateCache(&cache);
        std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.file("shaders.0050"));
        paths.set(PATH_EXECUTABLE_FOLDER, folder.path());
        ScopedLogger quiet;
        ASSERT_TRUE(core.initialize(paths, false, false)) << quiet->lastText();
    }
    // A test's own device objects go before this.
    void TearDown() override
    {
        core.releaseAll();
        GlDeviceTest::TearDown();
    }

    TempDir folder;
    PathTable paths;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderCore core;
};

} // namespace kv::test
