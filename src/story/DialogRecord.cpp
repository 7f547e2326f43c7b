/*
 * Saves and restores a dialog's running state: phrase index, flags, aliases with their looks, both
 * speakers and the event handlers. The state passes through a plain DialogRecordFields in both
 * directions, so the stream code does not touch the dialog itself. Writer and reader must keep the
 * same field order, as the record holds no tags. A dialog is changed only after its whole record
 * has been read.
 */
#include "story/DialogRecord.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <utility>

namespace kv {

namespace {

constexpr const char* DIALOG_RECORD = "dialog record";
// Ties the alias limit to the reader's string limit, so changing just one of them stops the build.
static_assert(DialogRecordFields::MAX_ALIAS_TEXT == FieldReader::MAX_STRING16, "alias texts fill a name field");

void writeDialogAlias(FieldWriter& out, const DialogAlias& alias)
{
    // The three texts come before the link and the look mode; readDialogAlias has to follow the
    // same order.
    out.string16(alias.name).string16(alias.target).string16(alias.lookTarget);
    out(alias.link)(alias.lookMode);
}

void readDialogAlias(FieldReader& in, DialogAlias& alias)
{
    in.string16(alias.name).string16(alias.target).string16(alias.lookTarget);
    in(alias.link)(alias.lookMode);
}

// An int32 length and that many bytes; the name keeps at most MAX_HANDLER of
// them and ends at its first zero, as in the runtime's name buffer.
void readDialogHandler(FieldReader& in, std::string& handler)
{
    int32_t length = 0;
    in.count(length, 1);
    if (in.failed())
        return;
    // The buffer is made only after the length has passed its check, so a bad length cannot ask
    // for a huge string.
    std::string bytes(static_cast<size_t>(length), '\0');
    in.bytes(bytes.data(), length);
    if (in.failed())
        return;
    // All the stored bytes are read before cutting, which leaves the stream at the next field
    // however long the name was.
    if (bytes.size() > DialogRecordFields::MAX_HANDLER)
        bytes.resize(DialogRecordFields::MAX_HANDLER);
    // Assigning from a C string stops at the first zero: the five bytes "ab", zero, "cd" give
    // "ab".
    handler.assign(bytes.c_str());
}

} // namespace

DialogRecordFields DialogRecordFields::of(const Dialog& dialog)
{
    DialogRecordFields fields;
    fields.phraseIndex = dialog.phraseIndex();
    fields.flags = dialog.flags();
    fields.aliases = dialog.aliases().records();
    fields.currentSpeaker = dialog.aliases().currentSpeaker();
    fields.previousSpeaker = dialog.aliases().previousSpeaker();
    for (int32_t which = 0; which < DIALOG_HANDLER_COUNT; ++which)
        fields.handlers[static_cast<size_t>(which)] = dialog.handler(which);
    return fields;
}

// Puts the state back through the dialog's own setters; all handlers are set, so empty ones in the
// record replace those the dialog had.
void DialogRecordFields::applyTo(Dialog& dialog) const
{
    dialog.restoreState(phraseIndex, flags);
    dialog.aliases().assign(aliases, currentSpeaker, previousSpeaker);
    for (int32_t which = 0; which < DIALOG_HANDLER_COUNT; ++which)
        dialog.setHandler(which, handlers[static_cast<size_t>(which)]);
}

int32_t Dialog::write(DataStream& stream) const
{
    return writeDialogRecord(stream, DialogRecordFields::of(*this));
}

int32_t Dialog::read(DataStream& stream)
{
    DialogRecordFields fields;
    const int32_t result = readDialogRecord(stream, fields);
    // A negative result leaves the dialog exactly as it was.
    if (result >= 0)
        fields.applyTo(*this);
    return result;
}

int32_t writeDialogRecord(DataStream& stream, const DialogRecordFields& fields)
{
    FieldWriter out(stream);
    out(fields.phraseIndex)(fields.flags)(static_cast<int32_t>(fields.aliases.size()));
    for (const DialogAlias& alias : fields.aliases)
        writeDialogAlias(out, alias);
    out(fields.currentSpeaker)(fields.previousSpeaker);
    // Handlers carry no count of their own: a fixed number is written, each as an int32 length and
    // its bytes without a closing zero.
    for (const std::string& handler : fields.handlers)
        out(static_cast<int32_t>(handler.size())).bytes(handler.data(), static_cast<int32_t>(handler.size()));
    return out.result();
}

int32_t readDialogRecord(DataStream& stream, DialogRecordFields& fields)
{
    FieldReader in(stream, DIALOG_RECORD);
    DialogRecordFields read;
    in(read.phraseIndex)(read.flags);
    int32_t aliasCount = 0;
    in.count(aliasCount, DialogRecordFields::MIN_ALIAS_SIZE);
    // Tested before the resize, which would otherwise act on a count that was not read properly.
    if (in.failed())
        return in.result();
    read.aliases.resize(static_cast<size_t>(aliasCount));
    for (DialogAlias& alias : read.aliases) {
        readDialogAlias(in, alias);
        // Stops at the first broken alias instead of going through the rest of the list.
        if (in.failed())
            return in.result();
    }
    in(read.currentSpeaker)(read.previousSpeaker);
    for (std::string& handler : read.handlers)
        readDialogHandler(in, handler);
    if (in.failed())
        return in.result();
    // Reached only when each field was read, so a failure at the last handler still leaves the
    // caller's fields untouched.
    fields = std::move(read);
    return in.result();
}

} // namespace kv
