// The script classes Image and StillFrame: the globals, items created,
// changed and deleted from Lua, and an item's handle outliving the item.
#include "ui/StillFrameFixture.h"

#include "core/script/LuaTestState.h"
#include "core/util/ColorScript.h"
#include "core/volume/IntersectionHelper.h"
#include "core/volume/IntersectionScript.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameScript.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameScriptTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        registerStillFrameScript(lua.L(), *layer);
        registerColorScript(lua.L());
    }
    void TearDown() override { render.release(); }
    std::string eval(const std::string& code) { return lua.eval(code); }

    test::LuaTestState lua;
};

TEST_F(StillFrameScriptTest, TheGlobalsAndTheRootItem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"return stillframe:classof()", "StillFrame"},
        {"return window:classof()", "Image"},
        {"return window:getName()", "camera"},
        {"return window.width .. 'x' .. window.height", "1024x768"},
        {"return stillframe:count()", "0"},
        {"return stillframe:get('camera')", "nil"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(eval(code), expected) << code;
}

TEST_F(StillFrameScriptTest, ItemsAreMadeChangedAndDeletedFromScripts)
{
    ASSERT_EQ(lua.run(R"(
        local item = stillframe:create("Sign")
        item.x, item.y, item.width, item.height = 10, 20, 100, 50
        item.angle, item.rx, item.ry, item.order = 45, 2, 3, 7
        item.wrap_imageU = true
        item.visible = false
        local colour = item.color
        colour.a = 0.5
        item.color = colour
        assert(item:set("procwhitemap"))
        assert(item:setMask("procspecularmap"))
    )"), "");
    StillFrameScriptDataItem* item = data().find("sign");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->x, 10.0f);
    EXPECT_EQ(item->height, 50.0f);
    EXPECT_EQ(item->angle, 45.0f);
    EXPECT_EQ(item->ry, 3.0f);
    EXPECT_EQ(item->order, 7);
    EXPECT_FALSE(item->visible());
    EXPECT_EQ(item->colour.a, 0.5f);
    EXPECT_EQ(item->colour.r, 0.5f);
    EXPECT_EQ(item->image.flags, StillFrameImageSource::WRAP_U);
    EXPECT_EQ(item->image.texture->name(), "procwhitemap");
    EXPECT_EQ(item->mask.texture->name(), "procspecularmap");

    EXPECT_EQ(eval("return stillframe:get('SIGN').wrap_imageU"), "true");
    EXPECT_EQ(eval("return stillframe:test('sign')"), "true");
    EXPECT_EQ(lua.run("stillframe:delete(stillframe:get('sign'))"), "");
    EXPECT_EQ(data().count(), 0);
    EXPECT_EQ(eval("return stillframe:create('other') ~= nil"), "true");
    EXPECT_EQ(lua.run("stillframe:delete('OTHER')"), "");
    EXPECT_EQ(data().count(), 0);
}

TEST_F(StillFrameScriptTest, AHandleToADeletedItemIsAScriptErrorNotADanglingItem)
{
    ASSERT_EQ(lua.run("kept = stillframe:create('kept')"), "");
    data().deleteByName("kept");
    const std::string answer = eval("return kept.x");
    EXPECT_EQ(answer.rfind("error:", 0), 0u) << answer;
    // A new item of the same name is another item.
    ASSERT_NE(data().create("kept"), nullptr);
    EXPECT_EQ(eval("return kept.x").rfind("error:", 0), 0u);
}

TEST_F(StillFrameScriptTest, FramesBelongToTheirItemAndDieWithIt)
{
    ASSERT_EQ(lua.run(R"(
        local item = stillframe:create("strip")
        frame = item.frame
        frame.sx = 0.5
        item.mask_frame.dy = 0.25
        item.anim_frames = 4
        mask = item.mask_frame
    )"), "");
    const StillFrameScriptDataItem& item = *data().find("strip");
    EXPECT_EQ(item.image.sx, 0.5f);
    EXPECT_EQ(item.mask.dy, 0.25f);
    EXPECT_EQ(item.image.animFrames, 4);
    EXPECT_EQ(eval("return frame:classof() .. mask.dy"), "Frame0.25");
    data().deleteByName("strip");
    for (const char* code : {"return frame.sx", "return mask.dy"})
        EXPECT_EQ(eval(code).rfind("error:", 0), 0u) << code;
}

TEST_F(StillFrameScriptTest, APostEffectDrawsWithItsPowerOnlyOnADetailedDevice)
{
    ASSERT_EQ(lua.run(R"(
        local item = stillframe:create("photo")
        assert(item:setEffect("Sepia"))
        assert(not item:setEffect("blur"))
        item.power = 0.75
    )"), "");
    EXPECT_TRUE(logged("Invalid post-effect name for sf [photo]. POssible values: [none] [bw] [sepia]"));
    const StillFrameScriptDataItem& item = *data().find("photo");
    EXPECT_EQ(item.postEffect, StillFrameScriptDataItem::POST_EFFECT_SEPIA) << "a bad name changes nothing";
    struct Case {
        float power;
        bool effects;
        int32_t shaderMode;
        float shaderParam;
        const char* what;
    };
    const Case cases[] = {
        {0.75f, true, 2, 0.75f, "sepia at three quarters"},
        {0.75f, false, 0, 0.0f, "a device without details draws it plain"},
        {0.0f, true, 0, 0.0f, "no power is no effect"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(lua.run("stillframe:get('photo').power = " + std::to_string(c.power)), "");
        const StillFrameDrawItem record = item.drawRecord(c.effects);
        EXPECT_EQ(record.key.shaderMode, c.shaderMode) << c.what;
        EXPECT_EQ(record.key.shaderParam, c.shaderParam) << c.what;
    }
}

TEST_F(StillFrameScriptTest, AnIntersectionRectangleIsSetUpFromAnItemGrownByItsMargins)
{
    IntersectionHelper helper;
    registerIntersectionScript(lua.L(), helper, addIntersectionItemSetup);
    ASSERT_EQ(lua.run(R"(
        local item = stillframe:create("sign")
        item.x, item.y, item.width, item.height, item.angle = 10, 20, 100, 50, 30
    )"), "");
    const std::pair<const char*, const char*> cases[] = {
        {"local r = intersect.box1; local done = r:setup(stillframe:get('sign'), 2, 3) "
         "return tostring(done) .. ' ' .. r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height .. ',' .. r.angle",
            "true 8,17,104,56,30"},
        {"local r = IntersectionHelperData2D() r.x = 5 local done = r:setup(nil, 1, 1) "
         "return tostring(done) .. ' ' .. r.x",
            "false 5"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(eval(code), expected) << code;
    EXPECT_TRUE(logged("Can't setup intersection helper: object pointer nul or invalid"));
    // A deleted item is a script error, not a read of freed memory.
    ASSERT_EQ(lua.run("held = stillframe:get('sign') stillframe:delete('sign')"), "");
    EXPECT_NE(lua.run("intersect.box1:setup(held, 1, 1)"), "");
}

} // namespace
} // namespace kv
