// What an item's image and mask load: the same picture again costs nothing,
// empty names are refused by kind, and a missing picture is no failure.
#include "ui/StillFrameFixture.h"

#include "render/resource/texture/TextureRef.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameImageSourceTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ready()); }
    void TearDown() override { render.release(); }
};

TEST_F(StillFrameImageSourceTest, TheSamePictureAgainLoadsNothingCapitalsOrAnotherVariantReload)
{
    StillFrameScriptDataItem* item = data().create("item");
    ASSERT_TRUE(item->loadImage("procwhitemap"));
    TextureRef& texture = *item->image.texture;
    struct Case {
        const char* name;
        int32_t variant;
        bool reloads;
        const char* what;
    };
    const Case cases[] = {
        {"procwhitemap", 0, false, "the same name and variant"},
        {"ProcWhiteMap", 0, true, "capitals"},
        {"procwhitemap", 0, false, "lower case again, as stored"},
        {"procwhitemap", 2, true, "another variant"},
    };
    for (const Case& c : cases) {
        texture.setAlpha(7); // a setup clears it: the mark of a reload
        ASSERT_TRUE(item->loadVariant(c.name, c.variant)) << c.what;
        EXPECT_EQ(texture.alpha() != 7, c.reloads) << c.what;
        EXPECT_NE(texture.currentHandler(), nullptr) << c.what;
        EXPECT_EQ(item->image.variant, c.variant) << c.what;
    }
}

TEST_F(StillFrameImageSourceTest, EmptyNamesAreRefusedByKindAndMissingPicturesAreNoFailure)
{
    StillFrameScriptDataItem* item = data().create("item");
    struct Case {
        bool (StillFrameScriptDataItem::*load)(const char*);
        const char* kind;
    };
    const Case cases[] = {
        {&StillFrameScriptDataItem::loadImage, "texture"},
        {&StillFrameScriptDataItem::loadAnimation, "animated texture"},
        {&StillFrameScriptDataItem::loadVideo, "video"},
        {&StillFrameScriptDataItem::loadMask, "texture"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE((item->*c.load)("")) << c.kind;
        EXPECT_TRUE(logged(std::string("Can't set empty ") + c.kind + " name for stillframe [item]")) << c.kind;
    }
    EXPECT_TRUE(item->loadImage("no_such_picture"));
    EXPECT_EQ(item->image.texture->currentHandler(), nullptr);
    EXPECT_FALSE(item->drawable());
    // Nothing to read: the alpha test over it hits.
    item->flags |= StillFrameScriptDataItem::FLAG_ALPHA_TEST;
    EXPECT_TRUE(item->hitTest(32.0f, 32.0f));
}

} // namespace
} // namespace kv
