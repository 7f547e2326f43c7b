/*
 * Keeps one handler name per event and saves and restores the table. A slot's position is its
 * event number, and the stream stores no event numbers, so reordering the events would attach
 * saved names to different ones. An empty string stands for no handler, both in memory and in the
 * stream.
 */
#include "core/script/EventSlots.h"

#include "core/log/Logger.h"

#include <algorithm>

namespace kv {

bool EventSlots::set(int32_t event, const char* handler, const char* typeName, const char* ownerName)
{
    // The messages print this with "%s", which must not be given a null pointer.
    const char* shown = handler ? handler : "NULL";
    if (event < 0 || event >= SLOT_COUNT)
        return logger().scriptError("Can't set event %s::[%s].%d to [%s]", typeName, ownerName, event, shown);
    std::string& slot = slots_[static_cast<size_t>(event)];
    // Tested before the handler itself, so an empty handler for a named slot is reported as
    // already assigned.
    if (!slot.empty())
        return logger().scriptError("Can't set event %s::[%s].%s = [%s]: Already assigned to [%s]", typeName,
            ownerName, eventName(event), shown, slot.c_str());
    if (!handler || !*handler)
        return logger().scriptError("Can't set event %s::[%s].%s to [%s]", typeName, ownerName, eventName(event),
            shown);
    slot = handler;
    return true;
}

const char* EventSlots::get(int32_t event) const
{
    // The pointer belongs to the slot's string and may dangle once that slot changes.
    return event >= 0 && event < SLOT_COUNT ? slots_[static_cast<size_t>(event)].c_str() : "";
}

int32_t EventSlots::write(DataStream& stream) const
{
    int32_t total = 0;
    for (const std::string& slot : slots_) {
        // A longer name fails the save rather than coming back cut.
        if (slot.size() > UINT16_MAX) {
            logger().error("Event handler name of %zu characters is longer than a saved game keeps (%u): not saved",
                           slot.size(), static_cast<unsigned>(UINT16_MAX));
            return -1;
        }
        // The check above makes this cast lossless.
        const auto length = static_cast<uint16_t>(slot.size());
        const int32_t lengthWritten = stream.writeValue(length);
        if (lengthWritten < 0)
            return lengthWritten;
        total += lengthWritten;
        // An empty slot is stored as its zero length alone, which keeps the later slots in step.
        if (length == 0)
            continue;
        const int32_t nameWritten = stream.write(slot.data(), length);
        if (nameWritten < 0)
            return nameWritten;
        total += nameWritten;
    }
    return total;
}

int32_t EventSlots::read(DataStream& stream)
{
    // Clearing everything first means that a read that fails early leaves the later slots empty
    // instead of holding old handlers.
    for (std::string& slot : slots_)
        slot.clear();
    int32_t total = 0;
    for (std::string& slot : slots_) {
        uint16_t length = 0;
        const int32_t lengthRead = stream.readValue(length);
        if (lengthRead < 0)
            return lengthRead;
        if (lengthRead != static_cast<int32_t>(sizeof length)) {
            logger().error("World event slot cut short");
            return -1;
        }
        total += lengthRead;
        if (length == 0)
            continue;
        // The string gets its full size first, because the stream writes straight into its buffer.
        slot.assign(length, '\0');
        const int32_t nameRead = stream.read(slot.data(), length);
        if (nameRead < 0) {
            slot.clear();
            return nameRead;
        }
        // A short read would leave zero bytes at the end of the name, so the slot is emptied;
        // slots read before it keep their names.
        if (nameRead != length) {
            slot.clear();
            logger().error("World event slot name cut short (%i of %i bytes)", nameRead, static_cast<int>(length));
            return -1;
        }
        total += nameRead;
    }
    return total;
}

} // namespace kv
