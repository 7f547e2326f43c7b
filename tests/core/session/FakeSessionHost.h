// A session host for tests: scenes as named entries with switches that make
// their steps fail, a path table over a temporary user folder, real clocks on
// a fake clock, and a whole-game record that holds the session record alone.
#pragma once

#include "core/path/PathTable.h"
#include "core/session/SaveGame.h"
#include "core/session/SessionHost.h"
#include "core/image/ImageBuffer.h"
#include "core/script/ScriptContext.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/variables/VariablesCore.h"
#include "platform/time/Clock.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv::test {

// Plays the game's side of SessionHost with plain data, so a test can set switches, drive a
// session and then read what was asked of the host. Scenes live in a map under their link numbers,
// and pushing or popping only changes a flag and adds to the call list. saveAll and loadAll share
// one layout: the session record, a scene count, then link, name length and name for each scene.
// Many other steps do nothing or simply report success.
class FakeSessionHost final : public SessionHost {
public:
    struct FakeScene {
        std::string name;
        bool pushed = false;
    };

    // The context and the session are only referred to and must outlive the host. clocks_ is built
    // on the member clock, which works because clock is declared earlier and members are
    // initialised in order of declaration.
    FakeSessionHost(ScriptContext& context, SaveGame& session) : context_(context), session_(session), clocks_(clock)
    {
    }

    // Switches.
    bool failCreate = false;
    bool failInitialize = false;
    bool failPush = false;
    bool failPop = false;
    bool failScreenshot = false;
    bool failLoadAll = false;
    // The height follows as three quarters of this, so 32 gives an image of 32 by 24.
    int32_t screenshotWidth = 32;
    bool fullScreen = false;
    bool locked = false;
    std::vector<std::string> webAddresses;
    // Pushes, pops and window yields in the order they were requested, including pushes and pops
    // that were then refused.
    std::vector<std::string> calls;

    platform::FakeClock clock;
    PathTable paths;
    VariablesCore variables;
    std::map<int32_t, FakeScene> scenes;
    // Starts at 1 because createScene answers 0 for failure and loadAll reads 0 as no current
    // scene.
    int32_t nextLink = 1;
    bool paused = false;

    ScriptContext& sessionScripts() override { return context_; }
    TimeCore& sessionClocks() override { return clocks_; }
    PathTable& sessionPaths() override { return paths; }
    VariablesCore& sessionVariables() override { return variables; }

