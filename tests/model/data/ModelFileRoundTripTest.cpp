// Model data written by kvmodel's writer and read back by the engine: every
// record comes back as it was written, apart from what reading is meant to
// change (lower-cased particle names, the "_hide" suffix, zones sorted).
#include "model/data/KvModelDefault.h"
#include "model/data/ModelFiles.h"

#include <algorithm>

namespace kv::test {
namespace {

// Materials are compared through their written form, so two that write the same bytes count as
// equal. The bytes are copied into the vector because the stream that holds them ends with this
// call. The EXPECT does not stop the helper: a write that gives nothing is reported and the
// comparison still runs.
std::vector<uint8_t> materialBytes(const MaterialInfo& material)
{
    MemoryStream stream;
    EXPECT_GT(material.write(stream), 0);
    return {stream.data(), stream.data() + stream.size()};
}

// Copies the raw vertex bytes so that EXPECT_EQ compares contents and not pointers. Bytes alone do
// not tell two vertex layouts apart, which is why expectSameMesh compares formatId as well.
std::vector<uint8_t> streamBytes(const KvMeshStream& stream)
{
    return {stream.data(), stream.data() + stream.bytes()};
}

// An ASSERT in here leaves only this helper, not the test that called it, so one bad level does
// not keep the other levels from being compared. The trace adds `where` to each failure, since the
// same lines run for many meshes.
void expectSameMesh(const KvMesh& read, const KvMesh& written, const std::string& where)
{
    SCOPED_TRACE(where);
    // The loop indexes both lists with one counter, so unequal sizes have to end the helper first.
    // The streams below are guarded the same way.
    ASSERT_EQ(read.parts.size(), written.parts.size());
    for (size_t i = 0; i < read.parts.size(); ++i) {
        const KvMeshPart& a = *read.parts[i];
        const KvMeshPart& b = *written.parts[i];
        EXPECT_EQ(std::tie(a.stream, a.reserved, a.vertexCount, a.startIndex, a.indexCount, a.primitiveCount),
                  std::tie(b.stream, b.reserved, b.vertexCount, b.startIndex, b.indexCount, b.primitiveCount));
        EXPECT_EQ(a.box, b.box);
        EXPECT_EQ(materialBytes(a.material), materialBytes(b.material));
    }
    EXPECT_EQ(read.placement, written.placement);
    EXPECT_EQ(read.secondPlacement, written.secondPlacement);
    EXPECT_EQ(read.box, written.box);
    EXPECT_EQ(read.bones, written.bones);
    EXPECT_EQ(read.morphSets, written.morphSets);
    EXPECT_EQ(read.bakedFrameCount, written.bakedFrameCount);
    EXPECT_EQ(read.bakedSpeed, written.bakedSpeed);
    EXPECT_EQ(read.bakedMatrices, written.bakedMatrices);
    EXPECT_EQ(read.indices, written.indices);
    ASSERT_EQ(read.streams.size(), written.streams.size());
    for (size_t i = 0; i < read.streams.size(); ++i) {
        EXPECT_EQ(read.streams[i]->formatId(), written.streams[i]->formatId());
        EXPECT_EQ(streamBytes(*read.streams[i]), streamBytes(*written.streams[i]));
    }
    // These two are checked against the written lists, not against the written mesh's own answers:
    // a mesh is empty when no parts were written, and has baked frames when matrices were.
    EXPECT_EQ(read.empty(), written.parts.empty());
    EXPECT_EQ(read.hasBakedFrames(), !written.bakedMatrices.empty());
    EXPECT_TRUE(read.dataLoaded());
}

TEST_F(ModelFileTest, EveryRecordComesBackThroughTheHeaderAndDataFiles)
{
    std::unique_ptr<KvModelDefault> written = modelFromSource(KEEPER_LIKE_SOURCE);
    ASSERT_TRUE(written);
    written->headerWord = 0x1234;
    // What the text form does not make: morph sets a bone points at, baked
    // frames, a second placement and a reserved word.
    KvMesh& body = written->elements[0]->lods[0];
    // Only one target gets a value, in a slot other than the first, so a set that came back with
    // its targets shifted would not compare equal.
    BoneMorphTargets morphs;
    morphs.targets[3].translation = {0.0f, 0.25f, 0.0f};
    body.morphSets.push_back(morphs);
    body.bones[2].morphSet = 1;
    body.bones[2].flagByte = 0x14;
    body.secondPlacement.origin = {3.0f, 4.0f, 5.0f};
    body.parts[0]->reserved = 77;
    KvMesh& far = written->elements[0]->lods[2];
    far.bakedFrameCount = 3;
    far.bakedSpeed = 25.0f;
    // The list holds frames times bones, one matrix for each bone in each of the 3 frames. Index
    // 5, set next, therefore needs at least two bones in this level: 3 x 2 = 6 entries.
    far.bakedMatrices.assign(3 * far.bones.size(), PoseMatrix {});
    far.bakedMatrices[5].origin = {1.0f, 2.0f, 3.0f};

    std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
    std::unique_ptr<KvModel> model;
    // The header has to be read first, as it creates the model that read() then fills from the
    // data file. Both calls return the bytes they consumed, and comparing that with the file's
    // size shows that no byte was left over.
    ASSERT_EQ(KvModel::readHeader(files->header, model, "keeper"), files->header.size());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->type(), KvModel::TYPE_DEFAULT);
    ASSERT_EQ(model->read(files->data, false, "keeper"), files->data.size());
    // The cast is unchecked and relies on the type() assertion above.
    const auto& read = static_cast<const KvModelDefault&>(*model);

