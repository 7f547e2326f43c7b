// Text styles from a table of variable cells built in memory: keys by
// column, sub-styles by row, variants, and every refusal.
#include "ui/TextFontFixture.h"

#include "core/variables/ScriptVariable.h"
#include "ui/StillFrameTextStyle.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Applies rows of one table, "style.text.menu", to text items and checks colour, shadow, size, the
// remembered style name and the log. SetUp writes the table into globals column by column, and a
// row is the set of cells at the same position in the columns. style() then passes the fixture's
// fonts and globals to setItemStyle. The item keeps its current style name between calls, which is
// what names starting with "#" build on, so the order of calls matters in the variant test.
class StillFrameTextStyleTest : public test::TextFontFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        addFont("console", simpleTestFont());
        addFont("big", simpleTestFont(20.0f, 30.0f));
        ASSERT_TRUE(globals.create("style.text.menu"));
        ScriptVariable& table = *globals.get("style.text.menu");
        // Rows: button, button#hover, broken.
        column(table, "name", {"button", "button#hover", "broken"});
        // Columns may be shorter than the name column: just "button" has a size, and the rows
        // after it have no cell for that key.
        numbers(table, "size", {2.0f});
        // For "button" this black is overridden by the r, g and b columns; "button#hover" has no
        // such cells and shows its red; "broken" holds five digits, which are refused.
        texts(table, "hex", {"000000", "FF0000", "12345"});
        numbers(table, "r", {1.0f});
        numbers(table, "g", {0.5f});
        numbers(table, "b", {0.0f});
        numbers(table, "a", {0.8f});
        numbers(table, "shadow", {0.7f});
        numbers(table, "sx", {3.0f});
    }
    void TearDown() override { render.release(); }

    static void column(ScriptVariable& table, const char* key, std::initializer_list<const char*> rows)
    {
        ScriptVariable& cells = table.appendChild(key);
        for (const char* row : rows)
            cells.appendChild(row).setText(row);
    }
    static void texts(ScriptVariable& table, const char* key, std::initializer_list<const char*> values)
    {
        // The cells share the name "v" and are told apart by their order, so values must be given
        // in row order with no gaps.
        ScriptVariable& cells = table.appendChild(key);
        for (const char* value : values)
            cells.appendChild("v").setText(value);
    }
    static void numbers(ScriptVariable& table, const char* key, std::initializer_list<float> values)
    {
        ScriptVariable& cells = table.appendChild(key);
        for (const float value : values)
            cells.appendChild("v").setNumber(value);
    }
    // What was logged apart from the font's picture, which tests do without.
    int32_t styleMessages()
    {
        int32_t count = 0;
        // Adds one for a record that does not contain "texture [".
        for (int32_t i = 0; i < log->recordCount(); ++i)
            count += log->record(i).text.find("texture [") == std::string::npos ? 1 : 0;
        return count;
    }
    bool style(StillFrameScriptDataItem& item, const char* name) { return setItemStyle(item, &fonts(), &globals, name); }

    ScriptVariable globals {"root"};
};

TEST_F(StillFrameTextStyleTest, ARowSetsColourShadowAndSizeOfATextItem)
{
    StillFrameScriptDataItem& item = textItem("label", 0.0f);
    ASSERT_TRUE(setNarrow(item, "ab"));
    // One line at size 1: cell height 20 plus line gap 4.
    ASSERT_EQ(item.height, 24.0f);
    EXPECT_TRUE(style(item, "menu.button"));
    EXPECT_EQ(item.text.styleName, "menu.button");
    // Colour channels are stored halved, 1.0 as 0.5 and 0.5 as 0.25, while alpha is kept as given.
    EXPECT_FLOAT_EQ(item.colour.r, 0.5f);
    EXPECT_FLOAT_EQ(item.colour.g, 0.25f);
    EXPECT_FLOAT_EQ(item.colour.b, 0.0f);
    EXPECT_FLOAT_EQ(item.colour.a, 0.8f);
    EXPECT_FLOAT_EQ(item.shadowColour.a, 0.7f);
    EXPECT_FLOAT_EQ(item.shadowDx, 3.0f);
    // Laid out again at size 2 in the width the first text took: it wraps.
    EXPECT_FLOAT_EQ(item.text.fontSize, 2.0f);
    // At size 2 "ab" needs 44 units in the 22 kept from the first layout, which gives two lines of
    // 24 x 2 = 48.
    EXPECT_FLOAT_EQ(item.height, 96.0f);
    EXPECT_EQ(item.text.narrow, "ab");

    // An item without text takes no text keys.
    StillFrameScriptDataItem& plain = textItem("plain", 10.0f);
    EXPECT_TRUE(style(plain, "menu.button"));
    EXPECT_FLOAT_EQ(plain.colour.r, 0.5f);
    // The colour is taken, but the size of 2 in the same row is passed over.
    EXPECT_FLOAT_EQ(plain.text.fontSize, 1.0f);
}

