// Model files for the tests, made by kvmodel's writer from its text form.
#pragma once

#include "core/log/Logger.h"
#include "core/resource/ResourceGame.h"
#include "core/stream/MemoryStream.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelDataManager.h"
#include "scene/light/SceneModelLight.h"
#include "support/PackageGame.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace kv::test {

// The source of a small skinned model with every kind of record.
inline const char* const KEEPER_LIKE_SOURCE = R"(
position 1 0 2
texture-set 1
lightset day keeper_day
lightset nighttime keeper_night
rule idle stand 1.0 1
rule idle look 0.5 3
rule walk step 1.5
element body casts
lod 0 limb 20 0.1
lod 1 limb 12 0.15
lod 2 limb 4 0.5
extra 7 8 9
element head_hide receives
lod 0 box 0.3 0.3 0.3
lod 1 cylinder 0.2 0.3 8
lod 2 plane 0.3 0.3
light lamp 0 2 0 5
particle Flame Fire_Small root 0 1 0 0.1 0.1 0.1
zone talk root 0 1 1 0.5 0.5 0.5
zone open root 0 1 0 0.5 0.5 0.5
)";

// A lantern: one element with a light and a smoke effect hung on the model
// itself (the bone named after its data). Its texture, like the crate's, is
// one the engine makes itself.
inline const char* const LANTERN_LIKE_SOURCE = R"(
element glass casts
material kind 3 texture procwhitemap weight 1
lod 0 cylinder 0.1 0.3 16
lod 1 cylinder 0.1 0.3 8
lod 2 box 0.2 0.3 0.2
light lamp 0 0.15 0 4 lantern
particle smoke lighthouse_smoke lantern 0 0.32 0 0.2 0.2 0.2
)";

// A crate: one rigid box, nothing hung on it.
inline const char* const CRATE_LIKE_SOURCE = R"(
element box
material kind 3 texture procwhitemap weight 1
lod 0 box 0.8 0.8 0.8
lod 1 box 0.8 0.8 0.8
lod 2 box 0.8 0.8 0.8
)";

inline std::unique_ptr<KvModelDefault> modelFromSource(const std::string& text)
{
    ModelSourceResult source = parseModelSource(text);
    EXPECT_TRUE(source.model) << source.error;
    return std::move(source.model);
}

// The header and data files of a model, with the fields given.
struct ModelFileBytes {
    MemoryStream header;
    MemoryStream data;
};

inline std::unique_ptr<ModelFileBytes> writeModelFileBytes(const KvModelDefault& model,
                                                           const ModelFileFields& fields = {})
{
    auto bytes = std::make_unique<ModelFileBytes>();
    EXPECT_GT(writeModelHeader(model, bytes->header, fields), 0);
    EXPECT_GT(writeModelData(model, bytes->data, fields), 0);
    (void)bytes->header.setPosition(0);
    (void)bytes->data.setPosition(0);
    return bytes;
}

// The model files of `models` ({name, text form}) in `game`'s sources, as
// models/<name>.mh4 and models/<name>.mx4.
inline void looseModelFiles(const PackageGame& game,
    std::initializer_list<std::pair<const char*, const char*>> models)
{
    for (const auto& [name, source] : models) {
        std::unique_ptr<KvModelDefault> model = modelFromSource(source);
        ASSERT_TRUE(model) << name;
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*model);
        game.loose(std::string("models/") + name + ".mh4", contentsOf(files->header));
        game.loose(std::string("models/") + name + ".mx4", contentsOf(files->data));
    }
}

// Model files carry the scene's light records: the tests register their
// reader as the game does.
class ModelFileTest : public ::testing::Test {
protected:
    void SetUp() override { KvModel::setKinds(&sceneModelKinds()); }
    void TearDown() override { KvModel::setKinds(nullptr); }
    ScopedLogger log_;
};

// A packed game folder with the keeper-like model's files ("keeper.mh4" and
// "keeper.mx4"), opened before each test, where a model data manager finds
// them as the game's does.
class KeeperFilesTest : public ModelFileTest {
protected:
    void SetUp() override
    {
        ModelFileTest::SetUp();
        std::unique_ptr<KvModelDefault> keeper = modelFromSource(KEEPER_LIKE_SOURCE);
        ASSERT_TRUE(keeper);
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*keeper);
        game.file("keeper.mh4", contentsOf(files->header));
        game.file("keeper.mx4", contentsOf(files->data));
        addFiles();
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }
    // Other files of the folder, added before it is packed.
    virtual void addFiles() {}

    // The keeper's entry of `models` with its header read; null, reported,
    // when the header cannot be read.
    ResourceEntry* openKeeper(ModelDataManager& models)
    {
        ResourceEntry* entry = models.findOrCreate("keeper", true);
        if (!entry || !entry->slot().loadHeader(nullptr)) {
            ADD_FAILURE() << "the keeper's header: " << game.log->lastText();
            return nullptr;
        }
        return entry;
    }
    // The model data of an entry whose header is read, or null.
    static KvModelDefault* modelOf(ResourceEntry& entry)
    {
        KvModelData* data = ModelDataManager::dataOf(entry);
        return data ? dynamic_cast<KvModelDefault*>(data->model()) : nullptr;
    }

    ResourceGame game;
};

} // namespace kv::test
