// Text styles on items without text: a style row names the item's particle
// effect and sets its pause, mask power, mask and the item effects it
// follows; a refused key fails the style with a message.
#include "ui/StillFrameWorldFake.h"
#include "ui/TextFontFixture.h"

#include "core/variables/ScriptVariable.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameEffect.h"
#include "ui/StillFrameTextStyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

// Feeds style tables built in memory to setItemStyle and checks what they leave in an item's
// particles. A Key pairs a column name with a deferred write; table() stores such keys under
// "style.text.<group>" in globals, and the style name "<group>.fx" then picks the row. Tables,
// items and log records pile up within a test, so the cases use distinct group and item names
// instead of clearing anything. The first test covers items without text, the second an item that
// gets its effect first and its text afterwards.
class StillFrameStyleParticlesTest : public test::TextFontsOn<test::StillFrameWorldFixture>, public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, though TearDown still runs.
    void SetUp() override { ASSERT_TRUE(ready()); }
    void TearDown() override { render.release(); }

    // A cell of the style's one row "fx", as the style table's column.
    struct Key {
        const char* key;
        // The write is deferred because the cell does not exist until table() appends it.
        std::function<void(ScriptVariable&)> set;
    };
    // The lambda keeps the pointer and not a copy of the characters, so pass literals or strings
    // that outlive table().
    static Key text(const char* key, const char* value)
    {
        return {key, [value](ScriptVariable& cell) { cell.setText(value); }};
    }
    static Key number(const char* key, float value)
    {
        return {key, [value](ScriptVariable& cell) { cell.setNumber(value); }};
    }
    static Key flag(const char* key, bool value)
    {
        return {key, [value](ScriptVariable& cell) { cell.setBool(value); }};
    }
    // The table "style.text.<group>" with the row "fx" holding the keys.
    void table(const std::string& group, const std::vector<Key>& keys)
    {
        // A fatal assertion leaves table() but not the calling test, which would go on without the
        // table.
        ASSERT_TRUE(globals.create(("style.text." + group).c_str()));
        ScriptVariable& made = *globals.get(("style.text." + group).c_str());
        // "fx" is the first cell of the name column, and the other columns get one cell, so the
        // row is matched by position and not by the cell name "v".
        made.appendChild("name").appendChild("fx").setText("fx");
        for (const Key& key : keys)
            key.set(made.appendChild(key.key).appendChild("v"));
    }

    ScriptVariable globals {"root"};
};

