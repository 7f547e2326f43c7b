// A .sprite file is model data of type 1: the model header reader makes a
// sprite model for it once the game has registered the scene's model kinds,
// and the sprite model then answers as model data (its body, its export).
// Files come from kvscene's plain sprite description.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlTag.h"
#include "kvscene/PlainSpriteSource.h"
#include "model/data/KvModel.h"
#include "scene/light/SceneModelLight.h"
#include "scene/sprite/KvModelSprite.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr const char* KIND_SPRITE =
    "element background chart-paper\n"
    "  place 0 0 640 480\n"
    "element route chart-route\n"
    "  has-alpha\n";

std::string kindSpriteFile()
{
    SceneSourceResult compiled = compilePlainSprite(KIND_SPRITE);
    EXPECT_TRUE(compiled.written);
    return test::contentsOf(compiled.bytes);
}

class SpriteModelKind : public ::testing::Test {
protected:
    void TearDown() override { KvModel::setKinds(nullptr); }
    ScopedLogger log_;
};

TEST_F(SpriteModelKind, TheHeaderReaderMakesASpriteModelWithTheScenesKinds)
{
    KvModel::setKinds(&sceneModelKinds());
    const std::string bytes = kindSpriteFile();
    MemoryStream stream = test::memoryStreamOf(bytes);
    std::unique_ptr<KvModel> model;
    EXPECT_EQ(KvModel::readHeader(stream, model, "chart"), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->type(), KvModel::TYPE_SPRITE);
    const auto* sprite = dynamic_cast<const KvModelSprite*>(model.get());
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->elementCount(), 2);
    EXPECT_STREQ(sprite->elementAt(1).texture, "chart-route");

    // Written back through the model data's writer, the body is the file's.
    MemoryStream body;
    EXPECT_GT(model->write(body, true), 0);
    EXPECT_EQ(test::contentsOf(body), bytes.substr(KvModelSprite::MODEL_HEADER_BYTES));

    XmlTag root("model-data");
    model->exportXml(root);
    ASSERT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.childAt(0).name(), "model");
    ASSERT_EQ(root.childAt(0).attributes().size(), 1u);
    EXPECT_EQ(root.childAt(0).attributes()[0].value, "sprite");
    ASSERT_EQ(root.childAt(0).childCount(), 1);
    EXPECT_EQ(root.childAt(0).childAt(0).name(), "elements");
    EXPECT_TRUE(model->release());
    EXPECT_EQ(sprite->elementCount(), 0);
}

TEST_F(SpriteModelKind, TheFactoryAnswersEachTypeAsTheKindsAllow)
{
    const struct {
        const ModelKinds* kinds;
        int32_t type;
        bool made;
        const char* what;
    } cases[] = {
        {nullptr, KvModel::TYPE_SPRITE, false, "without the scene's kinds no sprite model is made"},
        {&sceneModelKinds(), KvModel::TYPE_SPRITE, true, "the scene makes sprite models"},
        {&sceneModelKinds(), KvModel::TYPE_GRID, true, "the scene makes path grid models"},
        {&sceneModelKinds(), KvModel::TYPE_DEFAULT, true, "meshes are the model code's own"},
        {&sceneModelKinds(), 3, false, "no type 3"},
    };
    for (const auto& c : cases) {
        KvModel::setKinds(c.kinds);
        std::unique_ptr<KvModel> model = KvModel::create(c.type);
        EXPECT_EQ(static_cast<bool>(model), c.made) << c.what;
        if (model) {
            EXPECT_EQ(model->type(), c.type) << c.what;
        }
    }
}

TEST_F(SpriteModelKind, ASpriteFileLabelledAPathGridIsRefused)
{
    KvModel::setKinds(&sceneModelKinds());
    // A sprite file relabelled as a path grid: the grid reader finds no grid
    // in a sprite's bytes.
    std::string bytes = kindSpriteFile();
    bytes[4] = static_cast<char>(KvModel::TYPE_GRID);
    MemoryStream stream = test::memoryStreamOf(bytes);
    std::unique_ptr<KvModel> model;
    EXPECT_EQ(KvModel::readHeader(stream, model, "grid"), -1);
    EXPECT_FALSE(model);
}

TEST_F(SpriteModelKind, WithoutTheScenesKindsASpriteHeaderIsRefused)
{
    KvModel::setKinds(nullptr);
    const std::string bytes = kindSpriteFile();
    MemoryStream stream = test::memoryStreamOf(bytes);
    std::unique_ptr<KvModel> model;
    EXPECT_EQ(KvModel::readHeader(stream, model, "chart"), -1);
    EXPECT_FALSE(model);
}

} // namespace
} // namespace kv
