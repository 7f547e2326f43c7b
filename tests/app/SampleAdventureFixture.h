// The sample started as the adventure, in this process, and the few things
// every adventure test does to it from outside: read the adventure's last
// lines of the log, wait for a line, press a key.
#pragma once

#include "app/SampleWindowFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace kv::test {

class SampleAdventureFixture : public SampleWindowFixture {
protected:
    std::string start() const override { return SAMPLE_ADVENTURE; }

    // The adventure's tests play its story, its screens and its saves; the
    // shadow maps and the sea's mirror would more than double the cost of
    // each frame on the software rasterizer without changing a line they
    // read. The playthrough plays the game as shipped, and the tour's tests
    // and the pixel tests draw both passes.
    void adjustSettings() override
    {
        ASSERT_NO_FATAL_FAILURE(replaceSettingLine("shadows = YES", "shadows = NO"));
        ASSERT_NO_FATAL_FAILURE(replaceSettingLine("waterReflection = YES", "waterReflection = NO"));
    }

    // The adventure's lines of the log and its errors, the last `count`.
    std::string adventureLines(size_t count = 40) const
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < game->log().recordCount(); ++i) {
            const std::string& text = game->log().record(i).text;
            if (text.find("adventure:") != std::string::npos || text.find("rror") != std::string::npos)
                lines.push_back(text);
        }
        std::string text;
        for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }

    bool logged(const std::string& text) { return framesUntil([&] { return countLogged(text) > 0; }); }

    // Waits until `text` is logged more often than `before` times.
    bool loggedAgain(const std::string& text, int32_t before)
    {
        return framesUntil([&] { return countLogged(text) > before; });
    }
};

} // namespace kv::test
