// The layer's root builds what it owns when the render core initializes it,
// follows the log once a frame, and lets everything go on release.
#include "ui/StillFrameFixture.h"

#include "core/log/Logger.h"
#include "ui/ScreenConsole.h"
#include "ui/ScreenLogView.h"
#include "ui/UnicodeInputBox.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameCoreTest : public test::StillFrameFixture, public testing::Test {
protected:
    void TearDown() override { render.release(); }
};

TEST_F(StillFrameCoreTest, TheRootBuildsItsPartsFollowsTheLogAndReleasesThemAll)
{
    ASSERT_TRUE(ready());
    ASSERT_NE(layer->data(), nullptr);
    ASSERT_NE(layer->logView(), nullptr);
    ASSERT_NE(layer->console(), nullptr);
    ASSERT_NE(layer->textInput(), nullptr);
    EXPECT_NE(layer->flags() & RenderLayer2D::FLAG_INITIALIZED, 0u);
    // Until edits exist the box takes nothing, so keys go on to the items.
    EXPECT_FALSE(layer->textInput()->onKey(6, true));
    EXPECT_FALSE(layer->textInput()->onChar(u'a'));

    logger().info("one more line");
    layer->update(game.step(0.1));
    EXPECT_EQ(layer->logView()->position(), logger().recordCount());
    logger().info("and another");
    EXPECT_LT(layer->logView()->position(), logger().recordCount());

    layer->release();
    EXPECT_EQ(layer->data(), nullptr);
    EXPECT_EQ(layer->logView(), nullptr);
    EXPECT_EQ(layer->console(), nullptr);
    EXPECT_EQ(layer->textInput(), nullptr);
    EXPECT_EQ(layer->flags(), 0u);
    // A released layer's frame does nothing.
    layer->update(game.step(0.1));
}

} // namespace
} // namespace kv
