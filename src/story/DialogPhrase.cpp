/*
 * Stores and restores one phrase: id, delay, commands and skip commands, in that fixed order.
 */
#include "story/DialogPhrase.h"

#include "story/DialogDataFields.h"

namespace kv {

int32_t DialogPhrase::read(DataStream& stream)
{
    DialogPhrase read;
    FieldReader in(stream, "dialog phrase");
    dialog_fields::readName8(in, read.id, MAX_ID);
    in(read.delay);
    // Both lists have the same record type, so swapping these two reads would go unnoticed and
    // exchange program and skip program.
    dialog_fields::readRecords(in, read.commands);
    dialog_fields::readRecords(in, read.skip);
    if (!in.failed())
        *this = std::move(read);
    return in.result();
}

int32_t DialogPhrase::write(DataStream& stream) const
{
    FieldWriter out(stream);
    dialog_fields::writeName8(out, id, MAX_ID);
    out(delay);
    dialog_fields::writeRecords(out, commands);
    dialog_fields::writeRecords(out, skip);
    return out.result();
}

} // namespace kv
