// Damaged model files, each made by kvmodel's writer wrong in one place: the
// reader refuses every one with -1 (and no model), without reading past what
// the damage points at.
#include "model/data/KvModelDefault.h"
#include "model/data/ModelFiles.h"

#include <functional>

namespace kv::test {
namespace {

// The damages below rely on what this source holds: two elements, one particle, one zone and no
// light. elements[0] is the body with two levels, elements[1] the lid with a box. A stored count
// of two zones or one light is therefore already one too many.
const char* const FAULT_SOURCE = R"(
element body
lod 0 limb 4 0.5
lod 1 limb 2 1
element lid
lod 0 box 1 1 1
particle smoke smoke root 0 1 0 1 1 1
zone open root 0 1 0 1 1 1
)";

using ModelDamage = std::function<void(KvModelDefault&, ModelFileFields&)>;

// Returns a reference into the model, so a damage done through it is what the writer then stores.
KvMesh& bodyMesh(KvModelDefault& model) { return model.elements[0]->lods[0]; }

// One way to damage a file, used for header and data files alike. The damage either changes the
// model before it is written or sets a field that the writer stores in place of the right value.
struct HeaderFault {
    const char* what;
    ModelDamage damage;
};

TEST_F(ModelFileTest, DamagedHeaderFilesAreRefused)
{
    // The lambdas capture this by reference, so it has to stay alive until the loop below has run
    // them.
    const std::string longName(128, 'n');
    // Wrong counts, types and file magics go through the fields, which makes the file disagree
    // with itself: an elementCount of 1000 is stored while two elements follow. Damage inside an
    // element, bone, part or zone is done to the model instead.
    const HeaderFault cases[] = {
        {"another header magic", [](KvModelDefault&, ModelFileFields& f) { f.headerMagic = 0xFA840098; }},
        {"model type 3", [](KvModelDefault&, ModelFileFields& f) { f.type = 3; }},
        {"model type -1", [](KvModelDefault&, ModelFileFields& f) { f.type = -1; }},
        {"a mesh model labelled a path grid", [](KvModelDefault&, ModelFileFields& f) { f.type = KvModel::TYPE_GRID; }},
        {"a sprite, not made by the model code", [](KvModelDefault&, ModelFileFields& f) { f.type = 1; }},
        {"another property magic", [](KvModelDefault&, ModelFileFields& f) { f.propertyMagic = 0x983FFA06; }},
        {"another element magic", [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->magic = 0x81190FA9; }},
        {"another mesh magic", [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->lods[2].magic = 0x73836506; }},
        {"an element name of 128 bytes", [&](KvModelDefault& m, ModelFileFields&) { m.elements[1]->name = longName; }},
        {"a zone name of 128 bytes", [&](KvModelDefault& m, ModelFileFields&) { m.zones[0].name = longName; }},
        {"a zone bone of 128 bytes", [&](KvModelDefault& m, ModelFileFields&) { m.zones[0].bone = longName; }},
        {"a bone name of 128 bytes", [&](KvModelDefault& m, ModelFileFields&) { bodyMesh(m).bones[1].name = longName; }},
        {"a negative element count", [](KvModelDefault&, ModelFileFields& f) { f.elementCount = -1; }},
        {"more elements than bytes", [](KvModelDefault&, ModelFileFields& f) { f.elementCount = 1000; }},
        {"a negative particle count", [](KvModelDefault&, ModelFileFields& f) { f.particleCount = -2; }},
        {"more particles than bytes", [](KvModelDefault&, ModelFileFields& f) { f.particleCount = 100; }},
        {"a negative light count", [](KvModelDefault&, ModelFileFields& f) { f.lightCount = -1; }},
        {"a light record that is not one", [](KvModelDefault&, ModelFileFields& f) { f.lightCount = 1; }},
        {"a negative zone count", [](KvModelDefault&, ModelFileFields& f) { f.zoneCount = -1; }},
        {"more zones than bytes", [](KvModelDefault&, ModelFileFields& f) { f.zoneCount = 2; }},
        {"a palette slot beyond the bones",
         [](KvModelDefault& m, ModelFileFields&) { bodyMesh(m).bones[0].paletteSlot = 5; }},
        {"a parent beyond the bones", [](KvModelDefault& m, ModelFileFields&) { bodyMesh(m).bones[3].parent = 5; }},
        {"a morph set beyond the list", [](KvModelDefault& m, ModelFileFields&) { bodyMesh(m).bones[2].morphSet = 1; }},
        {"baked matrices other than frames x bones",
         [](KvModelDefault& m, ModelFileFields&) {
             KvMesh& mesh = bodyMesh(m);
             mesh.bakedFrameCount = 2;
             // Two frames need 2 * bones matrices; one more makes the stored number disagree with
             // frames times bones.
             mesh.bakedMatrices.assign(2 * mesh.bones.size() + 1, PoseMatrix {});
         }},
        {"a part with a negative range",
         [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->lods[0].parts[0]->indexCount = -3; }},
        {"a bone that is its own ancestor",
         [](KvModelDefault& m, ModelFileFields&) {
             // With every parent set to 1, bone 1 is its own parent. The index lies within the
             // bones, so a range check alone would let it pass, and a walk up to the root would
             // not end.
             for (MeshBone& bone : bodyMesh(m).bones)
                 bone.parent = 1;
         }},
        {"baked frames without their matrices",
         [](KvModelDefault& m, ModelFileFields&) {
             // The first level is baked as it should be, which makes the
             // element a baked one; the second stores frames and no
             // matrices.
             KvMesh& first = bodyMesh(m);
             first.bakedFrameCount = 2;
             first.bakedMatrices.assign(2 * first.bones.size(), PoseMatrix {});
             KvMesh& second = m.elements[0]->lods[1];
             // The count is large so that a reader trusting it without matrices to match would
             // reach far beyond the data.
             second.bakedFrameCount = 1000000;
             second.bakedMatrices.clear();
         }},
        {"a box following a bone the mesh lacks", [](KvModelDefault& m, ModelFileFields&) { bodyMesh(m).box.bone = 1000; }},
        {"a part's box following a negative bone",
         [](KvModelDefault& m, ModelFileFields&) { bodyMesh(m).parts[0]->box.bone = -77; }},
    };
    for (const HeaderFault& c : cases) {
        // Names the case in the output of a failing check, as the checks below carry no text of
        // their own.
        SCOPED_TRACE(c.what);
        // Each case starts from a model built anew, since the damage changes it and would
        // otherwise add up from case to case.
        std::unique_ptr<KvModelDefault> written = modelFromSource(FAULT_SOURCE);
        ASSERT_TRUE(written);
        ModelFileFields fields;
        c.damage(*written, fields);
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written, fields);
        std::unique_ptr<KvModel> model;
        // The result is checked twice over: -1 as the return value, and no model handed out, so a
        // caller cannot pick up one that was half read.
        EXPECT_EQ(KvModel::readHeader(files->header, model, "damaged"), -1);
        EXPECT_FALSE(model);
    }
}