TEST_F(StillFrameStyleParticlesTest, AStyleRowSetsTheParticleOfAnItemWithoutText)
{
    struct Case {
        const char* group;
        const char* item;
        std::vector<Key> keys;
        bool accepted;
        // Effect names come out in lower case: "Smoke_BG" is expected back as "smoke_bg".
        const char* made; // the effect's name afterwards, or null for none
        std::function<void(StillFrameScriptDataItem&)> check;
        const char* message;
    };
    // Stands in for a missing check, since calling an empty std::function throws.
    const auto none = [](StillFrameScriptDataItem&) {};
    const Case cases[] = {
        {"made", "smoke", {text("particle", "Smoke_BG")}, true, "smoke_bg", none, nullptr},
        {"paused", "paused", {text("particle", "sparks"), flag("particle_pause", true)}, true, "sparks",
            [](StillFrameScriptDataItem& item) {
                EXPECT_TRUE(static_cast<test::StillFrameParticleFake*>(item.particles.system.get())->isPaused);
            },
            nullptr},
        {"power", "power", {text("particle", "sparks"), number("particle_power", 0.75f)}, true, "sparks",
            [](StillFrameScriptDataItem& item) { EXPECT_FLOAT_EQ(item.particles.maskPower, 0.75f); }, nullptr},
        {"ties", "ties",
            {text("particle", "sparks"), text("particle_play_effect", "Show"),
                text("particle_pause_effect", "hide")},
            true, "sparks",
            [](StillFrameScriptDataItem& item) {
                // The second argument picks the list: true asks for effects that play the
                // particle, false for those that pause it. "Show" was given as a play effect, so
                // it matches with true and not with false.
                EXPECT_TRUE(item.particles.testEffect(STILLFRAME_EFFECT_SHOW, true));
                EXPECT_TRUE(item.particles.testEffect(STILLFRAME_EFFECT_HIDE, false));
                EXPECT_FALSE(item.particles.testEffect(STILLFRAME_EFFECT_SHOW, false));
            },
            nullptr},
        // The item's own picture, by its name, is the mask.
        {"mask", "procwhitemap", {text("particle", "sparks"), flag("particle_mask", true)}, true, "sparks",
            [](StillFrameScriptDataItem& item) {
                // The box is named after the white map, so the mask lookup by item name finds a
                // real texture.
                EXPECT_NE(item.particles.mask.texture->currentHandler(), nullptr);
            },
            nullptr},
        // Without an effect the other particle keys change nothing.
        {"loose", "loose", {number("particle_power", 0.5f), text("particle_play_effect", "bogus")}, true, nullptr,
            [](StillFrameScriptDataItem& item) { EXPECT_FLOAT_EQ(item.particles.maskPower, 0.0f); }, nullptr},
        {"missing", "missing", {text("particle", "Missing")}, false, nullptr, none,
            "Fail execute string func [this->particle.setParticle] for stillframe [missing]"},
        {"badtie", "badtie", {text("particle", "sparks"), text("particle_play_effect", "bogus")}, false, "sparks",
            none, "Fail execute string func [particle.setEffect] for stillframe [badtie]"},
    };
    for (const Case& c : cases) {
        table(c.group, c.keys);
        StillFrameScriptDataItem* item = box(c.item, 0.0f, 0.0f, 64.0f, 64.0f);
        ASSERT_NE(item, nullptr) << c.group;
        // No fonts are passed, as nothing here has text to lay out. The item data goes in as the
        // last argument.
        EXPECT_EQ(setItemStyle(*item, nullptr, &globals, (std::string(c.group) + ".fx").c_str(), &data()),
            c.accepted)
            << c.group;
        // A refused row may still have made its effect: "badtie" fails on the play effect but
        // keeps "sparks", so nothing is rolled back.
        if (c.made) {
            ASSERT_NE(item->particles.system, nullptr) << c.group;
            EXPECT_EQ(static_cast<test::StillFrameParticleFake*>(item->particles.system.get())->name, c.made)
                << c.group;
        } else {
            EXPECT_EQ(item->particles.system, nullptr) << c.group;
        }
        c.check(*item);
        if (c.message) {
            // The log is not cleared between cases; the item name inside the message ties it to
            // this one.
            EXPECT_TRUE(logged(c.message)) << c.message;
        }
    }
}

// A refused colour ends the style there: the particle keys after it are not
// applied to an item that has both text and an effect.
TEST_F(StillFrameStyleParticlesTest, ARefusedColourStopsBeforeTheParticleKeys)
{
    table("lit", {text("particle", "sparks")});
    // Five hex digits are refused, and the mask power sits in the same row to show whether the
    // style went on.
    table("broken", {text("hex", "12345"), number("particle_power", 0.5f)});
    table("fine", {text("hex", "FF0000"), number("particle_power", 0.5f)});
    addFont("console", simpleTestFont());
    StillFrameScriptDataItem* item = box("label", 0.0f, 0.0f, 64.0f, 64.0f);
    ASSERT_NE(item, nullptr);
    // The effect is attached while the item has no text; the text follows, so both are present
    // when the broken style arrives.
    ASSERT_TRUE(setItemStyle(*item, &fonts(), &globals, "lit.fx", &data()));
    ASSERT_NE(item->particles.system, nullptr);
    ASSERT_TRUE(setNarrow(*item, "ab", 1.0f, "console"));
    ASSERT_FALSE(item->glyphs.empty());

    EXPECT_FALSE(setItemStyle(*item, &fonts(), &globals, "broken.fx", &data()));
    EXPECT_TRUE(logged("Fail execute string func [color.setRGBText] for stillframe [label]"));
    EXPECT_FLOAT_EQ(item->particles.maskPower, 0.0f);
    EXPECT_TRUE(setItemStyle(*item, &fonts(), &globals, "fine.fx", &data()));
    // The same power with a valid colour does arrive, so the 0 above came from the refusal and not
    // from the item having text.
    EXPECT_FLOAT_EQ(item->particles.maskPower, 0.5f);
}

} // namespace
} // namespace kv
