// The picture blend's still frame on the 2D effect layer: made full screen
// with the copied frame, faded by colour, gone when deleted, and harmless
// when a loaded game has none.
#include "render/frame/RenderLayer2D.h"
#include "scene/PictureEffectLayer.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

namespace kv {
namespace {

// Keeps what is set on it in plain fields, where the test can read it back; setOrder() drops its
// value, as nothing here looks at the order.
struct PictureTestItem final : RenderLayerItem {
    virtual ~PictureTestItem() = default;
    void setRectangle(float x, float y, float width, float height) override { rectangle = {x, y, width, height}; }
    void setColour(float red, float green, float blue, float alpha) override { colour = {red, green, blue, alpha}; }
    void clearFlags(uint32_t bits) override { flags &= ~bits; }
    void setOrder(int32_t) override {}
    void setImageFlags(uint32_t set, uint32_t clear) override { imageFlags = (imageFlags | set) & ~clear; }
    bool loadImage(const char* name) override
    {
        image = name;
        return true;
    }

    std::array<float, 4> rectangle{};
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t flags = 0;
    // Starts with the low eight bits on so that a cleared bit shows: 0xFF with 0x4 and 0x8 taken
    // away is 0xF3. Setting one of these eight would leave no trace.
    uint32_t imageFlags = 0xFF;
    std::string image;
};

class PictureTestLayer final : public RenderLayer2D {
public:
    void initialize(RenderCore&) override {}
    uint32_t flags() const override { return 0; }
    void setFlags(uint32_t) override {}
    bool render(int32_t) override { return true; }
    bool allocateDevice() override { return true; }
    bool restoreDevice() override { return true; }
    void releaseDevice() override {}
    void clear() override { items.clear(); }
    void release() override {}
    RenderLayerItem* find(const char* name) override
    {
        const auto found = items.find(name);
        return found == items.end() ? nullptr : &found->second;
    }
    RenderLayerItem* create(const char* name) override
    {
        // A taken name gets null, so a second show() can't simply create the same name again; it
        // has to find the item that is there or delete it first.
        if (items.count(name) != 0)
            return nullptr;
        return &items[name];
    }
    void deleteByName(const char* name) override { items.erase(name); }
    bool drawQuad() override { return true; }

    // A map leaves its nodes in place when others come or go, so the pointers from find() and
    // create(), and the reference the test takes, hold until that name is erased.
    std::map<std::string, PictureTestItem> items;
};

TEST(PictureEffectLayer, StillFrameCoversTheScreenFadesAndGoes)
{
    PictureTestLayer layer;
    PictureEffectLayer pictures(&layer);
    ASSERT_TRUE(pictures.show("camera_blend", "procScreenShot"));
    const PictureTestItem& item = layer.items.at("camera_blend");
    EXPECT_EQ(item.rectangle, (std::array<float, 4>{0.0f, 0.0f, 1024.0f, 768.0f}));
    EXPECT_EQ(item.imageFlags, 0xF3u) << "image bits 0x4 and 0x8 cleared";
    EXPECT_EQ(item.image, "procScreenShot");
    pictures.setColour("camera_blend", 0.25f, 0.25f, 0.25f, 0.5f);
    EXPECT_EQ(item.colour, (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.5f}));
    ASSERT_TRUE(pictures.show("camera_blend", "procScreenShot")) << "a second cut takes the item over";
    EXPECT_EQ(layer.items.size(), 1u);
    // Read through the reference taken after the first show(), which would dangle if the second
    // one deleted the item and made a new one.
    EXPECT_EQ(item.colour, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f})) << "at full weight again";
    pictures.remove("camera_blend");
    // The item reference is dead once its node is erased, so from here on only the map is looked
    // at.
    EXPECT_TRUE(layer.items.empty());
    pictures.setColour("camera_blend", 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(layer.items.empty()) << "no item made by fading one that is gone";
}

TEST(PictureEffectLayer, WithoutALayerNothingIsShown)
{
    PictureEffectLayer pictures(nullptr);
    EXPECT_FALSE(pictures.show("camera_blend", "procScreenShot"));
    // Neither this call nor remove() returns anything to check; the test passes when both come
    // back without using the null layer.
    pictures.setColour("camera_blend", 1.0f, 1.0f, 1.0f, 1.0f);
    pictures.remove("camera_blend");
}

} // namespace
} // namespace kv
