// A scene's screen-action record, read into an instance without data as a
// loaded game reads it. A record that reads is written again; that record
// reads back and writes the same bytes, and never counts as pushed.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/stream/MemoryStream.h"
#include "ui/SceneActionInstance.h"

#include <cstring>

namespace kv::fuzz {

void fuzzSceneActionInstanceRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    SceneActionInstance instance(nullptr, "office");
    if (instance.read(stream) < 0)
        return;
    if ((instance.flags & SceneActionInstance::FLAG_PUSHED) != 0 || std::strlen(instance.selectedScreen()) > 127)
        __builtin_trap();
    MemoryStream written;
    if (instance.write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    SceneActionInstance again(nullptr, "office");
    if (again.read(written) != written.size())
        __builtin_trap();
    MemoryStream rewritten;
    if (again.write(rewritten) != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
}

int32_t writeSceneActionInstanceSeed(DataStream& out)
{
    SceneActionInstance instance(nullptr, "office");
    instance.setSelectedName("desk");
    instance.flags = SceneActionInstance::FLAG_SHOWN | SceneActionInstance::FLAG_DRAWING;
    instance.cursor = 2;
    instance.first = 5;
    return instance.write(out);
}

} // namespace kv::fuzz
