// Items built from descriptions held in variables: naming, skipped rows,
// base resolutions, replaces, effects started by the loader and the rows it
// refuses, over cells built in memory.
#include "ui/StillFrameDescriptionBuilder.h"
#include "ui/TextFontFixture.h"

#include "core/script/LuaTestState.h"
#include "core/variables/VariableScriptClass.h"
#include "core/variables/VariablesCore.h"
#include "ui/StillFrameScript.h"
#include "ui/StillFrameVariableLoader.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::DescriptionRow;
using test::joined;
using test::wholeImage;

// Builds still frames from descriptions held in variables and checks the items, the return values
// and the log. The description builder writes rows below screen's "sf" child, createAll() makes an
// item per usable row, and loadRow() and replaceElement() apply a single row to a named item. The
// items land in the fixture's data(), where item() finds them by name. A failing key usually
// leaves its item behind with the keys read before it, so the tests look at what was set as well
// as at the result. SetUp adds one localized text, "menu.start", for rows that carry text.
class StillFrameVariableLoaderTest : public test::TextFontFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        addFont("console", simpleTestFont());
        ScriptVariable& locales = variables->locales().ensureRoot();
        ASSERT_TRUE(locales.create("menu.start"));
        locales.get("menu.start")->setWideText(u"Start");
    }
    void TearDown() override { render.release(); }

    // A row showing the white map over the whole image, with more keys.
    void row(const std::string& key, const std::string& name, const DescriptionRow& more = {})
    {
        // The image and its rectangle are cells a usual row needs, so tests pass just the keys
        // they are about. Tests of a missing or odd rectangle call description.row directly
        // instead.
        description.row(key, name, joined(joined({{"image", std::string("procwhitemap")}}, wholeImage()), more));
    }
    bool createAll() { return loader.createAll(screen); }
    StillFrameScriptDataItem* item(const char* name) { return data().find(name); }

    // Owns the locales and globals that the loader and the scripts look up while a test runs.
    ScopedVariablesCore variables;
    ScriptVariable screen {"screen", VARIABLE_ARRAY};
    // Declared after screen because it is built from it. It also supplies the "sf" child: a bare
    // variable without one is refused by createAll.
    test::DescriptionBuilder description {screen};
    StillFrameVariableLoader loader {data()};
};

TEST_F(StillFrameVariableLoaderTest, AnEmptyDescriptionCreatesNothingAndHolds)
{
    // No rows is a success, unlike a variable that has no "sf" child at all.
    EXPECT_TRUE(createAll());
    EXPECT_EQ(data().count(), 0);
}

TEST_F(StillFrameVariableLoaderTest, ItemsAreNamedByNameAndTagOrByTheRowKey)
{
    struct Case {
        const char* key;
        const char* name;
        DescriptionRow tag;
        const char* expected;
    };
    // With a name and a tag the item is called by both, and the tag loses its fraction: 2.7 gives
    // "button2". Without a tag the name is not used and the row's key takes its place, so two rows
    // named "button" do not clash.
    const Case cases[] = {
        {"first", "button", {{"tag", 3.0}}, "button3"},
        {"second", "button", {{"tag", 2.7}}, "button2"},
        {"third", "button", {}, "third"},
        {"fourth", "", {{"tag", 5.0}}, "fourth"},
    };
    for (const Case& c : cases)
        row(c.key, c.name, c.tag);
    EXPECT_TRUE(createAll());
    for (const Case& c : cases)
        EXPECT_NE(item(c.expected), nullptr) << c.expected;
    EXPECT_EQ(item("button3")->tag, 3);
    EXPECT_EQ(item("button2")->tag, 2);
}

