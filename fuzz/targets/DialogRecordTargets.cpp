// A dialog's saved record, read by itself: what was read writes back and
// reads again to the same fields and bytes, and no name it gave is longer
// than its buffer.
#include "targets/FuzzInput.h"
#include "targets/FuzzTargets.h"

#include "core/stream/MemoryStream.h"
#include "story/DialogRecord.h"

#include <string>

namespace kv::fuzz {
namespace {

// Serialises the fields and returns the bytes as an owned string, so they outlive the local
// stream. It traps unless the writer's result equals the stream's size, and gives an empty string
// when the stream has no data pointer.
std::string dialogRecordBytes(const DialogRecordFields& fields)
{
    MemoryStream out;
    if (writeDialogRecord(out, fields) != out.size())
        __builtin_trap();
    const auto* bytes = reinterpret_cast<const char*>(out.data());
    return bytes ? std::string(bytes, bytes + out.size()) : std::string();
}

} // namespace

void fuzzDialogSaveRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    DialogRecordFields fields;
    // Copied before the read so that a refused record can be shown to have left every compared
    // field as it was.
    const DialogRecordFields untouched = fields;
    const int32_t read = readDialogRecord(stream, fields);
    if (read < 0) {
        if (fields != untouched)
            __builtin_trap();
        return;
    }
    for (const DialogAlias& alias : fields.aliases)
        if (alias.name.size() > DialogRecordFields::MAX_ALIAS_TEXT ||
            alias.target.size() > DialogRecordFields::MAX_ALIAS_TEXT ||
            alias.lookTarget.size() > DialogRecordFields::MAX_ALIAS_TEXT)
            __builtin_trap();
    for (const std::string& handler : fields.handlers)
        if (handler.size() > DialogRecordFields::MAX_HANDLER)
            __builtin_trap();
    const std::string written = dialogRecordBytes(fields);
    // The round trip is measured against the rewritten bytes, not the input, so bytes the first
    // read left over don't matter. The second read starts at position 0 and must consume exactly
    // what was written.
    MemoryStream again;
    if (again.write(written.data(), static_cast<int32_t>(written.size())) < 0 || again.setPosition(0) != 0)
        __builtin_trap();
    DialogRecordFields reread;
    if (readDialogRecord(again, reread) != static_cast<int32_t>(written.size()) || reread != fields)
        __builtin_trap();
}

int32_t writeDialogSaveRecordSeed(DataStream& out)
{
    DialogRecordFields fields;
    fields.phraseIndex = 2;
    fields.flags = 0x1u | 0x8000u;
    fields.aliases = {{"keeper", "keeper", 3, 1, ""}, {"speaker", "keeper", 3, 2, "visitor"}, {"visitor", "visitor", 5, 0, ""}};
    // 3 and 5 repeat numbers used in the alias rows above. The empty strings there and among the
    // handlers send zero-length text through the writer.
    fields.currentSpeaker = 3;
    fields.previousSpeaker = 5;
    fields.handlers = {"dialog_started", "dialog_finished", "", "phrase_finished", "subtitle_on", "subtitle_off"};
    return writeDialogRecord(out, fields);
}

} // namespace kv::fuzz
