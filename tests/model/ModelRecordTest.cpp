// A model's saved record: every field comes back with the read's own
// adjustments and nothing is pushed; records damaged in one field after our
// writer wrote them are refused (-1) before anything is made of the damage.
#include "ModelTestSupport.h"

#include "core/stream/MemoryStream.h"
#include "kvmodel/ModelRecordSample.h"
#include "support/StreamBytes.h"

#include <array>
#include <cstring>
#include <functional>

namespace kv::test {
namespace {

// Writes the model to a fresh stream and hands back the raw bytes, so that a test can patch or cut
// a copy. The check is a non-fatal one, so after a failed write the caller still gets whatever the
// stream holds.
std::string recordOf(const Model& model)
{
    MemoryStream stream;
    EXPECT_GT(model.write(stream), 0);
    return contentsOf(stream);
}

// A new model is built for each call, so a test may change its flags and fields before writing
// without touching another test's sample.
std::unique_ptr<Model> sampleModel()
{
    auto model = std::make_unique<Model>("keeper", PoseMatrix::identity());
    modelrecord::fillSampleModel(*model);
    return model;
}

// Where the record's fields begin, counted from the sample's own parts.
struct RecordLayout {
    // Offsets are in bytes from the start of the record.
    size_t elementCount = 0;
    size_t controllerType = 0;
    size_t lightCount = 0;
    size_t morphMarker = 0;
    // Points at the two-byte length in front of the name, not at its first character.
    size_t lightSetName = 0;

    // The front offsets are added up from the start and the last two are counted back from
    // `total`, so whatever lies between the light count and the morph marker need not be measured.
    // A change to the record's layout has to be followed here, or the damage below lands in the
    // wrong field.
    explicit RecordLayout(const Model& model, size_t total)
    {
        // The size of the properties is not a constant here, so they are written alone to a stream
        // of their own and measured.
        MemoryStream property;
        EXPECT_GT(model.properties.write(property), 0);
        // The leading 2 is the length in front of the instance name. For "keeper", 6 characters,
        // the fixed parts and the name come to 94 bytes, and the properties' size is added to
        // that.
        elementCount = 2 + model.name().size() + 48 + 12 + 4 + 4 + 4 + 2 + 4 + 8 + static_cast<size_t>(property.size());
        // Four bytes for the count itself and eight for each element: with the sample's two
        // elements the controller type stands 20 bytes after the count.
        controllerType = elementCount + 4 + 8 * static_cast<size_t>(model.elementCount());
        // A controller record follows the type only when the model has a controller, so its bytes
        // are counted only then.
        lightCount = controllerType + 4 + (model.controllerSlot() ? ModelControllerSlot::RECORD_BYTES : 0);
        // The light-set name ends the record. For "evening", 7 characters, its length stands at
        // total - 9 and the morph marker at total - 13.
        lightSetName = total - 2 - model.lightSetName().size();
        morphMarker = lightSetName - 4;
    }
};

// Overwrites four bytes in place, so the record keeps its size and the later offsets stay right.
// The bytes are copied because the offset need not be aligned for an int32; the string must reach
// at least to at + 4.
void putInt32(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, sizeof value); }

void putUint16(std::string& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, sizeof value); }

