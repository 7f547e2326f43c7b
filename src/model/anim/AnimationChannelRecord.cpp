// The channel's part of a model's save record: the time left, the channel's
// envelope, the idle sequence with its mask index, and the instances.
#include "model/anim/AnimationChannel.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

namespace {

// An instance record is at least its name's length.
constexpr int64_t MIN_INSTANCE_RECORD = 2;

} // namespace

int32_t AnimationChannel::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(remaining).record(envelope)(index).record(idle_)(static_cast<uint32_t>(instances_.size()));
    for (const auto& instance : instances_) {
        if (instance)
            out.record(*instance);
        else
            out(uint16_t {0});
    }
    return out.result();
}

int32_t AnimationChannel::read(DataStream& stream)
{
    clear();
    FieldReader in(stream, "AnimationChannel");
    in(remaining).record(envelope)(index).record(idle_);
    uint32_t count = 0;
    in(count);
    if (in.failed())
        return in.result();
    const int64_t left = static_cast<int64_t>(stream.size()) - stream.tell();
    if (static_cast<int64_t>(count) * MIN_INSTANCE_RECORD > left) {
        logger().error("Can't read AnimationChannel: invalid element count %u", count);
        return -1;
    }
    instances_.resize(count);
    for (auto& slot : instances_) {
        in.part([&](DataStream& from) { return AnimationInstance::read(from, *model_, slot); });
        if (in.failed()) {
            // Nothing half-read stays behind.
            clear();
            return in.result();
        }
    }
    // Empty slots take the last entry, which shortens the list.
    for (size_t i = 0; i < instances_.size();) {
        if (instances_[i]) {
            ++i;
            continue;
        }
        instances_[i] = std::move(instances_.back());
        instances_.pop_back();
    }
    return in.result();
}

} // namespace kv