TEST_F(ModelFileTest, DamagedDataFilesAreRefused)
{
    // These damages make counts and ranges that can only be judged against the vertices and
    // indices themselves. A startIndex of 1, for example, with the number of primitives unchanged,
    // moves the end of the part past the last index.
    const HeaderFault cases[] = {
        {"a part on a stream the mesh lacks",
         [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->lods[0].parts[0]->stream = 1; }},
        {"a part beyond the indices",
         [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->lods[0].parts[0]->startIndex = 1; }},
        {"primitives beyond the indices",
         [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->lods[0].parts[0]->primitiveCount = 13; }},
        {"more vertices than the stream",
         [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->lods[0].parts[0]->vertexCount = 25; }},
        {"fewer indices than the parts use",
         [](KvModelDefault& m, ModelFileFields&) { bodyMesh(m).indices.pop_back(); }},
        {"a negative zone count", [](KvModelDefault&, ModelFileFields& f) { f.zoneCount = -1; }},
        {"an index naming a vertex beyond the stream",
         [](KvModelDefault& m, ModelFileFields&) { m.elements[1]->lods[0].indices[0] = 60000; }},
    };
    for (const HeaderFault& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<KvModelDefault> written = modelFromSource(FAULT_SOURCE);
        ASSERT_TRUE(written);
        // The header reads: what it says is checked against the data that
        // comes with it. The fields damage only the data file.
        ModelFileFields fields;
        c.damage(*written, fields);
        // Written without the fields, so the negative zone count does not reach the header. Damage
        // done to the model does go into both files, and the header has to be accepted all the
        // same.
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
        std::unique_ptr<KvModel> model;
        ASSERT_GT(KvModel::readHeader(files->header, model, "damaged"), 0);
        // The data is written apart from the header because it takes the fields. Writing leaves
        // the stream at its end, so it is rewound before the model reads it.
        MemoryStream data;
        ASSERT_GT(writeModelData(*written, data, fields), 0);
        (void)data.setPosition(0);
        // Read into the model that the header made, as the data is checked against what that
        // header said.
        EXPECT_EQ(model->read(data, false, "damaged"), -1);
    }
}

TEST_F(ModelFileTest, DataOfAnotherFormatThanTheStreamsHeldIsRefused)
{
    std::unique_ptr<KvModelDefault> written = modelFromSource(FAULT_SOURCE);
    ASSERT_TRUE(written);
    std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
    std::unique_ptr<KvModel> model;
    ASSERT_GT(KvModel::readHeader(files->header, model, "formats"), 0);
    // On success read returns the number of bytes taken, here the whole data file. It also leaves
    // the model holding its streams, which the second reading below is measured against.
    ASSERT_EQ(model->read(files->data, false, "formats"), files->data.size());
    // A second reading takes the streams it holds: the lid's box comes in
    // another format now.
    written->elements[1]->lods[0].streams[0] = KvMeshStream::create(0, 24);
    MemoryStream changed;
    ASSERT_GT(writeModelData(*written, changed, {}), 0);
    (void)changed.setPosition(0);
    // The changed file agrees with itself; what makes it fail is the stream already held. A fresh
    // model is not what is tested here.
    EXPECT_EQ(model->read(changed, false, "formats"), -1);
}