TEST_F(StillFrameVariableLoaderTest, RowsWithoutImageOrIgnoredAreSkippedAsSuccesses)
{
    // Goes past row(), which would put in the white map as the image.
    description.row("bare", "bare", joined({{"image", std::string("")}, {"x", 10.0}}, wholeImage()));
    row("ignored", "ignored", {{"ignore", true}});
    // The value of the key counts and not its presence: a false "ignore" leaves the row in.
    row("kept", "kept", {{"ignore", false}});
    EXPECT_TRUE(createAll());
    EXPECT_EQ(item("bare"), nullptr);
    EXPECT_EQ(item("ignored"), nullptr);
    EXPECT_NE(item("kept"), nullptr);
}

TEST_F(StillFrameVariableLoaderTest, AReplaceWithoutImageKeepsTheImageAndAppliesTheRest)
{
    StillFrameScriptDataItem* existing = whiteItem("panel", 4);
    description.row("bare", "bare", joined({{"image", std::string("")}, {"x", 10.0}}, wholeImage()));
    // The kind of row that createAll skips is applied here, because an item to change already
    // exists.
    EXPECT_TRUE(loader.replaceElement(screen, "panel", "bare", true));
    EXPECT_EQ(existing->x, 10.0f);
    EXPECT_TRUE(existing->drawable());
}

TEST_F(StillFrameVariableLoaderTest, PlainKeysReachTheItem)
{
    // The keys cover one item in a single row. u and du are divided by image_dx, 16 / 64 and 32 /
    // 64, which gives the 0.25 and 0.5 checked below.
    description.row("panel", "panel",
        {{"image", std::string("procwhitemap")}, {"v", 0.0}, {"dv", 64.0}, {"image_dx", 64.0}, {"image_dy", 64.0},
            {"state", 7.9}, {"word", std::string("hello")}, {"alpha_test", true}, {"r", 0.25}, {"a", 0.75},
            {"visible", false}, {"order", 4.0}, {"x", 100.0}, {"y", 50.0}, {"dx", 200.0}, {"dy", 20.0},
            {"angle", 30.0}, {"u", 16.0}, {"du", 32.0}, {"effect", std::string("BW")}, {"effect_power", 0.5},
            {"blur", 2.0}, {"anim_speed", 4.0}, {"onUp", std::string("clicked")}, {"attached", true},
            {"ax", 5.0}});
    ASSERT_TRUE(createAll());
    const StillFrameScriptDataItem& made = *item("panel");
    // Numbers are cut to whole ones, not rounded: 7.9 becomes 7.
    EXPECT_EQ(made.state, 7);
    EXPECT_EQ(made.word, "hello");
    EXPECT_NE(made.flags & StillFrameScriptDataItem::FLAG_ALPHA_TEST, 0u);
    // The r and a cells are taken as they are, without the halving that hex colours get, and g and
    // b keep their default of 0.5.
    EXPECT_EQ(made.colour, (ARGBColor {0.25f, 0.5f, 0.5f, 0.75f}));
    EXPECT_FALSE(made.visible());
    EXPECT_EQ(made.order, 4);
    EXPECT_EQ(made.x, 100.0f);
    EXPECT_EQ(made.height, 20.0f);
    EXPECT_EQ(made.angle, 30.0f);
    EXPECT_FLOAT_EQ(made.image.x, 0.25f);
    EXPECT_FLOAT_EQ(made.image.dx, 0.5f);
    EXPECT_EQ(made.postEffect, StillFrameScriptDataItem::POST_EFFECT_BLACKWHITE);
    EXPECT_EQ(made.power, 0.5f);
    EXPECT_EQ(made.effect.blur, 2);
    EXPECT_EQ(made.image.animSpeed, 4);
    EXPECT_STREQ(made.events.get(S_EVENT_ON_MOUSE_UP), "clicked");
    EXPECT_TRUE(made.attachedToPointer());
    EXPECT_EQ(made.link.ax, 5.0f);
}

