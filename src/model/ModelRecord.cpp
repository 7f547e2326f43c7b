// A model's saved record: its fields in a fixed order, with no version or
// length of its own. Reading restores them without pushing the model.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/ModelMorphBlock.h"
#include "model/data/MeshRuntime.h"

namespace kv {

namespace {

// One saved element: flags and level of detail.
constexpr int32_t ELEMENT_RECORD_BYTES = 8;
// Element bits that only a push makes true.
constexpr uint32_t ELEMENT_PUSH_BITS = 0x20 | 0x200 | 0x400;

// The count goes first, then one word for each link; read() takes both back as a list of words.
int32_t writeLinks(FieldWriter& fields, const std::vector<GameObjectLink>& links)
{
    fields(static_cast<int32_t>(links.size()));
    for (const GameObjectLink link : links)
        fields(link.word());
    return fields.result();
}

} // namespace

// Each field here has its counterpart at the same place in read(). A field added, dropped or moved
// on one side only shifts everything after it.
int32_t Model::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields.string16(instanceName_);
    fields(pose_)(scale_)(look_distance)(walk_distance)(physicsLink.word());
    // The reserved text.
    fields(uint16_t {0});
    // The flags go out as they stand, push state included; read() clears what must not survive.
    fields(pvsIndex)(flags)(flagsEx);
    fields.record(properties);
    fields(static_cast<int32_t>(elements_.size()));
    for (const ModelElement& element : elements_)
        fields(element.flags)(element.currentLod);
    // The type precedes the controller's own record because read() has to make the controller
    // before it can hand it that record. With no controller the type stands alone.
    fields(static_cast<int32_t>(controllerSlot_ ? controllerSlot_->type() : ModelControllerType::None));
    if (controllerSlot_)
        fields.record(*controllerSlot_);
    writeLinks(fields, lights);
    writeLinks(fields, particles);
    fields.part([this](DataStream& stream) { return actionItems.write(stream); });
    fields.record(animation);
    fields.part([this](DataStream& stream) { return ModelMorphBlock::write(stream, morph_.get()); });
    fields.string16(lightSet_);
    if (!fields.failed() && meshRuntime().settings.logResources())
        logger().info("Model [%s] saved: %s", name().c_str(), recordSummary().c_str());
    return fields.result();
}

// Everything is read into a temporary list first, so a failure part-way leaves the model's present
// elements untouched.
int32_t Model::readElements(DataStream& in)
{
    FieldReader fields(in, "model elements");
    int32_t n = 0;
    fields.count(n, ELEMENT_RECORD_BYTES);
    if (fields.failed())
        return fields.result();
    struct StoredElement {
        uint32_t flags = 0;
        int32_t currentLod = 0;
    };
    std::vector<StoredElement> stored(static_cast<size_t>(n));
    for (StoredElement& element : stored)
        fields(element.flags)(element.currentLod);
    if (fields.failed())
        return fields.result();
    // The records are made afresh; what a push made was let go at pop.
    elements_.clear();
    elements_.reserve(stored.size());
    for (int32_t i = 0; i < n; ++i) {
        ModelElement& element = elements_.emplace_back(*this, i);
        // The push bits together are 0x620: stored flags of 0x621 come back as 0x1, and a later
        // push sets the others afresh.
        element.flags = stored[static_cast<size_t>(i)].flags & ~ELEMENT_PUSH_BITS;
        element.currentLod = stored[static_cast<size_t>(i)].currentLod;
        // The light set and the lights are not in the element's record, so they start empty.
        element.lightSet = nullptr;
        element.lights.clear();
        // An element the data has no record for is never shown.
        if (!element.dataElement())
            element.flags &= ~ModelElement::FLAG_SHOWN;
    }
    return fields.result();
}

// Fields are applied as they arrive, so a failure midway leaves the model partly restored: the
// earlier fields new, the later ones as they were. Most values pass through a local first, so that
// a failed read does not overwrite the member.
int32_t Model::read(DataStream& in)
{
    FieldReader fields(in, "model");
    std::string storedName;
    fields.string16(storedName);
    if (!fields.failed())
        instanceName_ = storedName;
    PoseMatrix pose;
    fields(pose);
    if (!fields.failed()) {
        // The pose is set directly, without setPose(), so the inverse has to be worked out here
        // too; the pending flags set further down stand in for the change marks.
        pose_ = pose;
        inversePose_ = pose.inverse();
    }
    fields(scale_)(look_distance)(walk_distance);
    uint32_t physics = 0;
    fields(physics);
    if (!fields.failed())
        physicsLink = physics;
    // Read only to move the stream past it; the text itself is dropped.
    std::string reserved;
    fields.string16(reserved);
    fields(pvsIndex)(flags)(flagsEx);
    if (!fields.failed()) {
        // What depends on the placement and lights is not saved as a result, so it is marked to be
        // worked out again.
        flags |= ModelFlag::RELIGHT_PENDING | ModelFlag::PVS_PENDING | ModelFlag::LIGHTS_PENDING |
            ModelFlag::PHYSICS_BONES_PENDING;
        // The model comes back unpushed even if it was saved while pushed. With this bit left on,
        // push() would refuse it as pushed twice.
        flags &= ~ModelFlag::PUSHED;
        flagsEx &= ~(ModelFlagEx::CROWD_UNSEEN | ModelFlagEx::WAVES_CHECKED);
        flagsEx |= ModelFlagEx::WAVES_PENDING;
    }
    fields.record(properties);
    fields.part([this](DataStream& stream) { return readElements(stream); });
    int32_t controllerType = 0;
    fields(controllerType);
    if (!fields.failed()) {
        // Checked before the cast: only 0 to 3 are accepted, and 0 stands for no controller.
        if (controllerType < 0 || controllerType > 3) {
            logger().error("Model [%s]: stored controller type %i is not one", name().c_str(), controllerType);
            return -1;
        }
        setController(static_cast<ModelControllerType>(controllerType));
        // Without a controller nothing could consume its record, and the fields after it would be
        // read from the wrong place, so reading stops here.
        if (controllerType != 0 && !controllerSlot_) {
            logger().error("Model [%s]: stored controller of type %i cannot be made", name().c_str(),
                controllerType);
            return -1;
        }
        if (controllerSlot_)
            fields.record(*controllerSlot_);
    }
    // One buffer serves both lists, lights first and then particles, in the order write() puts
    // them.
    std::vector<uint32_t> words;
    fields.list(words);
    if (!fields.failed())
        lights.assign(words.begin(), words.end());
    fields.list(words);
    if (!fields.failed())
        particles.assign(words.begin(), words.end());
    fields.part([this](DataStream& stream) { return actionItems.read(stream); });
    fields.record(animation);
    (void)releaseMorph();
    fields.part([this](DataStream& stream) { return ModelMorphBlock::read(stream, *this, morph_); });
    std::string lightSet;
    fields.string16(lightSet);
    if (!fields.failed())
        lightSet_ = lightSet;
    if (!fields.failed() && meshRuntime().settings.logResources())
        logger().info("Model [%s] restored: %s", name().c_str(), recordSummary().c_str());
    return fields.result();
}

} // namespace kv