TEST_F(StillFrameTextStyleTest, VariantsOfTheCurrentStyle)
{
    StillFrameScriptDataItem& item = textItem("label", 0.0f);
    ASSERT_TRUE(setNarrow(item, "ab"));
    // The steps run in order on one item. "#hover" adds a variant to the current style and "#"
    // drops it. "#missing" fails yet is still remembered, and the next "#hover" replaces that
    // suffix instead of being appended to it.
    const struct {
        const char* name;
        bool result;
        const char* styleAfter;
        float red;
    } steps[] = {
        {"menu.button", true, "menu.button", 0.5f},
        {"#hover", true, "menu.button#hover", 0.5f},
        {"#", true, "menu.button", 0.5f},
        {"#missing", false, "menu.button#missing", 0.5f},
        {"#hover", true, "menu.button#hover", 0.5f},
    };
    for (const auto& step : steps) {
        // Cleared per step so that the count below belongs to this step; a missing variant is
        // refused without a message.
        log->clear();
        EXPECT_EQ(style(item, step.name), step.result) << step.name;
        EXPECT_EQ(item.text.styleName, step.styleAfter) << step.name;
        EXPECT_EQ(styleMessages(), 0) << step.name;
    }
    // The hover row's hex: red, halved; alpha 1.
    EXPECT_FLOAT_EQ(item.colour.g, 0.0f);
    EXPECT_FLOAT_EQ(item.colour.a, 1.0f);

    StillFrameScriptDataItem& unstyled = textItem("unstyled", 0.0f);
    // A variant needs a current style to build on, and without one it is refused, again silently.
    EXPECT_FALSE(style(unstyled, "#hover"));
    EXPECT_EQ(styleMessages(), 0);
    // A null name is a success that forgets the current style.
    EXPECT_TRUE(style(item, nullptr));
    EXPECT_EQ(item.text.styleName, "");
}

TEST_F(StillFrameTextStyleTest, RefusalsAreLogged)
{
    // The refusals follow the lookup: a name without both group and row, an unknown table, an
    // unknown row, and last a row that is found but holds a bad colour.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"menu", "Stillframe: invalid style name [menu] for stillframe [label]"},
        {".button", "Stillframe: invalid style name [.button] for stillframe [label]"},
        {"other.button", "Stillframe: Can't find style [other.button] for stillframe [label]"},
        {"menu.nothing", "Stillframe: Can't find sub-style [nothing] for stillframe [label]"},
        {"menu.broken", "Fail execute string func [color.setRGBText] for stillframe [label]"},
    };
    StillFrameScriptDataItem& item = textItem("label", 0.0f);
    ASSERT_TRUE(setNarrow(item, "ab"));
    for (const auto& c : cases) {
        // Cleared so that a message from an earlier case cannot satisfy this one.
        log->clear();
        EXPECT_FALSE(style(item, c.name)) << c.name;
        EXPECT_TRUE(logged(c.message)) << c.name;
    }
    log->clear();
    // Without a variable root the table lookup itself fails, and the message names the table's
    // path without the row.
    EXPECT_FALSE(setItemStyle(item, &fonts(), nullptr, "menu.button"));
    EXPECT_TRUE(logged("\n\nCan't find script variable [globals.style.text.menu]"));
}

} // namespace
} // namespace kv
