// Texture handlers on a null device limited to 2048 texels, with source
// files held in memory and the log kept for checks.
#pragma once

#include "core/log/Logger.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/resource/texture/TextureEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace kv::test {

// Gives texture handlers an environment that needs neither a graphics card nor a disk. A test puts
// files into the in-memory source and creates handlers on the environment, which reaches the null
// device and those files through plain pointers into the fixture. Handlers must therefore not
// outlive the fixture.
class MemoryTextureFiles final : public TextureSourceFiles {
public:
    void put(const std::string& nameWithExtension, const std::string& bytes) { files_[nameWithExtension] = bytes; }

    bool exists(std::string_view name, std::string_view extension) const override
    {
        return files_.count(std::string(name) + std::string(extension)) != 0;
    }
    [[nodiscard]] bool load(std::string_view name, std::string_view extension,
        std::vector<uint8_t>& bytes) const override
    {
        // The key is the name and extension simply joined, so "tiles" with ".dds" finds what was
        // put as "tiles.dds". Case matters.
        const auto found = files_.find(std::string(name) + std::string(extension));
        if (found == files_.end())
            return false;
        bytes.assign(found->second.begin(), found->second.end());
        return true;
    }

private:
    std::map<std::string, std::string> files_;
};

class TextureHandlerFixture : public testing::Test {
protected:
    static constexpr int32_t DEVICE_LIMIT = 2048;

    // The texture limits go in with the adapter, before the device is created from it. The
    // system's log is cleared last, so tests do not see the calls made here.
    TextureHandlerFixture() : system(adapters())
    {
        platform::GfxPresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        EXPECT_EQ(system.createDevice(0, platform::GFX_DEVICE_HAL, 0, parameters, &owned), platform::GFX_OK);
        environment.device = owned.get();
        environment.files = &files;
        system.log().clear();
    }

    static std::vector<platform::NullAdapter> adapters()
    {
        platform::NullAdapter adapter = platform::NullSystem::defaultAdapter();
        adapter.halCaps.maxTextureWidth = DEVICE_LIMIT;
        adapter.halCaps.maxTextureHeight = DEVICE_LIMIT;
        return {adapter};
    }

    // Needs the whole text to match, unlike the prefix search below.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    // The logged line that starts with `prefix`, "" when none does.
    std::string loggedStartingWith(const std::string& prefix)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text.rfind(prefix, 0) == 0)
                return log->record(i).text;
        return {};
    }

    // Declared first so that it is in place before the system and destroyed after it. The device
    // comes after the system for the same reason and is destroyed before it.
    ScopedLogger log;
    platform::NullSystem system;
    std::unique_ptr<platform::GfxDevice> owned;
    MemoryTextureFiles files;
    TextureEnvironment environment;
};

} // namespace kv::test
