// The saved records of the physics layer's objects and of a scene's blend
// sets, read by the objects themselves: whatever was read must write back
// to bytes that read again to the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "character/SceneBlendSet.h"

#include <string>

namespace kv::fuzz {

namespace {

template <typename Record>
std::string recordBytesOf(const Record& record)
{
    MemoryStream out;
    if (record.write(out) < 0)
        __builtin_trap();
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

template <typename Record>
void rereadToSameBytes(const Record& record, Record& reread)
{
    const std::string first = recordBytesOf(record);
    MemoryStream again;
    if (again.write(first.data(), static_cast<int32_t>(first.size())) != static_cast<int32_t>(first.size()))
        __builtin_trap();
    again.setPosition(0);
    if (reread.read(again) != static_cast<int32_t>(first.size()) || recordBytesOf(reread) != first)
        __builtin_trap();
}

} // namespace

void fuzzBlendSetRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    SceneBlendSet set;
    if (set.read(stream) < 0)
        return;
    for (const SceneBlendSetItem& item : set.items)
        if (item.name.size() > 127)
            __builtin_trap();
    // A set that already holds more items than the record brings.
    SceneBlendSet reread;
    reread.items.resize(set.items.size() + 2);
    rereadToSameBytes(set, reread);
}

int32_t writeBlendSetSeed(DataStream& out)
{
    SceneBlendSet set;
    set.first = 1;
    set.second = 2;
    SceneBlendSetItem door;
    door.value = 3;
    door.name = "door_fade";
    door.envelope.high = 0.5f;
    set.items = {door, SceneBlendSetItem{}};
    return set.write(out);
}

} // namespace kv::fuzz