    EXPECT_EQ(read.headerWord, 0x1234u);
    EXPECT_EQ(read.pose, written->pose);
    EXPECT_EQ(read.property, written->property);
    ASSERT_EQ(read.elements.size(), 2u);
    const KvModelElement& readBody = *read.elements[0];
    EXPECT_EQ(readBody.name, "body");
    // The casting and extra-words flags come from the source text. The baked flag comes from the
    // matrices put into level 2 above: one baked level is enough to set it for the element.
    EXPECT_EQ(readBody.flags, KvModelElement::FLAG_CASTS_SHADOWS | KvModelElement::FLAG_EXTRA_WORDS |
                                  KvModelElement::FLAG_BAKED);
    EXPECT_EQ(readBody.extraWords, (std::array<uint32_t, 3> {7, 8, 9}));
    const KvModelElement& readHead = *read.elements[1];
    EXPECT_EQ(readHead.name, "head");
    // Written as "head_hide": the suffix is gone from the name and has become the hidden flag.
    // None of its box, cylinder and plane levels has bones, hence no leading root.
    EXPECT_EQ(readHead.flags, KvModelElement::FLAG_RECEIVES_SHADOWS | KvModelElement::FLAG_HIDDEN |
                                  KvModelElement::FLAG_NO_LEADING_ROOT);
    for (size_t e = 0; e < 2; ++e) {
        for (size_t lod = 0; lod < 3; ++lod)
            expectSameMesh(read.elements[e]->lods[lod], written->elements[e]->lods[lod],
                           "element " + std::to_string(e) + " lod " + std::to_string(lod));
    }
    ASSERT_EQ(read.lights.size(), 1u);
    EXPECT_EQ(read.lights[0]->id(), "lamp");
    EXPECT_EQ(static_cast<const SceneModelLight&>(*read.lights[0]).light().radius(), 5.0f);
    ASSERT_EQ(read.particles.size(), 1u);
    // The expected particle is a copy of the written one with just the two names replaced, so the
    // bone, the placement and the size still have to match what was written.
    KvModelParticle particle = written->particles[0];
    particle.name = KvModelParticle::makeName("flame");
    particle.effect = KvModelParticle::makeName("fire_small");
    EXPECT_EQ(read.particles[0], particle);
    ASSERT_EQ(read.zones.size(), 2u);
    // The source lists talk before open, so sorting swaps the two and the indices cross over.
    EXPECT_EQ(read.zones[0], written->zones[1]);
    EXPECT_EQ(read.zones[1], written->zones[0]);
}

// Covers the vertex streams that the keeper-like model lacks: a bumped element with one colour and
// a plain one with three. Just level 0 has geometry here, so it is the one compared.
TEST_F(ModelFileTest, ColouredAndBumpedLevelsComeBackWithTheirStreams)
{
    std::unique_ptr<KvModelDefault> written = modelFromSource("element leaf bump\n"
                                                              "colours FF8A5A2C\n"
                                                              "lod 0 box 1.2 2 0.05 at 0 1 0\n"
                                                              "element lamp\n"
                                                              "colours FFFFFFFF FFE04020 FF40C040\n"
                                                              "lod 0 disc 0.3 6\n");
    ASSERT_TRUE(written);
    std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
    std::unique_ptr<KvModel> model;
    ASSERT_EQ(KvModel::readHeader(files->header, model, "door"), files->header.size());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->read(files->data, false, "door"), files->data.size());
    const auto& read = static_cast<const KvModelDefault&>(*model);
    ASSERT_EQ(read.elements.size(), 2u);
    for (size_t e = 0; e < 2; ++e)
        expectSameMesh(read.elements[e]->lods[0], written->elements[e]->lods[0], "element " + std::to_string(e));
}