// The model is pushed before it is written, so that the record carries a pushed mark for the read
// to drop.
TEST_F(ModelObjectTest, EveryFieldComesBackWithTheReadsAdjustments)
{
    const auto saved = sampleModel();
    ASSERT_TRUE(saved->push());
    // Written without the bits the read adds and with those it drops.
    saved->flags &= ~(ModelFlag::RELIGHT_PENDING | ModelFlag::PVS_PENDING | ModelFlag::LIGHTS_PENDING |
        ModelFlag::PHYSICS_BONES_PENDING);
    // Without this mark in the saved flags the later check that the read drops it would prove
    // nothing.
    ASSERT_NE(saved->flags & ModelFlag::PUSHED, 0u);
    saved->flagsEx |= ModelFlagEx::CROWD_UNSEEN | ModelFlagEx::WAVES_CHECKED;
    // Weight and high differ, and so do start, finish and time, so two of them swapped in the
    // record would show. `low` is not set here and is expected back as 0.
    BlenderHeader& envelope = saved->animation.channels[1].envelope;
    envelope.weight = 0.5f;
    envelope.running = true;
    envelope.start = 2.0;
    envelope.finish = 6.0;
    envelope.time = 3.25;
    envelope.high = 0.75f;
    envelope.curve = 2.0f;
    const std::string bytes = recordOf(*saved);
    MemoryStream stream = memoryStreamOf(bytes);
    // The reader starts with an empty name, so the "keeper" found below can only have come from
    // the record.
    Model read("", PoseMatrix::identity());
    read.addAction("open");
    // A successful read returns the number of bytes it took; equality with the full size shows
    // that nothing was left over.
    ASSERT_EQ(read.read(stream), static_cast<int32_t>(bytes.size()));

    EXPECT_EQ(read.name(), "keeper");
    EXPECT_EQ(read.ownPose().origin, saved->ownPose().origin);
    EXPECT_EQ(read.ownPose().rotation.row[2], saved->ownPose().rotation.row[2]);
    // The saved pose is inverted here, so the read model's inverse is held to the pose itself.
    EXPECT_EQ(read.inversePose().origin, saved->ownPose().inverse().origin);
    EXPECT_EQ(read.scale(), saved->scale());
    EXPECT_EQ(read.look_distance, 6.5f);
    EXPECT_EQ(read.walk_distance, 2.25f);
    EXPECT_EQ(read.pvsIndex, 3);
    // Visible, potentially visible, texture set pending, controller, push
    // complete, shadow caster and pose changed kept; the relight, PVS, light
    // and physics-bone marks added; the pushed mark dropped.
    EXPECT_EQ(saved->flags, 0x1311006u | ModelFlag::PUSHED);
    // The two values differ by 0xF00, the four marks that were cleared on the saved model before
    // writing.
    EXPECT_EQ(read.flags, 0x1311F06u);
    // Crowd, enabled and pose requested kept; the waves marked pending; the
    // unseen and waves-checked marks dropped.
    EXPECT_EQ(read.flagsEx, 0x2118u);
    EXPECT_EQ(read.properties, saved->properties);
    ASSERT_EQ(read.elementCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The mask 0x620 takes out bits 5, 9 and 10.
        EXPECT_EQ(read.element(i).flags, saved->element(i).flags & ~uint32_t {0x620} & ~ModelElement::FLAG_SHOWN)
            << "pushed bits dropped; no data record to show it by";
        EXPECT_EQ(read.element(i).currentLod, saved->element(i).currentLod);
    }
    ASSERT_NE(read.controllerSlot(), nullptr);
    EXPECT_EQ(read.controllerSlot()->type(), ModelControllerType::Boat);
    EXPECT_EQ(read.lights, saved->lights);
    EXPECT_EQ(read.particles, saved->particles);
    EXPECT_EQ(read.firstActionRanges(), saved->firstActionRanges());
    EXPECT_EQ(read.actionItems[0].flags, 0x11u);
    EXPECT_EQ(read.animation.flags, 0x40u);
    EXPECT_EQ(saved->animation.skeleton.flags, 0u);
    EXPECT_EQ(read.animation.skeleton.flags, 0x2u) << "reading always marks the skeleton's order stale";
    EXPECT_EQ(read.animation.headTracker.flags, 0x2u);
    EXPECT_TRUE(read.animation.headTracker.hasTarget);
    EXPECT_EQ(read.animation.channels[1].remaining, 1.5);
    EXPECT_EQ(read.animation.channels[1].index, 0);
    EXPECT_TRUE(read.animation.rootMotionActive);
    EXPECT_EQ(read.animation.rootMotion, saved->animation.rootMotion);
    EXPECT_EQ(read.animation.headTracker.target, (Vector3 {1.0f, 1.75f, -3.0f}));
    const BlenderHeader& back = read.animation.channels[1].envelope;
    EXPECT_EQ(back.weight, 0.5f);
    EXPECT_TRUE(back.running);
    EXPECT_EQ(back.start, 2.0);
    EXPECT_EQ(back.finish, 6.0);
    EXPECT_EQ(back.time, 3.25);
    EXPECT_EQ(back.low, 0.0f);
    EXPECT_EQ(back.high, 0.75f);
    EXPECT_EQ(back.curve, 2.0f);
    EXPECT_EQ(read.lightSetName(), "evening");
    EXPECT_EQ(read.flags & ModelFlag::PUSHED, 0u) << "reading never pushes";
    EXPECT_FALSE(read.pop(true));
}

