// scripts/check-layers on small source trees: includes down the stack pass,
// includes up the stack or across content subsystems fail, naming file and
// line.
#include "platform/process/Process.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

struct CheckResult {
    // Starts at a value that neither expected outcome gives, since the script is to end with 0 or
    // 1.
    int status = -1;
    std::string output;
};

CheckResult checkLayers(const std::string& tree)
{
    // The output goes to a folder of its own, outside the tree, so the script does not meet it
    // among the sources. It is read back while that folder is still in scope.
    test::TempDir output;
    CheckResult result;
    result.status = platform::runProgram(test::sourceDir() + "/scripts/check-layers", {tree}, output.file("output.txt"));
    result.output = output.read("output.txt");
    return result;
}

struct LayerCase {
    const char* what;
    // Path within the tree and text of each file. An included header need not be among them:
    // several cases name core/log/Logger.h without writing it, so the layer is judged from the
    // path in the include.
    std::vector<std::pair<const char*, const char*>> files;
    // Empty when the tree keeps to the layers.
    const char* complaint;
};

TEST(CheckLayers, IncludesMustRunDownTheStack)
{
    const LayerCase cases[] = {
        {"down the stack",
         {{"core/log/Logger.h", "#include \"platform/time/Clock.h\"\n"},
          {"render/device/Video.cpp", "#include \"core/log/Logger.h\"\n#include \"platform/gfx/GfxDevice.h\"\n"},
          {"sound/Mixer.cpp", "#include \"render/device/Video.h\"\n#include \"render/frame/Frame.h\"\n"},
          {"app/Game.cpp", "#include \"sound/Mixer.h\"\n#include \"ui/Screen.h\"\n"}},
         nullptr},
        {"a name beside the including file",
         {{"platform/gfx/gl/GlDevice.cpp", "#include \"GlDevice.h\"\n"}, {"platform/gfx/gl/GlDevice.h", ""}},
         nullptr},
        {"the platform up to the core",
         {{"platform/gfx/GfxPacking.cpp", "// packing\n#include \"core/log/Logger.h\"\n"}},
         "platform/gfx/GfxPacking.cpp:2: \"core/log/Logger.h\" runs from platform/gfx to core"},
        {"the window layer up to the graphics layer",
         {{"platform/window/SdlWindow.cpp", "#include \"platform/gfx/GfxSystem.h\"\n"}},
         "platform/window/SdlWindow.cpp:1: \"platform/gfx/GfxSystem.h\" runs from platform/window to platform/gfx"},
        {"the core up to a content subsystem",
         {{"core/timer/TimerItem.h", "#pragma once\n\n  #  include \"ui/EventSlots.h\"\n"}},
         "core/timer/TimerItem.h:3: \"ui/EventSlots.h\" runs from core to ui"},
        {"the renderer up to the scenes",
         {{"render/frame/Frame.cpp", "#include \"scene/Scene.h\"\n"}},
         "render/frame/Frame.cpp:1: \"scene/Scene.h\" runs from render/frame to scene"},
        {"the renderer's floors down: frame, passes, resources, device",
         {{"render/frame/Frame.cpp", "#include \"render/pass/queue/Queue.h\"\n#include \"render/device/Video.h\"\n"},
          {"render/pass/queue/Queue.cpp", "#include \"render/resource/texture/Texture.h\"\n"},
          {"render/resource/texture/Texture.cpp", "#include \"render/device/state/Cache.h\"\n"}},
         nullptr},
        {"the device floor up to the frame",
         {{"render/device/Video.cpp", "#include \"render/frame/RenderCore.h\"\n"}},
         "render/device/Video.cpp:1: \"render/frame/RenderCore.h\" runs from render/device to render/frame"},
        {"a resource up to a pass",
         {{"render/resource/material/Material.cpp", "#include \"render/pass/batch/Batch.h\"\n"}},
         "render/resource/material/Material.cpp:1: \"render/pass/batch/Batch.h\" runs from render/resource to "
         "render/pass"},
        {"a file of the renderer outside its floors",
         {{"render/Stray.cpp", "#include \"core/log/Logger.h\"\n"}},
         "render/Stray.cpp: lies in no layer"},
        {"across content subsystems",
         {{"story/Dialog.cpp", "#include \"sound/SoundCore.h\"\n"}},
         "story/Dialog.cpp:1: \"sound/SoundCore.h\" runs from story to sound"},
        {"a subsystem down to the application",
         {{"input/InputCore.cpp", "#include \"app/GameCore.h\"\n"}},
         "input/InputCore.cpp:1: \"app/GameCore.h\" runs from input to app"},
        {"a header of no layer",
         {{"core/Util.cpp", "#include \"third/Thing.h\"\n"}},
         "core/Util.cpp:1: \"third/Thing.h\" is not a header of any layer"},
        {"a folder of no layer",
         {{"physics/World.cpp", "#include \"core/log/Logger.h\"\n"}},
         "physics/World.cpp: lies in no layer"},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case keeps the files of one from adding complaints to the next.
        test::TempDir tree;
        for (const auto& [path, text] : c.files)
            tree.write(path, text);
        const CheckResult result = checkLayers(tree.path());
        if (!c.complaint) {
            // A tree that keeps to the layers must give status 0 and print nothing at all, so even
            // a harmless notice would fail the case.
            EXPECT_EQ(result.status, 0) << result.output;
            EXPECT_EQ(result.output, "");
            continue;
        }
        EXPECT_EQ(result.status, 1);
        // The script names files by full path, so the tree's folder is put in front of the
        // expected text. This is a search and not a comparison of the whole output: further lines
        // around the complaint would not fail the case.
        EXPECT_NE(result.output.find(tree.path() + "/" + c.complaint), std::string::npos) << result.output;
    }
}

} // namespace
} // namespace kv
