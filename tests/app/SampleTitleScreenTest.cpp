// The sample game, built by the project's own script, run in this process on
// SDL's offscreen driver with OpenGL on Mesa's software rasterizer and a
// game clock the test moves. Once the sample shows its still frames (the
// camera mode where the cursor follows the mouse), the pointer is moved over
// a title button and clicked through SDL: the button lights up under it, the
// click reaches the script's log, and the frame shows the button's drop
// shadow right of and below it and the masked picture cut away where its
// mask is clear. Every wait is on the game's own state, counted in frames.
#include "app/SampleWindowFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

namespace kv {
namespace {

// The sample's window and its 2D layer's virtual screen are both 1024 x 768,
// so a point of the layer is a pixel of the frame.
constexpr int32_t BUTTON_X = 432;
constexpr int32_t BUTTON_Y = 272;
constexpr int32_t BUTTON_WIDTH = 160;
constexpr int32_t BUTTON_HEIGHT = 48;
constexpr int32_t SHADOW_OFFSET = 4;
// The masked picture: its left edge keeps the photo, its right edge is cut.
constexpr int32_t MASKED_X = 192;
constexpr int32_t MASKED_Y = 16;
constexpr int32_t MASKED_WIDTH = 160;
// The scrolled list: its viewport, the knob beside it, the entries' pitch.
constexpr int32_t LIST_X = 760;
constexpr int32_t LIST_Y = 310;
constexpr int32_t LIST_HEIGHT = 240;
constexpr int32_t KNOB_X = 964;
constexpr int32_t KNOB_WIDTH = 16;
constexpr int32_t KNOB_HEIGHT = 48;
constexpr int32_t ENTRY_X = 768;
constexpr int32_t ENTRY_WIDTH = 184;
constexpr int32_t ENTRY_HEIGHT = 24;
constexpr int32_t ENTRY_PITCH = 30;
constexpr int32_t ENTRIES = 20;

using test::channel;

int32_t brightness(uint32_t colour)
{
    return channel(colour, 16) + channel(colour, 8) + channel(colour, 0);
}

class SampleTitleScreen : public test::SampleWindowFixture {};

TEST_F(SampleTitleScreen, AButtonLightsUnderThePointerAndLogsItsClickOverItsShadowAndTheMaskedPicture)
{
    // The pointer is the test's: the demo moves it nowhere.
    ASSERT_EQ(run("demo_pointer_by_player = true"), "");
    // The still frames follow the save with the cube's shadow; the 2D view
    // after them keeps the cursor following the mouse too.
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: saved with the cube's shadow") > 0; }, 1.0 / 20.0))
        << lastLines();
    const int32_t centreX = BUTTON_X + BUTTON_WIDTH / 2;
    const int32_t centreY = BUTTON_Y + BUTTON_HEIGHT / 2;
    frame();
    const uint32_t away = pixel(centreX, centreY);

    // The cursor follows the mouse from the frame the still frames' camera
    // mode takes over: the pointer moves a step each frame until it does.
    int32_t step = 0;
    ASSERT_TRUE(framesUntil([&] {
        const uint32_t now = pixel(centreX, centreY);
        if (channel(now, 0) < channel(now, 16) - 60)
            return true;
        movePointer(centreX + (step % 2), centreY, step % 2 == 0 ? -1 : 1);
        ++step;
        return false;
    })) << std::hex << "the button stayed " << pixel(centreX, centreY) << " under the pointer; "
        << evaluate("input.cursor.x .. ',' .. input.cursor.y .. ' in mode ' .. world.camera") << "\n"
        << lastLines();
    const uint32_t over = pixel(centreX, centreY);
    EXPECT_GT(channel(over, 16), channel(away, 16) + 60) << std::hex << over << " against " << away;
    EXPECT_LT(channel(over, 0), channel(away, 0)) << std::hex << over << " against " << away;

    pushButton(SDL_MOUSEBUTTONDOWN, centreX, centreY);
    frame();
    pushButton(SDL_MOUSEBUTTONUP, centreX, centreY);
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: clicked title_start") > 0; })) << lastLines();
    EXPECT_EQ(countLogged("demo: clicked title_start"), 1);
    EXPECT_EQ(countLogged("demo: clicked title_load"), 0);

    // The desktop swaps the buttons now: the layer asks at every button, so
    // the left button is the secondary one (the title buttons take none) and
    // the right one clicks.
    buttons.answer = true;
    const int32_t asked = buttons.asked;
    pushButton(SDL_MOUSEBUTTONDOWN, centreX, centreY);
    frame();
    pushButton(SDL_MOUSEBUTTONUP, centreX, centreY);
    frame();
    frame();
    EXPECT_GE(buttons.asked, asked + 2);
    EXPECT_EQ(countLogged("demo: clicked title_start"), 1);
    pushButton(SDL_MOUSEBUTTONDOWN, centreX, centreY, SDL_BUTTON_RIGHT);
    frame();
    pushButton(SDL_MOUSEBUTTONUP, centreX, centreY, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: clicked title_start") > 1; })) << lastLines();
    EXPECT_EQ(countLogged("demo: clicked title_start"), 2);
    buttons.answer = false;

    // The panel behind the buttons fades in and out: the shadow is read over
    // it once it is whole.
    ASSERT_TRUE(framesUntil([&] { return evaluate("stillframe:get('title_panel').color.a >= 0.99") == "true"; }))
        << evaluate("stillframe:get('title_panel').color.a");
    // The shadow: right of the button's right edge a band of its offset is
    // darker than the panel beyond it, below the shadow's top and not above.
    const int32_t inShadowX = BUTTON_X + BUTTON_WIDTH + SHADOW_OFFSET / 2;
    const int32_t beyondX = BUTTON_X + BUTTON_WIDTH + 3 * SHADOW_OFFSET;
    const int32_t shadowedY = centreY;
    const int32_t aboveShadowY = BUTTON_Y + SHADOW_OFFSET / 2;
    EXPECT_LT(brightness(pixel(inShadowX, shadowedY)), brightness(pixel(beyondX, shadowedY)) - 12)
        << std::hex << pixel(inShadowX, shadowedY) << " against " << pixel(beyondX, shadowedY);
    EXPECT_NEAR(brightness(pixel(inShadowX, aboveShadowY)), brightness(pixel(beyondX, aboveShadowY)), 12)
        << std::hex << pixel(inShadowX, aboveShadowY) << " against " << pixel(beyondX, aboveShadowY);
    // And under the bottom edge, shifted right by the same offset.
    const int32_t belowY = BUTTON_Y + BUTTON_HEIGHT + SHADOW_OFFSET / 2;
    const int32_t beyondY = BUTTON_Y + BUTTON_HEIGHT + 3 * SHADOW_OFFSET;
    EXPECT_LT(brightness(pixel(centreX, belowY)), brightness(pixel(centreX, beyondY)) - 12)
        << std::hex << pixel(centreX, belowY) << " against " << pixel(centreX, beyondY);
    EXPECT_NEAR(brightness(pixel(BUTTON_X + SHADOW_OFFSET / 2, belowY)),
        brightness(pixel(BUTTON_X + SHADOW_OFFSET / 2, beyondY)), 12);

    // The masked photo: its top-left quadrant is red where the mask is
    // opaque; at the top-right the mask is clear, and the photo's green
    // quadrant does not show.
    const uint32_t kept = pixel(MASKED_X + 4, MASKED_Y + 4);
    EXPECT_GT(channel(kept, 16), channel(kept, 8) + 100) << std::hex << kept;
    const uint32_t cut = pixel(MASKED_X + MASKED_WIDTH - 2, MASKED_Y + 4);
    EXPECT_LT(channel(cut, 8), channel(cut, 16) + channel(cut, 0) + 40) << std::hex << cut;
}

// Pixels of the frame in a box whose colour is near the title's magenta.
bool magenta(uint32_t colour)
{
    return channel(colour, 16) > channel(colour, 8) + 80 && channel(colour, 0) > channel(colour, 8) + 80;
}

TEST_F(SampleTitleScreen, TheListScrollsUnderAKnobThePlayerDragsAndTheTitleNameIsInkedCentred)
{
    // The pointer is the test's: the demo moves it nowhere.
    ASSERT_EQ(run("demo_pointer_by_player = true"), "");
    // The demo leaves the knob to the player.
    ASSERT_EQ(run("demo_list_knob_by_player = true"), "");
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: saved with the cube's shadow") > 0; }, 1.0 / 20.0))
        << lastLines();
    ASSERT_EQ(countLogged("demo: the list of 20 entries can scroll, 354 units down"), 1) << lastLines();

    // Press on the knob, drag it past the bottom of the list, let go.
    const int32_t grabX = KNOB_X + KNOB_WIDTH / 2;
    const int32_t grabY = LIST_Y + KNOB_HEIGHT / 2;
    ASSERT_TRUE(pointerTo(grabX, grabY)) << evaluate("input.cursor.x .. ',' .. input.cursor.y") << "\n"
                                         << lastLines();
    pushButton(SDL_MOUSEBUTTONDOWN, grabX, grabY);
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: the list's knob grabbed by the player") > 0; }))
        << lastLines();
    EXPECT_EQ(countLogged("demo: the list's knob grabbed by the player, following the pointer true"), 1);
    EXPECT_EQ(countLogged("demo: the list scrolls away from its start"), 0);
    int32_t y = grabY;
    int32_t step = 0;
    ASSERT_TRUE(framesUntil([&] {
        if (countLogged("demo: the list reached its end") > 0)
            return true;
        y = std::min(y + 8, 700);
        movePointer(grabX, y, step % 2 == 0 ? -1 : 1);
        ++step;
        return false;
    })) << evaluate("stillframe:get('list_knob').y") << "\n"
        << lastLines();
    EXPECT_EQ(countLogged("demo: the list scrolls away from its start"), 1);
    EXPECT_EQ(countLogged("demo: the list reached its end, its first entry at y -44"), 1) << lastLines();
    pushButton(SDL_MOUSEBUTTONUP, grabX, y);
    ASSERT_TRUE(framesUntil([&] { return countLogged("demo: the list's knob let go") > 0; })) << lastLines();
    EXPECT_EQ(countLogged("demo: the list's knob let go at y 502"), 1) << lastLines();
    EXPECT_EQ(countLogged("demo: the list's knob grabbed, following"), 0);

    // The scrolled children: the last entry's bottom meets the list's, and
    // an entry's top edge lies where the scroll puts it, the list's own
    // colour in the gap above it.
    frame();
    EXPECT_EQ(evaluate("stillframe:get('list_entry20').y"), std::to_string(LIST_Y + LIST_HEIGHT - ENTRY_HEIGHT));
    const int32_t scrolled = ENTRY_PITCH * (ENTRIES - 1) + ENTRY_HEIGHT - LIST_HEIGHT;
    const int32_t entry13Top = LIST_Y + 12 * ENTRY_PITCH - scrolled;
    EXPECT_EQ(evaluate("stillframe:get('list_entry13').y"), std::to_string(entry13Top));
    const int32_t middleX = ENTRY_X + ENTRY_WIDTH / 2;
    const uint32_t gap = pixel(middleX, entry13Top - 2);
    const uint32_t entry = pixel(middleX, entry13Top + 1);
    EXPECT_GT(channel(entry, 8), channel(gap, 8) + 20) << std::hex << entry << " against " << gap;
    EXPECT_NEAR(channel(gap, 8), channel(pixel(LIST_X + 2, entry13Top - 2), 8), 6) << std::hex << gap;

    // The game's name, inked magenta: its ink lies within its item and
    // within the line laid out centred in it.
    ASSERT_EQ(run("local t = stillframe:get('title_name'); local c = t.color; c.r, c.g, c.b, c.a = 1, 0, 1, 1; "
                  "t.color = c"),
        "");
    const auto number = [&](const std::string& expression) {
        return std::stoi(evaluate("string.format('%d', " + expression + ")"));
    };
    const int32_t itemX = number("stillframe:get('title_name').x");
    const int32_t itemY = number("stillframe:get('title_name').y");
    const int32_t itemWidth = number("stillframe:get('title_name').width");
    const int32_t itemHeight = number("stillframe:get('title_name').height");
    ASSERT_GT(itemHeight, 0);
    // The ink's box in the item and a margin of a few units round it, which
    // shows whether ink spills; false when there is none.
    struct Ink {
        int32_t left = 0;
        int32_t right = 0;
        int32_t top = 0;
        int32_t bottom = 0;
    };
    const auto inkOf = [&](Ink& ink) {
        frame();
        frame();
        const Picture shown = picture();
        bool found = false;
        for (int32_t py = itemY - 4; py < itemY + itemHeight + 4; ++py)
            for (int32_t px = itemX - 4; px < itemX + itemWidth + 4; ++px) {
                if (!magenta(shown.at(px, py)))
                    continue;
                if (!found)
                    ink = {px, px, py, py};
                found = true;
                ink.left = std::min(ink.left, px);
                ink.right = std::max(ink.right, px);
                ink.top = std::min(ink.top, py);
                ink.bottom = std::max(ink.bottom, py);
            }
        return found;
    };
    Ink name;
    ASSERT_TRUE(inkOf(name)) << "no ink of the title name";
    const double lineWidth = std::stod(evaluate("stillframe:get('title_name'):textWidth()"));
    ASSERT_GT(lineWidth, 0.0);
    const double lineLeft = itemX + (itemWidth - lineWidth) / 2.0;
    EXPECT_GE(name.left, lineLeft - 1.0) << "the line starts at " << lineLeft;
    EXPECT_LE(name.right + 1, lineLeft + lineWidth + 1.0) << "the line ends at " << lineLeft + lineWidth;
    EXPECT_GE(name.top, itemY);
    EXPECT_LT(name.bottom, itemY + itemHeight);

    // Centred: the same line set flush left and flush right shows the room
    // its first and last glyphs leave beside their ink; less that room, the
    // centred line's margins to the item's edges differ by at most one unit
    // of the virtual screen (a pixel here).
    const auto inkAligned = [&](const std::string& align, Ink& ink) {
        EXPECT_EQ(run("stillframe:get('title_name'):setText('Bellmoray', 1, 'console." + align + "')"), "");
        return inkOf(ink);
    };
    Ink left;
    Ink right;
    Ink centred;
    ASSERT_TRUE(inkAligned("left", left));
    ASSERT_TRUE(inkAligned("right", right));
    ASSERT_TRUE(inkAligned("center", centred));
    EXPECT_EQ(right.right - right.left, left.right - left.left);
    EXPECT_EQ(centred.right - centred.left, left.right - left.left);
    const int32_t roomBefore = left.left - itemX;
    const int32_t roomAfter = itemX + itemWidth - (right.right + 1);
    const int32_t leftMargin = centred.left - itemX - roomBefore;
    const int32_t rightMargin = itemX + itemWidth - (centred.right + 1) - roomAfter;
    EXPECT_LE(std::abs(leftMargin - rightMargin), 1) << leftMargin << " left against " << rightMargin << " right";
    EXPECT_GT(leftMargin, 0);
}

} // namespace
} // namespace kv