// The reader is given both of the record's element names beforehand, in place of a data record.
// That is the difference from the test above, where the reader had no elements and the shown bit
// was dropped.
TEST_F(ModelObjectTest, ElementsTheDataHasAreKeptShownByTheirNames)
{
    const auto saved = sampleModel();
    const std::string bytes = recordOf(*saved);
    MemoryStream stream = memoryStreamOf(bytes);
    Model read("keeper", PoseMatrix::identity());
    read.addElement("body");
    read.addElement("lid");
    read.addAction("open");
    ASSERT_EQ(read.read(stream), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(read.element(1).name(), "lid");
    EXPECT_NE(read.element(1).flags & ModelElement::FLAG_SHOWN, 0u);
    // The texture set sits in the top eight bits of the flags, so a set of 3 reads as 0x03000000
    // before the shift.
    EXPECT_EQ(read.element(1).flags >> 24, 3u) << "the texture set";
}

// The record has two elements and the reader knows only "body". The second one is still made from
// the record, so the count is 2, but it is not shown.
TEST_F(ModelObjectTest, ElementsBeyondTheDataStayUnshown)
{
    const auto saved = sampleModel();
    const std::string bytes = recordOf(*saved);
    MemoryStream stream = memoryStreamOf(bytes);
    Model read("keeper", PoseMatrix::identity());
    read.addElement("body");
    ASSERT_GT(read.read(stream), 0);
    ASSERT_EQ(read.elementCount(), 2);
    EXPECT_NE(read.element(0).flags & ModelElement::FLAG_SHOWN, 0u);
    EXPECT_EQ(read.element(1).flags & ModelElement::FLAG_SHOWN, 0u);
    read.pushed = true;
    // The push has to succeed although one element has no data behind it: that element is passed
    // over and does not count as a failure.
    ASSERT_TRUE(read.push());
    EXPECT_FALSE(read.element(1).lods[0].pushed()) << "no level of detail made for it";
}

TEST_F(ModelObjectTest, DamagedRecordsAreRefused)
{
    const auto saved = sampleModel();
    const std::string good = recordOf(*saved);
    // Measured on the undamaged record; each case then patches its own copy at these offsets.
    const RecordLayout at(*saved, good.size());
    using Damage = std::function<void(std::string&)>;
    // Controller type 1 is a case of its own: the number is patched but the record behind it is
    // still the sample's. The count 1 << 28 is a positive int32, 268435456, and so gets past a
    // test for negative counts. Cutting at controllerType - 2 ends the record inside the second
    // element's eight bytes, and cutting at lightSetName takes the name's length away too.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"an instance name of 128 bytes", [](std::string& b) { putUint16(b, 0, 128); }},
        {"a negative element count", [&](std::string& b) { putInt32(b, at.elementCount, -1); }},
        {"more elements than bytes", [&](std::string& b) { putInt32(b, at.elementCount, 100000); }},
        {"controller type 4", [&](std::string& b) { putInt32(b, at.controllerType, 4); }},
        {"controller type -1", [&](std::string& b) { putInt32(b, at.controllerType, -1); }},
        {"a controller record of another type", [&](std::string& b) { putInt32(b, at.controllerType, 1); }},
        {"a negative light count", [&](std::string& b) { putInt32(b, at.lightCount, -1); }},
        {"more lights than bytes", [&](std::string& b) { putInt32(b, at.lightCount, 1 << 28); }},
        {"another morph marker", [&](std::string& b) { putInt32(b, at.morphMarker, 512); }},
        {"a light-set name of 200 bytes", [&](std::string& b) { putUint16(b, at.lightSetName, 200); }},
        {"the record cut in its elements", [&](std::string& b) { b.resize(at.controllerType - 2); }},
        {"the record cut before its light-set name", [&](std::string& b) { b.resize(at.lightSetName); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        MemoryStream stream = memoryStreamOf(bytes);
        // A new reader for each case, so that nothing a refused read left behind can affect the
        // next one.
        Model read("keeper", PoseMatrix::identity());
        EXPECT_EQ(read.read(stream), -1);
        EXPECT_EQ(read.flags & ModelFlag::PUSHED, 0u);
        // The sample has two elements, so more than two would mean that a damaged count, such as
        // 100000, had been used to make them.
        EXPECT_LE(read.elementCount(), 2);
    }
}

} // namespace
} // namespace kv::test
