// The sample game run in this process as the title screen test runs it
// (SDL's offscreen driver, Mesa's software rasterizer, a game clock the
// test moves). The player clicks the title screen's "save name" button,
// types a name through SDL's text events and presses RETURN: the field
// shows the typed text's ink, and the script's finishing handler logs the
// name. Every wait is on the game's own state, counted in frames.
#include "app/SampleWindowFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

namespace kv::sample_save_name {
namespace {

// The button and the field of samples/demo/scripts/savename.lua, on the
// 1024 x 768 virtual screen that is the frame's pixels.
constexpr int32_t BUTTON_X = 40;
constexpr int32_t BUTTON_Y = 240;
constexpr int32_t BUTTON_WIDTH = 160;
constexpr int32_t BUTTON_HEIGHT = 40;
constexpr int32_t FIELD_X = 48;
constexpr int32_t FIELD_Y = 296;
constexpr int32_t FIELD_WIDTH = 304;
constexpr int32_t FIELD_HEIGHT = 24;

using test::channel;

// The field's text is inked magenta by the test, over its dark strip.
bool magenta(uint32_t colour)
{
    return channel(colour, 16) > channel(colour, 8) + 80 && channel(colour, 0) > channel(colour, 8) + 80;
}

class SampleSaveName : public test::SampleWindowFixture {};

TEST_F(SampleSaveName, ClickingTheButtonTypingAndReturnShowTheNameAndLogItFromOnFinish)
{
    // The pointer is the test's: the demo moves it nowhere.
    ASSERT_EQ(run("demo_pointer_by_player = true"), "");
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: saved with the cube's shadow") > 0; }, 1.0 / 20.0))
        << lastLines();
    ASSERT_EQ(countLogged("demo: the save name button waits for a click"), 1);
    ASSERT_EQ(run("local f = stillframe:get('save_name_field'); local c = f.color; c.r, c.g, c.b, c.a = 1, 0, 1, 1; "
                  "f.color = c"),
        "");
    // The ink's left and right edges in the field; false for none.
    const auto inkOf = [&](int32_t& left, int32_t& right) {
        frame();
        frame();
        const Picture shown = picture();
        bool found = false;
        for (int32_t py = FIELD_Y - 2; py < FIELD_Y + FIELD_HEIGHT + 2; ++py)
            for (int32_t px = FIELD_X - 2; px < FIELD_X + FIELD_WIDTH + 2; ++px) {
                if (!magenta(shown.at(px, py)))
                    continue;
                left = found ? std::min(left, px) : px;
                right = found ? std::max(right, px) : px;
                found = true;
            }
        return found;
    };
    int32_t left = 0;
    int32_t right = 0;
    EXPECT_FALSE(inkOf(left, right)) << "the field is empty before the click";

    const int32_t centreX = BUTTON_X + BUTTON_WIDTH / 2;
    const int32_t centreY = BUTTON_Y + BUTTON_HEIGHT / 2;
    ASSERT_TRUE(pointerTo(centreX, centreY)) << evaluate("input.cursor.x .. ',' .. input.cursor.y") << "\n"
                                             << lastLines();
    pushButton(SDL_MOUSEBUTTONDOWN, centreX, centreY);
    frame();
    pushButton(SDL_MOUSEBUTTONUP, centreX, centreY);
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: typing the save name") > 0; })) << lastLines();
    EXPECT_EQ(countLogged("demo: typing the save name true, editing true"), 1);
    // The caret alone.
    ASSERT_TRUE(inkOf(left, right)) << "no caret in the field";
    const int32_t caretWidth = right - left;

    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId();
    std::strcpy(text.text.text, "Mira/");
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    ASSERT_TRUE(framesUntil([&] { return evaluate("globals:get('demo.save_name').value") == "Mira|"; }))
        << evaluate("globals:get('demo.save_name').value");
    ASSERT_TRUE(inkOf(left, right)) << "no ink of the typed name";
    EXPECT_GE(left, FIELD_X - 1);
    EXPECT_GT(right - left, caretWidth + 20) << "the name's ink spans " << left << " to " << right;
    EXPECT_LT(right, FIELD_X + FIELD_WIDTH);

    ASSERT_NO_FATAL_FAILURE(pressKey(SDL_SCANCODE_RETURN));
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: the save name is") > 0; })) << lastLines();
    EXPECT_EQ(countLogged("demo: the save name is [Mira]"), 1) << lastLines();
    EXPECT_EQ(countLogged("UnicodeInputBox: Add script event savename_finished"), 1);
    EXPECT_EQ(evaluate("unicode_edit.enabled"), "false");
    // The caret is gone; the name stays.
    EXPECT_EQ(evaluate("globals:get('demo.save_name').value"), "Mira");
}

} // namespace
} // namespace kv::sample_save_name
