// A scene's triggers as a saved game holds them: the list of their links
// and, after it, the bodies of static triggers. What was read is written
// again and must give the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "scene/trigger/TriggerLinks.h"
#include "scene/trigger/TriggerStatic.h"

#include <cstring>
#include <memory>
#include <vector>

namespace kv::fuzz {
namespace {

// The enabled byte follows the physics trigger's link.
constexpr size_t ENABLED_AT = 4;

} // namespace

void fuzzTriggerRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    TriggerLinks links;
    if (links.read(stream) < 0)
        return;
    MemoryStream listAgain;
    if (links.write(listAgain) != 4 + 4 * static_cast<int32_t>(links.triggers.size()))
        __builtin_trap();
    for (size_t i = 0; i < links.triggers.size(); ++i) {
        const int32_t start = stream.tell();
        std::unique_ptr<TriggerStatic> trigger = TriggerStatic::create(nullptr);
        const int32_t read = trigger->read(stream);
        if (read < 0)
            return;
        MemoryStream again;
        if (trigger->write(again) != read)
            __builtin_trap();
        // Any enabled byte but 0 reads as on and is written again as 1.
        std::vector<uint8_t> expected(bytes.begin() + start, bytes.begin() + start + read);
        expected[ENABLED_AT] = expected[ENABLED_AT] != 0 ? 1 : 0;
        if (std::memcmp(again.data(), expected.data(), expected.size()) != 0)
            __builtin_trap();
    }
}

int32_t writeTriggersSeed(DataStream& out)
{
    // Triggers as a scene keeps them: a box of a waypoint and a model trigger.
    TriggerStatic door(nullptr, {1.0f, 2.5f, 1.0f}, PoseMatrix::translation({2.0f, 0.0f, -1.0f}), "door");
    TriggerStatic gate(nullptr, {1.0f, 1.0f, 1.0f}, PoseMatrix::identity(), "^gate");
    TriggerLinks links;
    links.triggers = {GameObjectLink(5), GameObjectLink(6)};
    const int32_t list = links.write(out);
    if (list < 0)
        return list;
    const int32_t first = door.write(out);
    if (first < 0)
        return first;
    const int32_t second = gate.write(out);
    return second < 0 ? second : list + first + second;
}

} // namespace kv::fuzz
