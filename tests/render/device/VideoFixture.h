// A video core started on the null graphics layer: the adapters are scripted
// before start, the host facts come from the fixture, and the log is the
// test's own.
#pragma once

#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/device/VideoCore.h"
#include "support/GameLog.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// A settings tree parsed from text; with `lock` its keys are game.ini's.
inline IniConfig iniFrom(const std::string& text, bool lock = false)
{
    IniConfig config;
    MemoryStream stream;
    EXPECT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    stream.setPosition(0);
    EXPECT_GE(config.parse(stream, lock), 0);
    return config;
}

inline platform::NullAdapter adapterNamed(const char* description)
{
    platform::NullAdapter adapter = platform::NullSystem::defaultAdapter();
    std::memset(adapter.identifier.description, 0, sizeof(adapter.identifier.description));
    std::strncpy(adapter.identifier.description, description, sizeof(adapter.identifier.description) - 1);
    return adapter;
}

struct VideoFixture {
    ScopedLogger log;
    std::vector<platform::NullAdapter> adapters{platform::NullSystem::defaultAdapter()};
    VideoHostFacts facts{platform::PROCESSOR_ARCHITECTURE_AMD64, 4,
                         platform::GfxDisplayMode{1920, 1080, 60, platform::GFX_FORMAT_X8R8G8B8}, 1920, 1080};
    VideoCore video;
    // Owned by the video core once started.
    platform::NullSystem* system = nullptr;

    void start()
    {
        video.start(facts, [this] {
            auto opened = std::make_unique<platform::NullSystem>(adapters);
            system = opened.get();
            return opened;
        });
    }
    // Starts and runs the adapter search with the current settings as given.
    bool startAndInitialize(const VideoSettings& current = {})
    {
        start();
        video.currentSettings() = current;
        return video.initialize();
    }

    std::vector<std::string> lines()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        return texts;
    }
    bool logged(const std::string& text)
    {
        for (const std::string& line : lines())
            if (line == text)
                return true;
        return false;
    }
    bool loggedInOrder(const std::vector<std::string>& expected) { return inOrder(lines(), expected); }
    std::string lastLine() { return log->lastText(); }
};

} // namespace kv::test
