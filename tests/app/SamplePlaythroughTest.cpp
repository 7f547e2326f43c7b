// The adventure played from its title to its ending by input from outside,
// as a player would: pointer moves and clicks at window coordinates and
// keys, pushed to the game's window as SDL events. Midway the player saves,
// quits and starts the game again over the same user folder, so the rest of
// the story runs on a save read back from disk. Each step names what it does
// and the game's own state it waits for (its log lines, quest state read
// through the script state), counted in frames of the game clock, never the
// wall clock; a step that does not come names itself and the frames it
// waited. The run's log ends with no Error or SysError line but those the
// guide names as expected of a correct game.
//
// With KV_SCREENSHOT_DIR set, the window as the player sees it goes there as
// PNG files on the way: title.png, quay.png, dialog.png and inventory.png
// (scripts/update-screenshots.sh makes the README's pictures so).
//
// ctest runs it headless on SDL's offscreen driver and again, labelled
// "display", on SDL's x11 driver under a virtual X server.
#include "app/GameProcessControl.h"
#include "app/GameState.h"
#include "app/SampleWindowFixture.h"
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/util/TextLines.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "support/ExpectedErrors.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kv::sample_playthrough {
namespace {

// What a step of the story does and what it waits for.
struct PlayStep {
    // How the failure names the step.
    std::string name;
    // The player's input; empty when it could be given, else why not.
    std::function<std::string()> act;
    // Log lines (or the start of them) the game writes once the input has
    // been taken, each waited for among the lines logged since the step
    // began, in any order.
    std::vector<std::string> waits;
    // After the waits: what is wrong with the game's state, or empty.
    std::function<std::string()> check;
    // The window's picture taken once the step is done, under
    // KV_SCREENSHOT_DIR, or empty.
    std::string screenshot;
};

PlayStep step(std::string name, std::function<std::string()> act, std::vector<std::string> waits,
    std::function<std::string()> check = nullptr, std::string screenshot = {})
{
    return PlayStep {std::move(name), std::move(act), std::move(waits), std::move(check), std::move(screenshot)};
}

class SamplePlaythrough : public test::SampleWindowFixture {
protected:
    // The adventure, not the tour, with its sound played frame by frame on
    // the game clock: the keeper's voice ends as it is heard.
    void prepareSample() override
    {
        soundInGameTime = true;
    }
    std::string start() const override { return test::SAMPLE_ADVENTURE; }

