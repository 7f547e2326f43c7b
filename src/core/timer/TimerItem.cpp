/*
 * Keeps script timers findable by number and moves them through a save stream. Construction takes
 * the next id and enters the object in one shared map, and destruction removes it, so byId gives
 * null for a timer that is gone. The id is not part of the record: a restored timer keeps the one
 * it was constructed with. write and read must agree on the field order, and read collects the
 * plain fields in locals first, so a refused record does not half overwrite them.
 */
#include "core/timer/TimerItem.h"

#include "core/log/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kv {

namespace {

// Timers live on the main thread only.
std::unordered_map<uint64_t, TimerItem*>& liveTimers()
{
    // Built on first use, so a timer constructed during static initialisation elsewhere still
    // finds the map ready.
    static std::unordered_map<uint64_t, TimerItem*> timers;
    return timers;
}

// Counts up from 1 and takes no id back, so 0 names no timer and an old id does not reach a newer
// one.
uint64_t nextTimerId = 1;

void copyCut(char* out, size_t capacity, const char* text)
{
    // Clearing the whole buffer supplies the terminator and keeps the tail of a longer earlier
    // text out of the 512 bytes that write saves whole.
    std::memset(out, 0, capacity);
    if (text)
        std::memcpy(out, text, std::min(std::strlen(text), capacity - 1));
}

} // namespace

TimerItem::TimerItem() : id_(nextTimerId++)
{
    liveTimers()[id_] = this;
}

TimerItem::~TimerItem()
{
    liveTimers().erase(id_);
}

TimerItem* TimerItem::byId(uint64_t id)
{
    const auto found = liveTimers().find(id);
    return found == liveTimers().end() ? nullptr : found->second;
}

void TimerItem::setName(const char* text)
{
    copyCut(name, sizeof name, text);
}

void TimerItem::set(double newPeriod, const char* text)
{
    elapsed = 0.0;
    period = newPeriod;
    // An infinite period would be saved and then refused by the restore.
    if (!(newPeriod >= MIN_PERIOD) || !std::isfinite(newPeriod)) {
        // NaN lands here too, since the test negates >=. A period of 0.00005 becomes period 1 with
        // elapsed 2, already past due, and without loop it fires once.
        period = 1.0;
        loop = false;
        elapsed = 2.0;
        logger().scriptError("Try to launch infinite timer loop [%s] wrong period = %f", name, newPeriod);
    }
    copyCut(userData, sizeof userData, text);
}

void TimerItem::stop()
{
    loop = false;
    // set never leaves a negative period, so -1 stands apart from a running timer.
    period = -1.0;
}

bool TimerItem::setEvent(int32_t event, const char* handler)
{
    return events.set(event, handler, "TimerItem", name);
}

const char* TimerItem::getEvent(int32_t event) const
{
    return events.get(event);
}

int32_t TimerItem::write(DataStream& out) const
{
    const auto nameLength = static_cast<uint16_t>(std::strlen(name));
    int32_t total = 0;
    const auto add = [&total](int32_t moved) {
        if (moved < 0)
            return false;
        total += moved;
        return true;
    };
    // The || chain stops at the first failing part, so the order here is the record's order.
    if (!add(out.writeValue(nameLength)) || (nameLength > 0 && !add(out.write(name, nameLength))) ||
        !add(out.write(userData, USER_DATA_CAPACITY)) || !add(out.writeValue(elapsed)) ||
        !add(out.writeValue(period)) || !add(out.writeValue(static_cast<uint8_t>(loop))) ||
        !add(out.writeValue(static_cast<uint8_t>(inHandler))) ||
        !add(out.writeValue(static_cast<uint8_t>(realClock))))
        return total < 0 ? total : -1;
    const int32_t slots = events.write(out);
    return slots < 0 ? slots : total + slots;
}

int32_t TimerItem::read(DataStream& in)
{
    int32_t total = 0;
    const auto take = [&total, &in](void* bytes, int32_t n) {
        const int32_t moved = in.read(bytes, n);
        if (moved != n) {
            // A short read counts as a failure like a negative result, so total is negative
            // whenever take returns false.
            total = moved < 0 ? moved : -1;
            return false;
        }
        total += moved;
        return true;
    };
    uint16_t nameLength = 0;
    if (!take(&nameLength, sizeof nameLength))
        return logger().error("Timer record cut short"), total;
    // Checked before the name is read into its 128-byte buffer: 127 is the longest that leaves
    // room for the terminator.
    if (nameLength >= NAME_CAPACITY) {
        logger().error("Timer name of %u characters is longer than %d", static_cast<unsigned>(nameLength),
                       NAME_CAPACITY - 1);
        return -1;
    }
    char readName[NAME_CAPACITY] = {};
    char readUserData[USER_DATA_CAPACITY] = {};
    double readElapsed = 0.0;
    double readPeriod = 0.0;
    uint8_t flags[3] = {};
    if (!take(readName, nameLength) || !take(readUserData, USER_DATA_CAPACITY) ||
        !take(&readElapsed, sizeof readElapsed) || !take(&readPeriod, sizeof readPeriod) || !take(flags, 3))
        return logger().error("Timer record cut short"), total;
    readUserData[USER_DATA_CAPACITY - 1] = '\0';
    if (!std::isfinite(readElapsed) || !std::isfinite(readPeriod)) {
        logger().error("Timer [%s] has a time that is not a number", readName);
        return -1;
    }
    // The slots come last, so the refusals above leave them untouched as well.
    const int32_t slots = events.read(in);
    if (slots < 0)
        return slots;
    std::memcpy(name, readName, sizeof name);
    std::memcpy(userData, readUserData, sizeof userData);
    elapsed = readElapsed;
    period = readPeriod;
    // Any nonzero byte counts as true.
    loop = flags[0] != 0;
    // A saved timer is never inside a handler once restored.
    inHandler = false;
    realClock = flags[2] != 0;
    return total + slots;
}

} // namespace kv