    int32_t createScene(const std::string& name) override
    {
        if (failCreate)
            return 0;
        scenes[nextLink] = {name, false};
        return nextLink++;
    }
    bool sceneExists(int32_t link) override { return scenes.count(link) != 0; }
    // The check comes first because indexing the map with an unknown link would add an empty
    // scene.
    std::string sceneName(int32_t link) override { return sceneExists(link) ? scenes[link].name : ""; }
    bool initializeScene(int32_t) override { return !failInitialize; }
    bool pushScene(int32_t link) override
    {
        // Noted before the checks, so a refused push is listed too; an unknown link leaves just
        // "push " with no name.
        calls.push_back("push " + sceneName(link));
        // A scene that is already pushed is refused. The existence test must stay ahead of the
        // lookup, which would otherwise insert the link.
        if (failPush || !sceneExists(link) || scenes[link].pushed)
            return false;
        scenes[link].pushed = true;
        return true;
    }
    bool popScene(int32_t link) override
    {
        calls.push_back("pop " + sceneName(link));
        // Unlike a push, this does not look at the pushed flag, so popping an existing scene that
        // was never pushed succeeds.
        if (failPop || !sceneExists(link))
            return false;
        scenes[link].pushed = false;
        return true;
    }
    void deleteScene(int32_t link) override { scenes.erase(link); }
    bool restoreSceneSounds(int32_t, const CurrentTime&) override { return true; }
    void settleScene(int32_t, const CurrentTime&) override {}
    // nextLink is left alone, so createScene goes on counting and does not start again at 1.
    void releaseAllObjects() override { scenes.clear(); }
    void releaseTimersAndPhysics() override {}
    bool resetGlobals() override { return true; }
    void setActiveSoundScene(int32_t link) override { activeSoundScene = link; }
    void clearMainControllerInput(int32_t link) override { controllerInputCleared.push_back(link); }
    void finalizeSceneResources() override {}
    bool restoreSceneDeviceData() override { return true; }
    void releaseUnreferencedResources() override {}
    bool allocateRenderData() override { return true; }
    void allocateTexturesAndMovies() override {}
    bool allocateAnimations() override { return true; }
    bool allocateSounds() override { return true; }
    void drawProgressFrame(const CurrentTime&) override { ++progressFrames; }
    float progressMaxFps() const override { return maxProgressFps; }
    void resetQuests() override {}
    void flushInput() override {}
    void resetInputCameras(const CurrentTime&) override {}
    void clearInputState() override {}
    void resetInput(const CurrentTime&) override {}
    bool inputLocked() override { return locked; }
    bool windowFullScreen() override { return fullScreen; }
    void setGamePaused(bool on) override { paused = on; }
    bool shuttingDown() override { return false; }
    void yieldWindow() override { calls.push_back("yield window"); }
    void recreateWindow() override {}
    bool openWebAddress(const std::string& address) override
    {
        // Only remembered for the test to read; no browser is opened.
        webAddresses.push_back(address);
        return true;
    }
    bool takeScreenshot(ImageBuffer& out, bool) override
    {
        if (failScreenshot)
            return false;
        if (!out.allocate(screenshotWidth, screenshotWidth * 3 / 4, false))
            return false;
        // Fills three bytes a pixel with a repeatable pattern, of which the cast keeps the low
        // eight bits. At x 95, y 23 the sum is 665 + 69 = 734, stored as 222.
        for (int32_t y = 0; y < out.height(); ++y)
            for (int32_t x = 0; x < out.width() * 3; ++x)
                out.row(y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
        return true;
    }
    bool showSaveImage(int32_t slot, const ImageBuffer& image) override
    {
        // The slot is noted even when the answer is false, which happens for an empty image or
        // with refuseSaveImage set.
        shownSlots.push_back(slot);
        return !refuseSaveImage && !image.empty();
    }
    // The session record and the scenes by name, so a load rebuilds them.
    int32_t saveAll(DataStream& out) override
    {
        // The session record goes first because loadAll reads it first; its negative result is
        // passed on unchanged.
        const int32_t session = session_.write(out);
        if (session < 0)
            return session;
        int32_t count = static_cast<int32_t>(scenes.size());
        if (out.write(&count, 4) != 4)
            return -1;
        // The map yields the links in ascending order, so equal scenes give equal bytes. A scene
        // named "Hall" takes 4 + 4 + 4 = 12 bytes. The pushed flag is not stored.
        for (const auto& [link, scene] : scenes) {
            int32_t length = static_cast<int32_t>(scene.name.size());
            if (out.write(&link, 4) != 4 || out.write(&length, 4) != 4)
                return -1;
            if (out.write(scene.name.data(), length) != length)
                return -1;
        }
        return out.size();
    }
    int32_t loadAll(DataStream& in) override
    {
        // Fails before newGame is called, so this switch leaves the session and the scenes as they
        // were.
        if (failLoadAll)
            return -1;
        EXPECT_TRUE(session_.newGame());
        const int32_t session = session_.read(in);
        if (session < 0)
            return session;
        int32_t count = 0;
        if (in.read(&count, 4) != 4)
            return -1;
        for (int32_t i = 0; i < count; ++i) {
            int32_t link = 0;
            int32_t length = 0;
            // The length is checked before it sizes the string, since a negative one would turn
            // into a huge size_t. Names of up to 256 bytes are accepted.
            if (in.read(&link, 4) != 4 || in.read(&length, 4) != 4 || length < 0 || length > 256)
                return -1;
            std::string name(static_cast<size_t>(length), '\0');
            if (in.read(name.data(), length) != length)
                return -1;
            // Entered as not pushed, even over a scene that was, because pushScene below refuses
            // one that is already pushed.
            scenes[link] = {name, false};
        }
        // The link comes from the session record read above, and its scene must be among those
        // just rebuilt; link 0 or an unknown link fails the load.
        const int32_t current = session_.currentSceneLink();
        if (!current || !pushScene(current))
            return -1;
        // Comes last, when the scenes exist and the current one is pushed. Its failure makes the
        // whole load fail.
        return session_.afterLoad(CurrentTime(clocks_, -1.0)) ? in.size() : -1;
    }

    int32_t activeSoundScene = 0;
    std::vector<int32_t> controllerInputCleared;
    int32_t progressFrames = 0;
    float maxProgressFps = 12.0f;
    std::vector<int32_t> shownSlots;
    // Makes showSaveImage answer false while shownSlots still records the request.
    bool refuseSaveImage = false;

private:
    ScriptContext& context_;
    SaveGame& session_;
    TimeCore clocks_;
};

} // namespace kv::test
