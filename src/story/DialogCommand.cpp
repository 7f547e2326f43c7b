/*
 * Names the kinds of dialog commands and moves single commands to and from a stream. read() and
 * write() must handle the fields in the same order: delay, object, kind, text.
 */
#include "story/DialogCommand.h"

#include "core/log/Logger.h"
#include "story/DialogDataFields.h"

#include <array>

namespace kv {

namespace {

constexpr std::array<const char*, DIALOG_COMMAND_KIND_COUNT> DIALOG_KIND_NAMES = {
    "-- invalid command --", "camera", "voice",  "anim", "face", "teleport", "hide",
    "show",                  "script", "look",   "sound", "play", "stop",    "reset",
};

} // namespace

const char* dialogCommandKindName(int32_t kind)
{
    return kind >= 0 && kind < DIALOG_COMMAND_KIND_COUNT ? DIALOG_KIND_NAMES[static_cast<size_t>(kind)] : DIALOG_KIND_NAMES[0];
}

// The search starts at 1, so the placeholder name of kind 0 is not matched as a real kind.
int32_t dialogCommandKindOf(const std::string& name)
{
    for (int32_t kind = 1; kind < DIALOG_COMMAND_KIND_COUNT; ++kind)
        if (name == DIALOG_KIND_NAMES[static_cast<size_t>(kind)])
            return kind;
    return DIALOG_COMMAND_INVALID;
}

int32_t DialogCommand::read(DataStream& stream)
{
    // Filled apart and moved over at the end, so a failed read leaves this command as it was; a
    // good one also resets voiceLink to 0.
    DialogCommand read;
    FieldReader in(stream, "dialog command");
    in(read.delay).string16(read.object)(read.kind);
    dialog_fields::readText16(in, read.text);
    if (in.failed())
        return in.result();
    // The kind picks the command's action and its name from a fixed table.
    if (read.kind < 0 || read.kind >= DIALOG_COMMAND_KIND_COUNT) {
        // The run mark DIALOG_COMMAND_DONE (15) is refused here too, as it lies past the count of
        // 14, while kind 0 is let through.
        logger().error("Can't read dialog command of unknown kind %i", read.kind);
        return -1;
    }
    *this = std::move(read);
    return in.result();
}

int32_t DialogCommand::write(DataStream& stream) const
{
    if (kind == DIALOG_COMMAND_INVALID) {
        logger().error("Can't write invalid dialog command");
        return -1;
    }
    FieldWriter out(stream);
    out(delay).string16(object)(kind);
    dialog_fields::writeText16(out, text);
    return out.result();
}

} // namespace kv