TEST_F(ModelFileTest, AFailingLightRecordEmptiesTheLightList)
{
    // One real light, with the count set to 2 below. The first record reads and the second runs
    // into bytes that are no light, so the failure comes when the list already has an entry.
    std::unique_ptr<KvModelDefault> written = modelFromSource(std::string(FAULT_SOURCE) + "light lamp 0 1 0 3\n");
    ASSERT_TRUE(written);
    ModelFileFields fields;
    fields.lightCount = 2;
    std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written, fields);
    // The body after the header's fixed 60 bytes.
    ASSERT_EQ(files->header.setPosition(60), 60);
    // The model is made here and read directly because readHeader hands out no model on failure,
    // and the list could not be looked at afterwards. The second argument is true for the header's
    // body, where the data files above are read with false.
    KvModelDefault model;
    EXPECT_EQ(model.read(files->header, true, "lights"), -1);
    // The light that did read must go too, so that the model is not left with part of a list.
    EXPECT_TRUE(model.lights.empty());
}

TEST_F(ModelFileTest, LightsNeedTheRegisteredReader)
{
    std::unique_ptr<KvModelDefault> written = modelFromSource("light lamp 0 1 0 3\n");
    ASSERT_TRUE(written);
    std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
    // Taken away after the files are written, so the bytes are good and the refusal comes from
    // reading a light without the registered kinds.
    KvModel::setKinds(nullptr);
    std::unique_ptr<KvModel> model;
    EXPECT_EQ(KvModel::readHeader(files->header, model, "lights"), -1);
    EXPECT_FALSE(model);
}

TEST_F(ModelFileTest, TheFactoryMakesTheKindsItKnows)
{
    EXPECT_EQ(KvModel::create(KvModel::TYPE_DEFAULT)->type(), KvModel::TYPE_DEFAULT);
    EXPECT_EQ(KvModel::create(KvModel::TYPE_GRID)->type(), KvModel::TYPE_GRID);
    EXPECT_FALSE(KvModel::create(3));
    // Sprites and path grids are the registered kinds': without them there
    // are none, and a kind the registered maker refuses is not made either.
    KvModel::setKinds(nullptr);
    EXPECT_FALSE(KvModel::create(KvModel::TYPE_SPRITE));
    EXPECT_FALSE(KvModel::create(KvModel::TYPE_GRID));
    EXPECT_EQ(KvModel::create(KvModel::TYPE_DEFAULT)->type(), KvModel::TYPE_DEFAULT);
    // setKinds is given a pointer, so the table is static and still exists after this test
    // returns. Its maker returns a KvModelDefault for a sprite, which is enough here: the checks
    // ask whether a model is made, not which type it reports.
    static const ModelKinds sprites {[](int32_t type) -> std::unique_ptr<KvModel> {
                                         return type == KvModel::TYPE_SPRITE ? std::make_unique<KvModelDefault>()
                                                                             : nullptr;
                                     },
                                     nullptr};
    KvModel::setKinds(&sprites);
    EXPECT_TRUE(KvModel::create(KvModel::TYPE_SPRITE));
    EXPECT_FALSE(KvModel::create(KvModel::TYPE_GRID));
}

TEST_F(ModelFileTest, ADataFileRefusedHalfwayKeepsTheHeadersNamesAndZones)
{
    std::unique_ptr<KvModelDefault> written = modelFromSource(FAULT_SOURCE);
    ASSERT_TRUE(written);
    ASSERT_FALSE(written->zones.empty());
    std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
    std::unique_ptr<KvModel> model;
    ASSERT_GT(KvModel::readHeader(files->header, model, "halfway"), 0);
    auto* read = dynamic_cast<KvModelDefault*>(model.get());
    ASSERT_NE(read, nullptr);
    // Copies, not references: the refused reading works on this same model, and a reference would
    // follow the change it is meant to reveal.
    const std::string firstName = read->elements[0]->name;
    const std::vector<KvActionZone> zones = read->zones;
    // The data file renames the first element and fails in its last zone.
    written->elements[0]->name = "renamed";
    written->zones.back().name = std::string(128, 'z');
    MemoryStream data;
    ASSERT_GT(writeModelData(*written, data, {}), 0);
    (void)data.setPosition(0);
    EXPECT_EQ(model->read(data, false, "halfway"), -1);
    EXPECT_EQ(read->elements[0]->name, firstName);
    EXPECT_EQ(read->zones, zones);
}

} // namespace
} // namespace kv::test
