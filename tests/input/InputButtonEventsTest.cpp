// The virtual buttons' behaviour: timed key events and frames on the fake
// clock, read back as the texts they post, the scripts they run and the calls
// they make on the main controller and the pointer camera.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/StreamBytes.h"
#include "input/InputCameraControl.h"
#include "input/InputCore.h"
#include "input/InputSetup.h"
#include "input/InputVirtualButton.h"
#include "input/KeyCodeNames.h"
#include "platform/input/FakeInputSystem.h"
#include "RecordingInputHost.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Calls = std::vector<std::string>;

// A key event at a time, or a frame (code -1).
struct Step {
    // Seconds on the fake clock, turned into a CurrentTime by test::timeAt when the step runs.
    // Tests keep the times ascending, and equal times are allowed.
    double time;
    // Null marks a frame: run() tests this pointer, calls update() instead of keyEvent() and
    // ignores `down`.
    const char* key;
    bool down;
};

Step press(double time, const char* key) { return {time, key, true}; }
Step release(double time, const char* key) { return {time, key, false}; }
Step frame(double time) { return {time, nullptr, false}; }

// Declaration order matters here. `input` is built from `system` and holds a pointer to `host`, so
// both come before it and outlive it, and `buttons` refers into `input`, so it comes after.
struct Buttons : ::testing::Test {
    ScopedLogger log;
    platform::FakeInputSystem system;
    test::RecordingInputHost host;
    InputCore input{system.opener()};
    InputVirtualButton& buttons = input.virtualDevices().keys();

    Buttons()
    {
        input.setHost(&host);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(input.Initialize());
        InputVirtualButton::setDefaultMap(buttons.values);
        // Every text is its own name, so the posts read as names.
        for (int32_t text = 0; text < INPUT_BUTTON_TEXT_COUNT; ++text)
            buttons.setText(text, InputVirtualButton::textName(text));
        buttons.setOnCatch("onCatch");
        host.scene = true;
        host.hasController = true;
        // With this route the moves show up as calls on the main controller; the pointer camera
        // test switches to 2.
        host.route = 4;
    }
    // Plays the steps in order and returns what they caused. Only the recordings are cleared on
    // entry, not the buttons, so a key pressed in one run() is still down in the next, and tests
    // that split a press and its release over two calls rely on that.
    Calls run(int32_t mode, const std::vector<Step>& steps)
    {
        host.mode = mode;
        host.calls.clear();
        host.controller.calls.clear();
        for (const Step& step : steps) {
            const CurrentTime time = test::timeAt(step.time);
            if (step.key)
                buttons.keyEvent(time, keyCodeFromName(step.key), step.down);
            else
                buttons.update(time);
        }
        // Host calls come first and controller calls after them, whatever order they were made in.
        // An expected list therefore fixes the order within each group but says nothing about how
        // the two interleave.
        Calls all;
        // Other calls recorded by the host are dropped, so they never have to appear in an
        // expected list.
        for (const std::string& call : host.calls)
            if (call.starts_with("post ") || call.starts_with("run "))
                all.push_back(call);
        for (const std::string& call : host.controller.calls)
            all.push_back(call);
        return all;
    }
};

