// Camera command texts, as scripts and dialogs give them, and camera stacks,
// as saves carry them. What a text parses to must stream and read back to
// the same records; a stack read from a stream must write the same bytes
// again.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "scene/CameraCommands.h"

#include <cstring>
#include <string>
#include <string_view>

namespace kv::fuzz {

namespace {

bool commandNamesEnd(const CameraCommand& command)
{
    return std::memchr(command.camera, 0, sizeof(command.camera)) && std::memchr(command.target.object, 0, sizeof(command.target.object))
        && std::memchr(command.target.bone, 0, sizeof(command.target.bone))
        && std::memchr(command.centre.object, 0, sizeof(command.centre.object))
        && std::memchr(command.centre.bone, 0, sizeof(command.centre.bone));
}

std::string stackBytesOf(const CameraStack& stack)
{
    MemoryStream out;
    if (stack.write(out) != 4 + stack.count() * CameraCommand::SIZE)
        __builtin_trap();
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

// Reads `bytes` back into a fresh stack, which must write them again.
void readStackAgain(const std::string& bytes)
{
    MemoryStream again;
    if (again.write(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size()))
        __builtin_trap();
    if (again.setPosition(0) != 0)
        __builtin_trap();
    CameraStack reread;
    if (reread.read(again) < 0 || stackBytesOf(reread) != bytes)
        __builtin_trap();
    reread.clear();
}

} // namespace

void fuzzCameraCommandText(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CameraStack stack;
    if (!parseCameraCommands(stack, text)) {
        if (!stack.empty())
            __builtin_trap();
        return;
    }
    for (const CameraCommand& command : stack.commands()) {
        if (!commandNamesEnd(command))
            __builtin_trap();
    }
    readStackAgain(stackBytesOf(stack));
    stack.clear();
}

void fuzzCameraStack(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    CameraStack stack;
    if (stack.read(stream) < 0) {
        stack.clear();
        return;
    }
    for (const CameraCommand& command : stack.commands()) {
        if (!commandNamesEnd(command))
            __builtin_trap();
    }
    readStackAgain(stackBytesOf(stack));
    stack.clear();
}

int32_t writeCameraStackSeed(DataStream& out)
{
    CameraStack stack;
    if (!parseCameraCommands(stack, "2:0.5 [3 !.door_cam *hero:40 f20] b1 [quay @keeper:spine r10,5 t3 z50 p1,2 $x $y 5,2]"))
        return -1;
    const int32_t written = stack.write(out);
    stack.clear();
    return written;
}

} // namespace kv::fuzz
