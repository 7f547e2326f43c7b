// kvscene's plain sprite descriptions: what a game maker writes by hand
// becomes the .sprite file the engine reads, each field in its element; and
// each mistake is named by its line, with nothing written.
#include "core/log/Logger.h"
#include "kvscene/PlainSpriteSource.h"
#include "scene/sprite/KvModelSprite.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Compiles sprite text in memory with compilePlainSprite. The first test rewinds the bytes and
// loads them through KvModelSprite::create, then checks the elements of the loaded model; the
// second feeds in short faulty texts and checks only the problems reported.
TEST(PlainSpriteSource, ADescriptionReachesTheEngineAsASpriteModel)
{
    ScopedLogger log;
    // An element line opens an element, and the lines after it describe that element until the
    // next one opens. Comments, blank lines and indentation add nothing to the model.
    SceneSourceResult compiled = compilePlainSprite(
        "# the chart\n"
        "element background chart-paper\n"
        "  place 0 0 640 480\n"
        "\n"
        "element route chart-route\n"
        "  place 120 -80 200 160\n"
        "  depth -1.5\n"
        "  animated\n"
        "  flags 16\n");
    ASSERT_TRUE(compiled.written);
    ASSERT_EQ(compiled.problems, std::vector<std::string>{});
    (void)compiled.bytes.setPosition(0);
    std::unique_ptr<KvModelSprite> model;
    ASSERT_GT(KvModelSprite::create(compiled.bytes, model), 0) << log->lastText();
    ASSERT_EQ(model->elementCount(), 2);
    // Elements keep the order of the text, so index 1 is the second one described.
    const SpriteElement& route = model->elementAt(1);
    EXPECT_STREQ(route.id, "route");
    EXPECT_STREQ(route.texture, "chart-route");
    EXPECT_EQ(route.x, 120);
    EXPECT_EQ(route.y, -80);
    EXPECT_EQ(route.dx, 200);
    EXPECT_EQ(route.dy, 160);
    EXPECT_EQ(route.depth, -1.5f);
    // The animated line and the flags line add up: the number is combined with the animated bit
    // and does not replace it.
    EXPECT_EQ(route.flags, SPRITE_ELEMENT_ANIMATED | 16u);
    // The first element keeps its own width of 640 after the second sets 200.
    EXPECT_EQ(model->elementAt(0).dx, 640);
}

TEST(PlainSpriteSource, EachMistakeIsNamedByItsLine)
{
    // 128 characters, one more than an id or a texture may hold.
    const std::string longName(128, 'a');
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"place 0 0 1 1\n", "line 1: [place] before the first element line"},
        {"element\n", "line 1: element takes <id> [<texture>]"},
        {"element a b c\n", "line 1: element takes <id> [<texture>]"},
        {"element " + longName + "\n", "line 1: element ids and textures hold at most 127 characters"},
        {"element a " + longName + "\n", "line 1: element ids and textures hold at most 127 characters"},
        {"element Door\n", "line 1: element id [Door] is not in lower case: sprites would never find it"},
        {"element a\nelement a\n", "line 2: element [a] is described twice"},
        {"element a\n place 0 0 1\n", "line 2: place takes <x> <y> <dx> <dy>, whole numbers from -32768 to 32767"},
        {"element a\n place 0 0 1 32768\n",
         "line 2: place takes <x> <y> <dx> <dy>, whole numbers from -32768 to 32767"},
        {"element a\n place 0 0 1.5 2\n", "line 2: place takes <x> <y> <dx> <dy>, whole numbers from -32768 to 32767"},
        {"element a\n depth deep\n", "line 2: depth takes one number"},
        {"element a\n animated yes\n", "line 2: animated takes nothing"},
        {"element a\n flags -1\n", "line 2: flags takes a whole number of 0 or more"},
        {"element a\n size 1 1\n", "line 2: unknown line [size]: place, depth, animated, has-alpha or flags"},
    };
    for (const auto& c : cases) {
        SceneSourceResult compiled = compilePlainSprite(c.text);
        // Equality with a one-entry list also rules out a second message caused by the first
        // mistake.
        EXPECT_EQ(compiled.problems, std::vector<std::string>{c.problem}) << c.text;
    }
}

} // namespace
} // namespace kv
