/*
 * Loads a dialog package from a stream, writes it back, finds labels by name and creates dialogs
 * from a resource entry. The static create wraps read, which parses into a local list and moves it
 * into the object only once everything succeeded. Nothing here sorts the labels, so the lookup
 * relies on their stored order.
 */
#include "story/DialogData.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "story/Dialog.h"
#include "story/DialogDataFields.h"

namespace kv {

int32_t KvDialogData::create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<KvDialogData>& out)
{
    auto created = std::make_unique<KvDialogData>();
    const int32_t result = created->read(stream, slot.name());
    if (result >= 0)
        out = std::move(created);
    return result;
}

int32_t KvDialogData::read(DataStream& stream, const char* fileName)
{
    std::vector<DialogLabel> read;
    FieldReader in(stream, "dialog");
    int32_t count = 0;
    dialog_fields::readCount(in, count, DialogLabel::MIN_STORED_SIZE);
    if (!in.failed()) {
        read.resize(static_cast<size_t>(count));
        for (DialogLabel& label : read) {
            in.record(label);
            // Leaving the loop still reaches the check below, so a bad label logs two errors,
            // while a bad count logs only the one with the file name.
            if (in.failed()) {
                logger().error("Can't read dialog DATA");
                break;
            }
        }
    }
    if (in.failed()) {
        logger().error("Can't read dialog [%s]", fileName);
        return in.result();
    }
    labels = std::move(read);
    return in.result();
}

int32_t KvDialogData::write(DataStream& stream) const
{
    FieldWriter out(stream);
    dialog_fields::writeRecords(out, labels);
    return out.result();
}

void KvDialogData::releaseHeader(const char* name)
{
    (void)name;
    labels.clear();
}

const DialogLabel* KvDialogData::findLabel(const std::string& name) const
{
    // The search covers low up to but not including high. With labels a, c, e and the name e,
    // middle 1 gives c, low becomes 2 and middle 2 matches. An empty list gives null.
    size_t low = 0;
    size_t high = labels.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = labels[middle].name.compare(name);
        if (order == 0)
            return &labels[middle];
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

std::unique_ptr<Dialog> KvDialogData::createObject(ResourceEntry& entry, DialogHost& host, int32_t sceneLink,
                                                   const char* label)
{
    if (entry.slot().has(SLOT_UNAVAILABLE)) {
        logger().error("%s[%s]: %s", entry.slot().title(), entry.name(), "resource is invalid");
        return nullptr;
    }
    return std::make_unique<Dialog>(entry, host, sceneLink, label);
}

} // namespace kv