TEST_F(StillFrameVariableLoaderTest, ParentsAndScrollKnobsAreFoundByName)
{
    // Both exist before the rows are read, as the loader looks them up by name; a parent that
    // cannot be found fails its row. The row writes "Panel", so letter case does not matter.
    StillFrameScriptDataItem* panel = whiteItem("panel", 0);
    StillFrameScriptDataItem* knob = whiteItem("knob", 0);
    row("list", "list", {{"parent", std::string("Panel")}, {"scrollY", std::string("knob")}, {"x", 30.0}});
    EXPECT_TRUE(createAll());
    EXPECT_EQ(item("list")->link.parent, panel);
    // The row has no ax, so the offset to the parent is taken from x.
    EXPECT_EQ(item("list")->link.ax, 30.0f);
    // The link is stored with the list, and the search by knob leads back to it.
    EXPECT_EQ(data().findByScroll(knob), item("list"));
}

TEST_F(StillFrameVariableLoaderTest, HexColoursAreHalvedAndBadOnesFailTheRow)
{
    row("good", "good", {{"rgb", std::string("FF8000")}});
    row("bad", "bad", {{"rgb", std::string("12345")}, {"order", 3.0}});
    EXPECT_FALSE(createAll());
    // 80 in hex is 128, so green is 128 / 255 / 2, about 0.251. Alpha becomes 1.
    EXPECT_EQ(item("good")->colour, (ARGBColor {0.5f, 128.0f / 255.0f / 2.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(logged("Fail execute string func [imageSF->color.setRGBText] for stillframe [bad]"));
    // The item was made before its colour was refused, but the order of 3 is read later and does
    // not arrive.
    EXPECT_EQ(item("bad")->order, 0);
}

TEST_F(StillFrameVariableLoaderTest, ABaseResolutionScalesWhatTheRowGives)
{
    // The base is set for x alone. Positions and widths scale by 1024 / 512 = 2, for the item and
    // for its text, while y keeps its value.
    row("half", "half", {{"x_base", 512.0}, {"x", 10.0}, {"dx", 20.0}, {"y", 30.0}, {"text_x", 4.0},
                            {"text_dx", 8.0}, {"text", std::string("menu.start")}});
    EXPECT_TRUE(createAll());
    const StillFrameScriptDataItem& made = *item("half");
    EXPECT_EQ(made.x, 20.0f);
    EXPECT_EQ(made.width, 40.0f);
    EXPECT_EQ(made.y, 30.0f);
    // The row gives no dy, so the default height stays and is not scaled.
    EXPECT_EQ(made.height, 64.0f);
    const StillFrameScriptDataItem* text = item("half_text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x, 8.0f);
    EXPECT_EQ(text->width, 16.0f);
}

TEST_F(StillFrameVariableLoaderTest, TheTextItemSitsOnItsItemInBlackAndPassesItsClicksOn)
{
    test::LuaTestState lua;
    registerStillFrameScript(lua.L(), *layer);
    // Item events run their functions in this state, so it must be the one where click is defined.
    game.L = lua.L();
    ASSERT_EQ(lua.run("clicked = '' function click(item) clicked = item:getName() end"), "");
    // The onUp handler is named on the button; the test later sends the event to the label
    // instead.
    row("button", "button",
        {{"order", 3.0}, {"tag", 4.0}, {"state", 2.0}, {"x", 100.0}, {"y", 50.0}, {"visible", false},
            {"angle", 10.0}, {"blur", 2.0}, {"onUp", std::string("click")}, {"text", std::string("menu.start")},
            {"text_x", 110.0}, {"text_y", 60.0}, {"text_dx", 80.0}, {"tb", 0.25}});
    ASSERT_TRUE(createAll());
    StillFrameScriptDataItem& button = *item("button4");
    // The text item is named after the finished item name, tag included, with "_text" added.
    StillFrameScriptDataItem* label = item("button4_text");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->glyphs.empty());
    EXPECT_EQ(label->link.parent, &button);
    // The label's colour starts from black, and tb raises blue alone.
    EXPECT_EQ(label->colour, (ARGBColor {0.0f, 0.0f, 0.25f, 1.0f}));
    // One above the button's order of 3, so the label is drawn over it.
    EXPECT_EQ(label->order, 4);
    EXPECT_EQ(label->tag, 4);
    EXPECT_EQ(label->state, 2);
    EXPECT_FALSE(label->visible());
    EXPECT_EQ(label->angle, 10.0f);
    EXPECT_EQ(label->effect.blur, 2);
    // text_x is the label's own position and is not added to the button's x of 100.
    EXPECT_EQ(label->x, 110.0f);
    EXPECT_EQ(label->width, 80.0f);
    data().sendItemEvent(label, S_EVENT_ON_MOUSE_UP);
    // The function receives the button although the event went to the label, so scripts need not
    // know about text items.
    EXPECT_EQ(lua.eval("return clicked"), "button4");
}

TEST_F(StillFrameVariableLoaderTest, ABaseBelowOneFailsAfterEventsOrderAndPositionWereSet)
{
    row("tiny", "tiny", {{"x_base", 0.5}, {"x", 10.0}, {"order", 2.0}, {"onOver", std::string("over")}});
    EXPECT_FALSE(createAll());
    // The row gives no y base, so the message shows the default of 768.
    EXPECT_TRUE(logged("Invalid base values [0.500000, 768.000000]"));
    const StillFrameScriptDataItem& made = *item("tiny");
    // The position was stored before the base was checked, so it stays as 10, unscaled.
    EXPECT_EQ(made.x, 10.0f);
    EXPECT_EQ(made.order, 2);
    EXPECT_STREQ(made.events.get(S_EVENT_ON_MOUSE_OVER), "over");
}

TEST_F(StillFrameVariableLoaderTest, AReplaceClearsTheAlphaTestAndKeepsCreateOnlyKeys)
{
    StillFrameScriptDataItem* existing = whiteItem("panel", 0);
    // The row below has no alpha_test key, which for a replace means off and not unchanged.
    existing->flags |= StillFrameScriptDataItem::FLAG_ALPHA_TEST;
    row("row", "row", {{"visible", false}, {"onOver", std::string("over")}, {"x", 7.0}});
    // Rows are counted from 1, so this is the first one. It is applied to "panel" and not to an
    // item named after the row.
    EXPECT_TRUE(loader.loadRow(screen, "panel", 1, true));
    EXPECT_EQ(existing->flags & StillFrameScriptDataItem::FLAG_ALPHA_TEST, 0u);
    // visible and the events are read when an item is created; a replace ignores them but still
    // takes x.
    EXPECT_TRUE(existing->visible());
    EXPECT_STREQ(existing->events.get(S_EVENT_ON_MOUSE_OVER), "");
    EXPECT_EQ(existing->x, 7.0f);
    EXPECT_EQ(item("row"), nullptr);
}

TEST_F(StillFrameVariableLoaderTest, TheParticleOrderFollowsTheOrderUnlessTheRowGivesIt)
{
    StillFrameScriptDataItem* existing = whiteItem("panel", 3);
    // A value set earlier does not survive a replace: without particle_order it becomes the item's
    // order plus 2.
    existing->particles.order = 9;
    row("plain", "plain");
    row("ordered", "ordered", {{"order", 6.0}});
    row("given", "given", {{"particle_order", 1.0}});
    EXPECT_TRUE(loader.replaceElement(screen, "panel", "plain", true));
    // 3 + 2, from the order the item already had.
    EXPECT_EQ(existing->particles.order, 5);
    EXPECT_TRUE(loader.replaceElement(screen, "panel", "ordered", true));
    // 6 + 2, from the order this row has just set.
    EXPECT_EQ(existing->particles.order, 8);
    EXPECT_TRUE(loader.replaceElement(screen, "panel", "given", true));
    // The item's order is still 6, which would give 8, but the row's own value wins.
    EXPECT_EQ(existing->particles.order, 1);
}

TEST_F(StillFrameVariableLoaderTest, AReplaceOfAnUnknownItemCreatesOneNamedByTheRow)
{
    row("row", "made");
    // The replace falls back to creating and still succeeds. The new item takes the row's key as
    // its name, not the name asked for.
    EXPECT_TRUE(loader.replaceElement(screen, "nobody", "row", true));
    EXPECT_TRUE(logged(" stillframe:get(nobody) -> Can't find stillframe"));
    EXPECT_EQ(item("nobody"), nullptr);
    EXPECT_NE(item("row"), nullptr);
}

TEST_F(StillFrameVariableLoaderTest, AnimationFramesStartAnEndlessOrAnEmptyAnimation)
{
    // Three rows tell the cases apart: one frame, zero frames and no key at all.
    row("strip", "strip", {{"anim_frames", 1.0}});
    row("still", "still", {{"anim_frames", 0.0}});
    row("none", "none");
    ASSERT_TRUE(createAll());
    // Two long steps give an animation that ends the time to do so; the one still running
    // afterwards is the endless one.
    layer->update(game.step(1000.0));
    layer->update(game.step(1000.0));
    EXPECT_TRUE(item("strip")->effect.running(STILLFRAME_EFFECT_ANIMATE));
    EXPECT_EQ(item("strip")->image.animFrames, 1);
    EXPECT_FALSE(item("still")->effect.running(STILLFRAME_EFFECT_ANIMATE));
    EXPECT_FALSE(item("none")->effect.running(STILLFRAME_EFFECT_ANIMATE));
}

TEST_F(StillFrameVariableLoaderTest, RefusedRowsLogWhyAndLeaveTheRestBuilt)
{
    struct Case {
        const char* key;
        DescriptionRow cells;
        const char* message;
    };
    // The rows fail on different keys, yet each leaves its item in place. "sparks" can be made in
    // the particle style tests, but this fixture refuses it.
    const Case cases[] = {
        {"heavy", {{"physics", std::string("box")}, {"mass", 2.0}}, "Can't create physics [box] for sf [heavy]"},
        {"orphan", {{"parent", std::string("nobody")}}, "Can't attach stillframe [orphan] to parent [nobody]"},
        {"odd", {{"effect", std::string("glow")}}, "Fail execute string func [imageSF->effect.setPostProces] for "
                                                   "stillframe [odd]"},
        {"unplayed", {{"particle", std::string("sparks")}}, "Fail execute string func "
                                                            "[imageSF->particle.setParticle] for stillframe [unplayed]"},
        {"untold", {{"text", std::string("menu.missing")}}, "Can't find localization path [menu.missing] for "
                                                            "stillframe [untold]"},
    };
    for (const Case& c : cases)
        row(c.key, c.key, c.cells);
    // Added last, so finding it proves that the loader went on past the failures.
    row("fine", "fine");
    EXPECT_FALSE(createAll());
    for (const Case& c : cases) {
        EXPECT_TRUE(logged(c.message)) << c.message;
        EXPECT_NE(item(c.key), nullptr) << c.key;
    }
    EXPECT_NE(item("fine"), nullptr);
}

TEST_F(StillFrameVariableLoaderTest, AMissingRectangleCellFailsTheRowAfterTheImage)
{
    // Complete except for u, and written without row(), which would fill the gap.
    description.row("cut", "cut", {{"image", std::string("procwhitemap")}, {"du", 1.0}, {"v", 1.0}, {"dv", 1.0},
                                      {"image_dx", 1.0}, {"image_dy", 1.0}});
    EXPECT_FALSE(createAll());
    EXPECT_TRUE(logged("Expected field [u] in stillframe [cut]"));
    ASSERT_NE(item("cut"), nullptr);
    // The image is set before the rectangle is read, so the refused row leaves an item that can be
    // drawn.
    EXPECT_TRUE(item("cut")->drawable());
}

TEST_F(StillFrameVariableLoaderTest, ZeroDivisorsSetNothingForTheirKeysAndTheRowGoesOn)
{
    // The divisors are checked one by one: image_dx and mask_image_dy are zero, while image_dy and
    // mask_image_dx are usable.
    description.row("flat", "flat", {{"image", std::string("procwhitemap")}, {"u", 8.0}, {"du", 16.0},
                                        {"v", 8.0}, {"dv", 16.0}, {"image_dx", 0.0}, {"image_dy", 32.0},
                                        {"mask_u", 4.0}, {"mask_v", 4.0}, {"mask_image_dx", 8.0},
                                        {"mask_image_dy", 0.0}, {"order", 6.0}});
    // A zero divisor is reported but does not fail the row, unlike a missing rectangle cell.
    EXPECT_TRUE(createAll());
    EXPECT_TRUE(logged("Zero divisor [image_dx] in stillframe [flat]: its keys are left unset"));
    EXPECT_TRUE(logged("Zero divisor [mask_image_dy] in stillframe [flat]: its keys are left unset"));
    const StillFrameScriptDataItem& made = *item("flat");
    // x and dx stay at their defaults of 0 and 1, while y is 8 / 32 and dy is 16 / 32.
    EXPECT_EQ(made.image.x, 0.0f);
    EXPECT_EQ(made.image.dx, 1.0f);
    EXPECT_EQ(made.image.y, 0.25f);
    EXPECT_EQ(made.image.dy, 0.5f);
    EXPECT_EQ(made.mask.x, 0.5f);
    EXPECT_EQ(made.mask.y, 0.0f);
    // Read after the rectangles, so it shows that the row was carried through to later keys.
    EXPECT_EQ(made.order, 6);
}

TEST_F(StillFrameVariableLoaderTest, ASecondCreateFailsEveryRow)
{
    row("one", "one");
    row("two", "two");
    ASSERT_TRUE(createAll());
    // Names already in use are refused row by row. The first failure does not end the run, as both
    // messages appear, and no duplicates are added.
    EXPECT_FALSE(createAll());
    EXPECT_TRUE(logged("Fail to create stillframe with name [one]"));
    EXPECT_TRUE(logged("Fail to create stillframe with name [two]"));
    EXPECT_EQ(data().count(), 2);
}

TEST_F(StillFrameVariableLoaderTest, AnExistingTextItemIsRebuiltOnlyWithTheFlag)
{
    StillFrameScriptDataItem* button = whiteItem("button", 0);
    // Created by hand under the name the loader would give the button's text item, so that it
    // meets an existing one.
    StillFrameScriptDataItem* label = whiteItem("button_text", 0);
    label->x = 3.0f;
    row("row", "row", {{"text", std::string("menu.start")}, {"text_x", 40.0}});
    // With the flag off the label is left alone, down to its missing parent, and the call still
    // succeeds.
    EXPECT_TRUE(loader.loadRow(screen, "button", 1, false));
    EXPECT_EQ(label->x, 3.0f);
    EXPECT_EQ(label->link.parent, nullptr);
    loader.loadRow(screen, "button", 1, true);
    // With the flag on the existing label is set up again from the row, with its position and its
    // parent.
    EXPECT_EQ(label->x, 40.0f);
    EXPECT_EQ(label->link.parent, button);
}

TEST_F(StillFrameVariableLoaderTest, MissingDescriptionsAndElementsAreReported)
{
    ScriptVariable bare {"bare", VARIABLE_ARRAY};
    // createAll and loadRow report the missing "sf" child with different messages.
    EXPECT_FALSE(loader.createAll(bare));
    EXPECT_TRUE(logged("Can't find variable child [sf]"));
    EXPECT_FALSE(loader.loadRow(bare, {}, 1, true));
    EXPECT_TRUE(logged("Can't find stillframe root node [sf]"));
    row("row", "row");
    // Without an item name the message prints NULL; the element is searched by row key and not
    // found.
    EXPECT_FALSE(loader.replaceElement(screen, {}, "other", true));
    EXPECT_TRUE(logged("Can't replace SF image [NULL] : element [other] not found"));
    // There is one row, so index 2 lies past the end of the name column. With no name known yet,
    // the message's brackets stay empty.
    EXPECT_FALSE(loader.loadRow(screen, {}, 2, true));
    EXPECT_TRUE(logged("Expected field [name] in stillframe []"));
}

TEST_F(StillFrameVariableLoaderTest, WithoutALocaleStoreTextsAreNotFound)
{
    // Drops the store that SetUp filled, so the path lookup fails at its root. Two messages
    // follow, one from the variables and one from the loader.
    variables->locales().releaseAll();
    row("row", "row", {{"text", std::string("menu.start")}});
    EXPECT_FALSE(createAll());
    EXPECT_TRUE(logged("\n\nCan't find script variable [locales.menu.start]"));
    EXPECT_TRUE(logged("Can't find localization path [menu.start] for stillframe [row]"));
    EXPECT_EQ(item("row_text"), nullptr);
}

TEST_F(StillFrameVariableLoaderTest, ScriptsReachTheLoaderThroughVariable)
{
    ScriptVariable& globals = variables->globals().ensureRoot();
    // Placed below globals because the script reaches the description with globals:get('title').
    test::DescriptionBuilder title(globals.appendChild("title", VARIABLE_ARRAY));
    title.row("row", "made", joined({{"image", std::string("procwhitemap")}}, wholeImage()));
    test::LuaTestState lua;
    registerVariableScript(lua.L(), variables.get());
    // image_Create and image_Replace have no item data of their own; they use what is installed
    // here.
    installStillFrameVariableLoader(&data());
    EXPECT_EQ(lua.eval("return globals:get('title'):image_Replace('', 'other', true)"), "false");
    EXPECT_TRUE(logged("Can't replace SF image [] : element [other] not found"));
    EXPECT_EQ(lua.eval("return globals:get('title'):image_Replace('', 'row', true)"), "true");
    // The replace before this already made "row", so creating it again fails.
    EXPECT_EQ(lua.eval("return globals:get('title'):image_Create()"), "false");
    // From a script the element may be given by index as well as by key, again counted from 1.
    EXPECT_EQ(lua.eval("return globals:get('title'):image_Replace('row', 1, false)"), "true");
    // Takes the fixture's data out again, so that later script calls cannot reach it; they fail
    // with a message, and the items already made remain.
    installStillFrameVariableLoader(nullptr);
    EXPECT_EQ(lua.eval("return globals:get('title'):image_Create()"), "false");
    EXPECT_TRUE(logged("Still frames are not available to build from variables"));
    EXPECT_NE(item("row"), nullptr);
}

TEST_F(StillFrameVariableLoaderTest, TheSingleItemFormReadsEachKeyAsItsValue)
{
    // Built by hand because the description builder writes rows. In this form the cells right
    // below "sf" hold the values themselves, with no columns.
    ScriptVariable single {"single", VARIABLE_ARRAY};
    ScriptVariable& sf = single.appendChild("sf", VARIABLE_ARRAY);
    sf.appendChild("name").setText("");
    sf.appendChild("image").setText("procwhitemap");
    for (const char* key : {"u", "v"})
        sf.appendChild(key).setNumber(0.0f);
    // With 0 for u and v, dividing by 1 gives the rectangle 0 to 1, the whole image.
    for (const char* key : {"du", "dv", "image_dx", "image_dy"})
        sf.appendChild(key).setNumber(1.0f);
    sf.appendChild("x").setNumber(12.0f);
    // Index 0 selects the single-item form, as rows are counted from 1.
    EXPECT_TRUE(loader.loadRow(single, {}, 0, true));
    // With no row key to use, the item takes the key of the name cell as its own name.
    ASSERT_NE(item("name"), nullptr);
    EXPECT_EQ(item("name")->x, 12.0f);
}

} // namespace
} // namespace kv