TEST_F(Buttons, TimedPressesBecomeTheirButtonsEventsAndReactions)
{
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<Step> steps;
        Calls expected;
        // The left mouse button stays physically down meanwhile.
        bool leftHeld = false;
    };
    // Times are chosen on both sides of the limits. The left button released after 0.2 s is a
    // click, while held it has not become a click by 1.4 and walks by the frame at 1.6. PGUP posts
    // on its press at 1.0, then at 1.51 and 2.02; the frames at 1.4 and 1.52 come too soon after
    // the last post, and the release adds nothing.
    const Case cases[] = {
        {"a short click of the left button", 0, {press(1.0, "MBTN0"), release(1.2, "MBTN0")},
         {"post onAction"}},
        {"a hold of it walks in Game", 1, {press(1.0, "MBTN0"), frame(1.4), frame(1.6), release(2.0, "MBTN0")},
         {"post onBtnFwDown", "post onBtnFwUp", "toggleAutoMove true", "setMoveForward true", "setRun false",
          "setMoveForward false"},
         true},
        {"a double press runs forward until the release", 1,
         {press(1.0, "MBTN0"), release(1.1, "MBTN0"), press(1.3, "MBTN0"), frame(1.35), release(1.5, "MBTN0")},
         {"post onAction", "post onBtnFwUp", "post onSetMoveModeDown", "post onBtnFwDown", "post onBtnFwDown",
          "post onBtnFwUp", "setMoveForward false", "setRun false", "toggleAutoMove true", "setRun true",
          "toggleAutoMove true", "setMoveForward true", "toggleAutoMove true", "setMoveForward true", "setRun false",
          "setMoveForward false"},
         true},
        {"Alt+F4 on press and release", 0,
         {press(1.0, "LALT"), press(1.1, "F4"), release(1.2, "F4"), release(1.3, "LALT")},
         {"run system_event_exit_alt_f4", "run system_event_exit_alt_f4"}},
        {"Alt+Shift+F4 is F4", 0, {press(1.0, "LALT"), press(1.0, "LSHIFT"), press(1.1, "F4"), release(1.2, "F4")},
         {"post onSetMoveModeDown", "post onF4"}},
        {"JOY1 opens the game menu on press and release", 0, {press(1.0, "JOY1"), release(1.1, "JOY1")},
         {"post onOpenGameMenu", "post onOpenGameMenu"}},
        {"a repeating button repeats once a frame every period", 0,
         {press(1.0, "PGUP"), frame(1.4), frame(1.51), frame(1.52), frame(2.02), release(2.1, "PGUP")},
         {"post onScrollUp", "post onScrollUp", "post onScrollUp"}},
        {"walking presses do nothing in Dialog, their releases post", 2, {press(1.0, "KEY_W"), release(1.1, "KEY_W")},
         {"post onBtnFwUp", "setMoveForward false"}},
        {"walking presses pass in Editor", 7, {press(1.0, "KEY_W")}, {"post onBtnFwDown", "setMoveForward true"}},
        {"jump is gated in the still frames", 6, {press(1.0, "SPACE")}, {"post onBtnHint"}},
    };
    for (const Case& c : cases) {
        // Some cases end with keys still down, such as LALT and LSHIFT after Alt+Shift+F4, and
        // would leak into the next one. The map and the texts survive the reset.
        buttons.reset();
        system.buttonsDown.clear();
        // run() hands events straight to the buttons and never touches the fake devices, so a
        // button that is physically held has to be entered here as well.
        if (c.leftHeld)
            system.buttonsDown.insert(0);
        EXPECT_EQ(run(c.mode, c.steps), c.expected) << c.what;
    }
}

TEST_F(Buttons, TheWheelScrollsANotchAtATime)
{
    struct Case {
        float value;
        int ups;
        int downs;
        double left;
    };
    // 120 units make one notch, and an event scrolls at most once, taking a whole notch off the
    // sum even when less has been gathered. So 60 adds 0.5, scrolls up and leaves -0.5; -240 adds
    // -2, scrolls down once and leaves -1; -30 adds -0.25 and leaves 0.75.
    const Case cases[] = {{120, 1, 0, 0.0}, {60, 1, 0, -0.5}, {-240, 0, 1, -1.0}, {-30, 0, 1, 0.75}};
    for (const Case& c : cases) {
        buttons.reset();
        host.calls.clear();
        buttons.wheelEvent(c.value);
        EXPECT_EQ(host.count("post onScrollUp"), c.ups) << c.value;
        EXPECT_EQ(host.count("post onScrollDown"), c.downs) << c.value;
        EXPECT_NEAR(buttons.wheelAccumulator, c.left, 1e-5) << c.value;
    }
}

TEST_F(Buttons, ATakenKeyClearsOnlyTheLowestButtonBoundToIt)
{
    buttons.keyEvent(test::timeAt(1.0), keyCodeFromName("JOY1"), true);
    ASSERT_TRUE(buttons.values[1].down);
    // Set by hand, so that clearing one button can be told from clearing several.
    buttons.values[32].down = true;
    // From here the host takes the key: the release still clears button 1 but posts no text.
    host.takeKeys = true;
    host.calls.clear();
    buttons.keyEvent(test::timeAt(1.1), keyCodeFromName("JOY1"), false);
    EXPECT_FALSE(buttons.values[1].down);
    EXPECT_TRUE(buttons.values[32].down);
    EXPECT_EQ(host.count("post onOpenGameMenu"), 0);
}

TEST_F(Buttons, CatchModeCapturesTheNextPressEvenOfAModifier)
{
    buttons.catchMode = true;
    // The release of W does not end the catch; the press of LSHIFT does. That press is swallowed,
    // so no onSetMoveModeDown is posted and moveModeHeld stays false, yet its release acts as
    // usual.
    EXPECT_EQ(run(1, {release(1.0, "KEY_W"), press(1.1, "LSHIFT"), release(1.2, "LSHIFT")}),
              (Calls{"post onBtnFwUp", "post onCatch", "post onSetMoveModeUp", "setMoveForward false", "setRun false"}));
    EXPECT_EQ(buttons.catchedButton, keyCodeFromName("LSHIFT"));
    EXPECT_FALSE(buttons.catchMode);
    EXPECT_FALSE(buttons.moveModeHeld);
}