    // The adventure's lines of the log and its errors (each error once: some
    // repeat every frame), the last ones.
    std::string adventureLines() const
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < game->log().recordCount(); ++i) {
            const LogRecord& record = game->log().record(i);
            const bool error = record.kind == LOG_ERROR || record.kind == LOG_SYSERROR;
            if (error && std::find(lines.begin(), lines.end(), record.text) != lines.end())
                continue;
            if (error || record.text.find("adventure:") != std::string::npos)
                lines.push_back(record.text);
        }
        std::string text;
        for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }

    // The Error and SysError lines of the running game's log.
    std::vector<std::string> errorsLogged() const
    {
        std::vector<std::string> errors;
        for (int32_t i = 0; i < game->log().recordCount(); ++i) {
            const LogRecord& record = game->log().record(i);
            if (record.kind == LOG_ERROR || record.kind == LOG_SYSERROR)
                errors.push_back(record.text);
        }
        return errors;
    }

    // Whether a record from `from` on holds `text`.
    bool loggedSince(int32_t from, const std::string& text) const
    {
        for (int32_t i = from; i < game->log().recordCount(); ++i)
            if (game->log().record(i).text.find(text) != std::string::npos)
                return true;
        return false;
    }

    void click(int32_t x, int32_t y)
    {
        pushButton(SDL_MOUSEBUTTONDOWN, x, y);
        frame();
        pushButton(SDL_MOUSEBUTTONUP, x, y);
    }

    std::string pressKey(SDL_Scancode scancode)
    {
        SDL_Event key {};
        key.type = SDL_KEYDOWN;
        key.key.windowID = windowId();
        key.key.state = SDL_PRESSED;
        key.key.keysym.scancode = scancode;
        if (SDL_PushEvent(&key) != 1)
            return std::string("SDL took no key press: ") + SDL_GetError();
        frame();
        key.type = SDL_KEYUP;
        key.key.state = SDL_RELEASED;
        if (SDL_PushEvent(&key) != 1)
            return std::string("SDL took no key release: ") + SDL_GetError();
        return "";
    }

    // Whether the 2D item `name` exists and is shown.
    bool itemShown(const std::string& name)
    {
        return evaluate("stillframe:test('" + name + "') and stillframe:get('" + name + "').visible") == "true";
    }

    // The pointer onto the middle of the 2D item `name` (on the 1024 x 768
    // virtual screen, which is the window's pixels) until the 2D layer has
    // it, or a part of it, under the pointer, then a click there.
    std::string clickItem(const std::string& name)
    {
        if (!framesUntil([&] { return itemShown(name); }))
            return "the item " + name + " was never shown";
        const std::string item = "stillframe:get('" + name + "')";
        const std::string place
            = evaluate("string.format('%d %d %d %d', " + item + ".x, " + item + ".y, " + item + ".width, " + item
                + ".height)");
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        if (std::sscanf(place.c_str(), "%d %d %d %d", &x, &y, &width, &height) != 4 || width <= 0 || height <= 0)
            return "the item " + name + " has no place on the screen: " + place;
        const int32_t middleX = x + width / 2;
        const int32_t middleY = y + height / 2;
        if (!pointerTo(middleX, middleY))
            return "the cursor never came to " + std::to_string(middleX) + "," + std::to_string(middleY);
        std::string hovered;
        if (!framesUntil([&] {
                hovered = evaluate("stillframe:selected() and stillframe:selected():getName() or 'nothing'");
                // The item, or a part of it (its label, its picture) named after it.
                return hovered == name || hovered.rfind(name + "_", 0) == 0;
            }))
            return "the pointer at " + std::to_string(middleX) + "," + std::to_string(middleY) + " rests on "
                + hovered + ", not on " + name;
        click(middleX, middleY);
        return "";
    }

    // The pointer onto the action item `item` of the scene's model `model`
    // until the pointer rests on that model, then a click there.
    std::string clickThing(const std::string& model, const std::string& item)
    {
        std::string stage;
        if (!framesUntil([&] {
                stage = evaluate("adventure_stage()");
                return stage == "playing";
            }))
            return "the adventure stood at '" + stage + "', never at 'playing'";
        Scene* scene = game->commands().currentScene();
        if (!scene)
            return "no scene is shown";
        Model* thing = scene->findModel(model);
        if (!thing)
            return "the scene has no model " + model;
        float pointX = 0.0f;
        float pointY = 0.0f;
        if (!thing->actionItemPoint(thing->actionItems.find(item), pointX, pointY))
            return "the model " + model + " shows no action item " + item;
        const int32_t x = static_cast<int32_t>(std::lround(pointX));
        const int32_t y = static_cast<int32_t>(std::lround(pointY));
        if (x <= 0 || x >= 1024 || y <= 0 || y >= 768)
            return model + ":" + item + " lies off the screen at " + std::to_string(x) + "," + std::to_string(y);
        if (!pointerTo(x, y))
            return "the cursor never came to " + std::to_string(x) + "," + std::to_string(y);
        std::string under;
        if (!framesUntil([&] {
                under = evaluate("world:getActionModel()");
                return under == model;
            }))
            return "the pointer at " + std::to_string(x) + "," + std::to_string(y) + " rests on " + under
                + ", not on " + model;
        click(x, y);
        return "";
    }

    // What `expression` gives when it is not `wanted`, or empty.
    std::string expect(const std::string& expression, const std::string& wanted)
    {
        const std::string value = evaluate(expression);
        return value == wanted ? "" : expression + " is " + value + ", not " + wanted;
    }

    // The window as the player sees it, as a PNG file of the project's own
    // writer in KV_SCREENSHOT_DIR, when that is set.
    std::string screenshot(const std::string& name)
    {
        const char* folder = std::getenv("KV_SCREENSHOT_DIR");
        if (!folder || !*folder)
            return "";
        // A few frames more: what the step's input changed has been drawn.
        for (int32_t i = 0; i < 4; ++i)
            frame();
        const Picture shown = picture();
        if (shown.pixels.empty())
            return "the window's picture could not be read";
        ImageBuffer image;
        if (!image.allocate(shown.width, shown.height, false))
            return "no picture of " + std::to_string(shown.width) + " x " + std::to_string(shown.height);
        for (int32_t y = 0; y < shown.height; ++y) {
            uint8_t* row = image.row(y);
            for (int32_t x = 0; x < shown.width; ++x) {
                const uint32_t colour = shown.at(x, y);
                row[x * 3 + 0] = static_cast<uint8_t>(colour & 0xFF);
                row[x * 3 + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
                row[x * 3 + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
            }
        }
        const std::string path = std::string(folder) + "/" + name;
        if (!saveImageFile(image, path, IMAGE_FORMAT_PNG, 0))
            return "the picture could not be written to " + path;
        return "";
    }

    // Plays the steps in order; the first that fails ends the play with its
    // name.
    void play(const std::vector<PlayStep>& steps)
    {
        // The first step's lines may come as the game starts.
        bool first = true;
        for (const PlayStep& step : steps) {
            int32_t from = first ? 0 : game->log().recordCount();
            first = false;
            const test::TestGame* before = game.get();
            if (const std::string why = step.act ? step.act() : ""; !why.empty() || HasFatalFailure())
                FAIL() << "step '" << step.name << "' could not be done: " << why << "\n" << adventureLines();
            // A game started again has a log of its own.
            if (game.get() != before)
                from = 0;
            for (const std::string& text : step.waits) {
                if (!framesUntil([&] { return loggedSince(from, text); }))
                    FAIL() << "step '" << step.name << "' waited " << FRAMES_AT_MOST << " frames for \"" << text
                           << "\"\n"
                           << adventureLines();
            }
            if (step.check) {
                if (const std::string wrong = step.check(); !wrong.empty())
                    FAIL() << "step '" << step.name << "': " << wrong << "\n" << adventureLines();
            }
            if (!step.screenshot.empty()) {
                if (const std::string why = screenshot(step.screenshot); !why.empty())
                    FAIL() << "step '" << step.name << "': " << why;
            }
        }
    }

    // Waits for the game to have ended by the player's Quit, as a process
    // ending with status 0.
    std::string quitEnded()
    {
        if (!framesUntil([&] { return game->process().state().exitCode != EXIT_RUNNING; }))
            return "the game still runs " + std::to_string(FRAMES_AT_MOST) + " frames after Quit";
        const int32_t code = game->process().state().exitCode;
        if (code != EXIT_SCRIPT_QUIT)
            return "the game ended with " + std::to_string(code) + ", not by the script's quit";
        if (processExitCodeOf(code) != 0)
            return "the process would exit with status " + std::to_string(processExitCodeOf(code));
        return "";
    }

    // The Error and SysError lines of runs the game was started again after.
    std::vector<std::string> earlierErrors;
};

TEST_F(SamplePlaythrough, TheStoryIsPlayedToItsEndWithASaveReadBackFromDiskMidway)
{
    const std::string title = "adventure: the title screen shows The Lighthouse Keeper";
    const std::vector<PlayStep> steps = {
        step("the title screen", nullptr, {title}, nullptr, "title.png"),
        step("New game",
            [&] { return clickItem("adventure_new_game"); },
            {"adventure: clicked adventure_new_game", "adventure: the quay is ready, click where the visitor should go"},
            [&] { return expect("quest.name", "lighthouse"); },
            "quay.png"),
        step("talk to the keeper",
            [&] { return clickThing("keeper", "talk"); },
            {"adventure: the keeper waits for an answer, 2 answers shown"},
            nullptr,
            "dialog.png"),
        step("ask where the oil can is",
            [&] { return clickItem("adventure_keeper_ask_oil"); },
            {"adventure: the keeper tells the oil can is in crate_02",
                "adventure: the keeper waits for an answer, 2 answers shown"},
            [&] {
                return expect("quest:getState('lighthouse', 'oil_can')", "1")
                    + expect("quest:getMode('lighthouse', 'oil_can')", "crate_02");
            }),
        step("say goodbye",
            [&] { return clickItem("adventure_keeper_goodbye"); },
            {"adventure: the visitor leaves the keeper, click where he should go"},
            [&] { return expect("adventure_keeper_talking()", "false"); }),
        step("open crate_02",
            [&] { return clickThing("crate_02", "open"); },
            {"adventure: the visitor opens crate_02 and finds the oil can",
                "adventure: the inventory gets oil_can, 1 item(s)"},
            [&] {
                return expect("quest:getState('lighthouse', 'oil_can')", "2")
                    + expect("quest:getMode('lighthouse', 'crate_02')", "open")
                    + expect("adventure_inventory_has('oil_can')", "true");
            }),
        step("Esc to the title screen",
            [&] { return pressKey(SDL_SCANCODE_ESCAPE); },
            {"adventure: Esc, back to the title screen", title}),
        step("open the save screen",
            [&] { return clickItem("adventure_save"); },
            {"adventure: clicked adventure_save", "adventure: the save screen shows"}),
        step("save in slot_1", [&] { return clickItem("adventure_slot_1"); }, {"adventure: saved slot_1 true"}),
        step("back to the title screen from the save screen",
            [&] {
                // The save screen may have closed by itself once it saved.
                frame();
                return itemShown("adventure_slots_back") ? clickItem("adventure_slots_back") : "";
            },
            {},
            [&] { return framesUntil([&] { return itemShown("adventure_quit"); }) ? "" : "no title screen to quit"; }),
        step("Quit",
            [&] { return clickItem("adventure_quit"); },
            {"adventure: the player quits"},
            [&] { return quitEnded(); }),
        step("start the game again",
            [&] {
                const std::vector<std::string> errors = errorsLogged();
                earlierErrors.insert(earlierErrors.end(), errors.begin(), errors.end());
                restartGame();
                return HasFatalFailure() ? "the game did not start again" : "";
            },
            {title}),
        step("open the load screen",
            [&] { return clickItem("adventure_load"); },
            {"adventure: clicked adventure_load", "adventure: the load screen shows "}),
        step("load slot_1",
            [&] { return clickItem("adventure_slot_1"); },
            {"adventure: restoring slot_1", "adventure: the game is back in lighthouse, step "},
            [&] {
                return expect("quest:getState('lighthouse', 'adventure')", "2")
                    + expect("quest:getState('lighthouse', 'oil_can')", "2")
                    + expect("adventure_inventory_has('oil_can')", "true") + expect("adventure_stage()", "playing");
            }),
        step("open the bag", [&] { return clickItem("adventure_bag"); }, {"adventure: the inventory opens, 1 item(s)"}),
        step("look at the oil can",
            [&] { return clickItem("adventure_inv_oil_can"); },
            {"adventure: the close-up of oil_can shows"},
            nullptr,
            "inventory.png"),
        step("use the oil can",
            [&] { return clickItem("adventure_closeup_use"); },
            {"adventure: the inventory closes", "adventure: the visitor holds oil_can"},
            [&] { return expect("adventure_inventory_held()", "oil_can"); }),
        step("open the tower's door",
            [&] { return clickThing("door", "handle"); },
            {"adventure: the visitor opens the door to the lamp room", "adventure: the loading screen shows lamproom",
                "adventure: the lamp room is ready, click where the visitor should go"},
            [&] { return expect("quest:getMode('lighthouse', 'door')", "open"); }),
        step("fill the lamp",
            [&] { return clickThing("beacon", "use"); },
            {"adventure: the visitor fills the lamp with the oil can"},
            [&] {
                return expect("quest:getState('lighthouse', 'lamp')", "1")
                    + expect("quest:getState('lighthouse', 'oil_can')", "3")
                    + expect("adventure_inventory_has('oil_can')", "false");
            }),
        step("light the lamp",
            [&] { return clickThing("beacon", "use"); },
            {"adventure: the visitor lights the lamp", "adventure: the end, the light shines again"},
            [&] {
                return expect("quest:getState('lighthouse', 'lamp')", "2")
                    + expect("quest:getState('lighthouse', 'adventure')", "4");
            }),
        step("back to the title screen from the ending",
            [&] { return clickItem("adventure_ending_back"); },
            {"adventure: clicked adventure_ending_back", title}),
        step("Quit at the end",
            [&] { return clickItem("adventure_quit"); },
            {"adventure: the player quits"},
            [&] { return quitEnded(); }),
    };
    ASSERT_NO_FATAL_FAILURE(play(steps));

    // No call of the adventure's is refused or fails on the way, and no
    // Error or SysError line but those the guide names as expected.
    EXPECT_EQ(countLogged("blocked: disabled by engine"), 0) << adventureLines();
    EXPECT_EQ(countLogged("Lua runtime error"), 0) << adventureLines();
    std::vector<std::string> errors = earlierErrors;
    const std::vector<std::string> last = errorsLogged();
    errors.insert(errors.end(), last.begin(), last.end());
    const std::string guide = std::string(test::SampleRun::sourceDir()) + "/docs/making-a-game.md";
    const std::vector<std::string> patterns = test::expectedErrorPatterns(readFileToString(guide));
    ASSERT_FALSE(patterns.empty()) << guide << " names no expected errors";
    EXPECT_EQ(test::unexpectedErrors(errors, patterns), std::vector<std::string>{});
}

} // namespace
} // namespace kv::sample_playthrough
