// An input host for tests: a camera mode, a scene with or without a camera
// and main character, a recording main controller, the fake window system's
// window, a display mode, and every cursor, key, script and posted text
// recorded.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"
#include "input/InputHost.h"
#include "input/InputModelController.h"
#include "platform/window/FakeWindowSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// Two fakes stand in for the game around the input code and turn what it asks into strings that a
// test compares in call order. The host hands out its controller only while both `scene` and
// `hasController` are set. The controller keeps its button calls and pointer moves in lists of its
// own, apart from the host's calls. Scene, camera and character start absent, so a test switches
// on just what it needs.
struct RecordingController final : InputModelController {
    int32_t type = 0;
    float eye = 1.6f;
    int32_t resets = 0;
    std::vector<std::array<float, 3>> moves;
    // The buttons' calls: "setMoveForward true", "jump", ...
    std::vector<std::string> calls;

    int32_t getType() const override { return type; }
    void reset() override { ++resets; }
    float eyeHeight(bool) const override { return eye; }
    // The character stands at the origin: the eye pose is its own.
    void cameraPose(PoseMatrix&) const override {}
    // The time is dropped; a test sees the two offsets and the wheel, in that order.
    void pointerMove(float dx, float dy, float wheel, const CurrentTime&) override { moves.push_back({dx, dy, wheel}); }
    void setMoveForward(bool on) override { record("setMoveForward", on); }
    void setMoveBack(bool on) override { record("setMoveBack", on); }
    void setMoveLeft(bool on) override { record("setMoveLeft", on); }
    void setMoveRight(bool on) override { record("setMoveRight", on); }
    void jump() override { calls.push_back("jump"); }
    void setRun(bool on) override { record("setRun", on); }
    void flipRun() override { calls.push_back("flipRun"); }
    void toggleAutoMove(bool stop) override { record("toggleAutoMove", stop); }
    void flipCrouch() override { calls.push_back("flipCrouch"); }
    void setCrouch(bool on) override { record("setCrouch", on); }
    void flipItem() override { calls.push_back("flipItem"); }
    void setItem(bool on) override { record("setItem", on); }

    // The flag becomes part of the text, so setRun(false) is recorded as "setRun false" and one
    // comparison checks both call and argument.
    void record(const char* call, bool on) { calls.push_back(std::string(call) + (on ? " true" : " false")); }
};

struct RecordingInputHost final : InputHost {
    int32_t mode = 0;
    bool scene = false;
    bool loadingGame = false;
    bool camera = false;
    PoseMatrix cameraPoseValue = PoseMatrix::translation({0.0f, 0.0f, -3.0f});
    RecordingController controller;
    bool hasController = false;
    MainCharacterLink character = MainCharacterLink::NONE;
    // Handed out through the `origin` argument of mainCharacter.
    Vector3 facing;
    bool full = false;
    // The key routing takes every key.
    bool takeKeys = false;
    // What the scene's camera drives; -1 for no camera.
    int32_t route = -1;
    // The display's size, not to be confused with `mode`, the camera mode. It matches the size of
    // the window made in the constructor.
    platform::ScreenSize mode_{1024, 768};
    // Declared before the window it makes: members go in reverse order, so the window is destroyed
    // while its system still exists.
    platform::FakeWindowSystem windows;
    std::unique_ptr<platform::Window> mainWindow;
    std::vector<std::string> calls;
    CurrentTime clock;

    RecordingInputHost() { mainWindow = windows.createWindow({"Game", {0, 0, 1024, 768}, false, false}); }

    int32_t effectiveCameraMode() const override { return mode; }
    bool hasScene() const override { return scene; }
    bool loading() const override { return loadingGame; }
    // Without a camera the caller's pose is left as it was, and only the result tells.
    bool currentCameraPose(PoseMatrix& pose) override
    {
        if (!camera)
            return false;
        pose = cameraPoseValue;
        return true;
    }
    InputModelController* mainController() override
    {
        // Asking without a scene leaves a trace, so a test can tell whether the input code looked
        // for a controller too early.
        if (!scene)
            calls.push_back("no scene");
        return scene && hasController ? &controller : nullptr;
    }
    MainCharacterLink mainCharacter(Vector3& origin) override
    {
        // Written even when the link is NONE, so the result has to be checked before the vector is
        // used.
        origin = facing;
        return character;
    }
    bool dispatchKey(int32_t code, bool down) override
    {
        // Recorded before the answer, so a key that is not taken shows up too: code 79 pressed
        // gives "key 79 down".
        calls.push_back("key " + std::to_string(code) + (down ? " down" : " up"));
        return takeKeys;
    }
    void postEventText(const std::string& text) override
    {
        if (!text.empty())
            calls.push_back("post " + text);
    }
    void runScript(const char* function) override { calls.push_back(std::string("run ") + function); }
    int32_t cameraRoute() override { return route; }
    platform::Window* window() override { return mainWindow.get(); }
    bool fullScreen() const override { return full; }
    platform::ScreenSize displayMode() const override { return mode_; }
    void createCursor(const std::string& name) override { calls.push_back("cursor " + name); }
    void updateCursor() override { calls.push_back("update cursor"); }
    void showCursor(bool show) override { calls.push_back(show ? "show cursor" : "hide cursor"); }
    // The clock stands still until a test assigns it; sleepMilliseconds only records its argument
    // and does not advance it.
    CurrentTime now() const override { return clock; }
    void sleepMilliseconds(int32_t milliseconds) override { calls.push_back("sleep " + std::to_string(milliseconds)); }
    bool resourceLog() const override { return true; }

    int count(const std::string& call) const
    {
        // Counts whole strings, not prefixes: "key 7 down" does not count "key 79 down".
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

inline CurrentTime timeAt(double seconds)
{
    // The three clocks get the same reading, so a test using this cannot tell which of them the
    // code read.
    CurrentTime time;
    time.game.time = time.world.time = time.real.time = seconds;
    return time;
}

} // namespace kv::test