TEST_F(ModelFileTest, WritingDerivesTheElementFlagsFromNameAndMeshes)
{
    // In the flags 0x1 is hidden, 0x2 is no leading root and 0x8 is baked. A box has no bones, so
    // box elements carry 0x2. The fifth case leaves out lod 2, and that missing level counts as
    // one without bones.
    const struct {
        const char* source;
        const char* name;
        uint32_t flags;
        const char* what;
    } cases[] = {
        {"element door_hide\nlod 0 box 1 1 1", "door", 0x1 | 0x2, "a hidden element loses its suffix"},
        {"element _hide\nlod 0 box 1 1 1", "", 0x1 | 0x2, "five characters are cut to nothing"},
        {"element hide\nlod 0 box 1 1 1", "hide", 0x2, "four characters are a name"},
        {"element arm\nlod 0 limb 3 1\nlod 1 limb 2 1\nlod 2 limb 1 1", "arm", 0x0, "root first in every level"},
        {"element arm\nlod 0 limb 3 1\nlod 1 limb 2 1", "arm", 0x2, "a level without bones"},
        {"element arm\nlod 0 limb 3 1\nbaked 4 25\nlod 1 limb 2 1\nlod 2 limb 1 1", "arm", 0x8, "baked frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<KvModelDefault> written = modelFromSource(c.source);
        ASSERT_TRUE(written);
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
        std::unique_ptr<KvModel> model;
        // The data file is not read: the name and the flags are complete once the header is.
        ASSERT_GT(KvModel::readHeader(files->header, model, "flags"), 0);
        const KvModelElement& element = *static_cast<const KvModelDefault&>(*model).elements[0];
        EXPECT_EQ(element.name, c.name);
        EXPECT_EQ(element.flags, c.flags);
    }
}

TEST_F(ModelFileTest, BoundingSizeCoversEveryNonEmptyMesh)
{
    // The sizes are those of one box around all levels. In the second case x = 4 and z = 2 come
    // from the plane and y = 1 from the box. A limb reports half the numbers of its text: 4 and
    // 0.5 give 2 and 0.25.
    const struct {
        const char* source;
        Vector3 size;
    } cases[] = {
        {"element a\nlod 0 box 1 2 3", {1.0f, 2.0f, 3.0f}},
        {"element a\nlod 0 box 1 1 1\nlod 2 plane 4 2", {4.0f, 1.0f, 2.0f}},
        {"element a\nlod 0 limb 4 0.5", {0.25f, 2.0f, 0.25f}},
        // Nothing to cover: the starting box turned inside out.
        {"element a", {-20000.0f, -20000.0f, -20000.0f}},
        {"", {-20000.0f, -20000.0f, -20000.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::unique_ptr<KvModelDefault> written = modelFromSource(c.source);
        ASSERT_TRUE(written);
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*written);
        std::unique_ptr<KvModel> model;
        ASSERT_GT(KvModel::readHeader(files->header, model, "bounds"), 0);
        Vector3 size;
        // Called after the header alone, so the size has to come from what the header holds,
        // without any vertex data.
        model->boundingSize(size);
        EXPECT_FLOAT_EQ(size.x, c.size.x);
        EXPECT_FLOAT_EQ(size.y, c.size.y);
        EXPECT_FLOAT_EQ(size.z, c.size.z);
    }
}

} // namespace
} // namespace kv::test
