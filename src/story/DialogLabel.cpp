/*
 * Stores and restores one label, its phrases first and its name after them.
 */
#include "story/DialogLabel.h"

#include "story/DialogDataFields.h"

namespace kv {

int32_t DialogLabel::read(DataStream& stream)
{
    DialogLabel read;
    FieldReader in(stream, "dialog label");
    // Must mirror the order in write; the fields carry no tags to tell them apart.
    dialog_fields::readRecords(in, read.phrases);
    dialog_fields::readName8(in, read.name, MAX_NAME);
    if (!in.failed())
        *this = std::move(read);
    return in.result();
}

int32_t DialogLabel::write(DataStream& stream) const
{
    FieldWriter out(stream);
    dialog_fields::writeRecords(out, phrases);
    dialog_fields::writeName8(out, name, MAX_NAME);
    return out.result();
}

} // namespace kv