TEST_F(Buttons, OnThePointerCameraTheDirectionsAndTheRunKeyMoveIt)
{
    host.route = 2;
    InputCameraControl& control = input.cameraControl();
    run(0, {press(1.0, "KEY_W"), press(1.0, "KEY_A"), press(1.0, "LSHIFT")});
    EXPECT_EQ(control.flags() & 0xF10u, InputCameraControl::MOVE_FORWARD | InputCameraControl::MOVE_LEFT |
                                            InputCameraControl::FAST);
    // The scan codes of W and A. Without them the frame's stuck-key check would let both
    // directions go, and the releases below would prove nothing.
    system.keysDown = {0x11, 0x1E};
    run(0, {frame(1.1), release(1.2, "KEY_W"), release(1.2, "LSHIFT")});
    EXPECT_EQ(control.flags() & 0xF10u, InputCameraControl::MOVE_LEFT);
}

// The stuck-key check asks the devices for the physical keys behind a
// direction's bindings: one bound only to a mouse key lets go in the frame.
TEST_F(Buttons, ADirectionWhoseKeysAreUpIsReleasedAtTheEndOfTheFrame)
{
    system.keysDown = {0x11};
    EXPECT_EQ(run(1, {press(1.0, "KEY_W"), frame(1.1)}), (Calls{"post onBtnFwDown", "setMoveForward true"}));
    system.keysDown.clear();
    EXPECT_EQ(run(1, {frame(1.2)}), (Calls{"post onBtnFwUp", "setMoveForward false"}));
    buttons.values[BUTTON_BACK].action0 = keyCodeFromName("MBTN2");
    // The second binding goes too, leaving a mouse key as the only one. Its press and the frame
    // share the time 2.0, so the direction is let go at once.
    buttons.values[BUTTON_BACK].action1 = INPUT_ACTION_NONE;
    EXPECT_EQ(run(1, {press(2.0, "MBTN2"), frame(2.0)}),
              (Calls{"post onBtnBkDown", "post onBtnBkUp", "setMoveBack true", "setMoveBack false"}));
    EXPECT_EQ(buttons.keyCodeToDik(keyCodeFromName("Gray5")), 0x4C);
    // A mouse key has no keyboard scan code and gives 0.
    EXPECT_EQ(buttons.keyCodeToDik(keyCodeFromName("MBTN0")), 0);
}

TEST_F(Buttons, TheRecordCarriesTheCatchStateAndTextsExactly)
{
    MemoryStream empty;
    InputSetup setup;
    InputVirtualButton fresh(setup);
    // The size with no text set; the texts given by the fixture make the record below longer.
    EXPECT_EQ(fresh.write(empty), 267);

    buttons.catchMode = true;
    buttons.catchedButton = 79;
    buttons.moveModeHeld = true;
    MemoryStream stream;
    const int32_t written = buttons.write(stream);
    ASSERT_GT(written, 267);
    stream.setPosition(0);
    InputVirtualButton back(setup);
    EXPECT_EQ(back.read(stream), written);
    EXPECT_TRUE(back.catchMode);
    EXPECT_EQ(back.catchedButton, 79);
    EXPECT_FALSE(back.moveModeHeld) << "the reset clears it";
    for (int32_t text = 0; text < INPUT_BUTTON_TEXT_COUNT; ++text)
        EXPECT_EQ(back.text(text), buttons.text(text));
    EXPECT_EQ(back.onCatch(), "onCatch");
}

TEST_F(Buttons, ARecordWithATooLongTextOrCutShortIsRefused)
{
    InputSetup setup;
    MemoryStream stream;
    // The record's start by hand: three single bytes, the caught key in four, then the first text
    // as a four-byte length and its characters.
    const uint8_t head[3] = {0, 1, 0};
    const int32_t caught = 5;
    const uint32_t count = 3000;
    ASSERT_EQ(stream.write(head, 3), 3);
    ASSERT_EQ(stream.write(&caught, 4), 4);
    ASSERT_EQ(stream.write(&count, 4), 4);
    ASSERT_EQ(stream.write(std::string(3000, 'x').data(), 3000), 3000);
    stream.setPosition(0);
    InputVirtualButton back(setup);
    // A value to lose: the refused read must leave it as it was.
    back.setOnCatch("kept");
    EXPECT_LT(back.read(stream), 0);
    EXPECT_EQ(back.onCatch(), "kept");

    MemoryStream whole;
    ASSERT_GT(buttons.write(whole), 0);
    // Cuts inside the three leading bytes, right after the caught key (3 + 4 = 7), one byte past
    // the first text's length (7 + 4 = 11), and further into the texts.
    for (const int32_t cut : {2, 7, 12, 100}) {
        MemoryStream part;
        ASSERT_EQ(part.write(test::contentsOf(whole).data(), cut), cut);
        part.setPosition(0);
        InputVirtualButton partial(setup);
        EXPECT_LT(partial.read(part), 0) << cut;
    }
}

} // namespace
} // namespace kv
