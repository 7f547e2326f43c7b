/*
 * Walks one named resource through its states: create looks up the header file, loadHeader builds
 * the data object, loadData fills it, allocate makes its device objects, and deallocate and
 * release go back down. Progress is kept as bits in flags_, and a step tests the bits of the step
 * before it. SLOT_UNAVAILABLE doubles as the mark of a running load: it is set first and lifted on
 * success, so an early return leaves the slot shut. An exception can leave flags_ and data_ out of
 * step, which is why the way down tests both.
 */
#include "core/resource/ResourceSlot.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"

#include <cstring>
#include <mutex>

namespace kv {

ResourceSlot::ResourceSlot(ResourceContext& context, const ResourceTypeDescriptor& type, Readers readers)
    : context_(&context), type_(&type), readers_(readers)
{
}

void ResourceSlot::create(std::string_view name, bool report)
{
    // The length is taken from the copy, so nameView() agrees with name_ even when the given name
    // was cut.
    copyString128(name_, name);
    nameLength_ = std::strlen(name_);
    // The old state is simply dropped, with no deallocate or releaseHeader call, so a loaded slot
    // needs release() before it is created again.
    flags_ = 0;
    data_.reset();
    if (type_->headerExtension[0] == '\0')
        return;
    if (context_->database.packages().find(type_->headerExtension, nameView(), type_->mask) != NO_PACKAGE_FILE)
        return;
    flags_ |= SLOT_UNAVAILABLE;
    if (report)
        logger().resourceError("Fail while create %s [%s]: Resource file [%s%s] not found", title(), name_, name_,
                               type_->headerExtension);
}

void ResourceSlot::loaded(int32_t bit)
{
    // Lifts the mark the load set on entry and records the step in one assignment; until this
    // runs, the load functions and allocate refuse the slot.
    flags_ = (flags_ & ~SLOT_UNAVAILABLE) | bit;
    context_->clocks.restartWorldClock();
}

bool ResourceSlot::loadHeader(DataStream* stream)
{
    if (has(SLOT_UNAVAILABLE))
        return false;
    if (has(SLOT_HEADER))
        return logger().resourceError("Can't twice load %s [%s] header resource: Already in RAM", title(), name_);
    flags_ |= SLOT_UNAVAILABLE;
    // A kind that reads its own file goes on even with a null stream, because its reader needs
    // only the slot.
    if (stream || readers_.ownFile)
        return readHeader(stream);
    MemoryStream file;
    if (!context_->database.loadByMask(nameView(), type_->headerExtension, type_->mask, file))
        return logger().resourceError("Can't load %s resource [%s] header: header resource not found", title(),
                                      name_);
    return readHeader(&file);
}

bool ResourceSlot::readHeader(DataStream* stream)
{
    try {
        // The object is built in a local, so data_ takes it over only once both checks below have
        // passed. The starting -1 makes a slot with no fitting reader fail like a bad read.
        std::unique_ptr<ResourceData> created;
        int32_t result = -1;
        if (readers_.ownFile)
            result = readers_.ownFile(*this, created);
        else if (stream && readers_.header)
            result = readers_.header(*stream, created);
        else if (stream && readers_.named)
            result = readers_.named(*this, *stream, created);
        if (result < 0)
            return logger().resourceError("Fail read %s [%s] header", title(), name_);
        if (!created)
            return logger().resourceError("Fail while load %s [%s] header", title(), name_);
        data_ = std::move(created);
    } catch (...) {
        data_.reset();
        return logger().resourceError("Exception: Failed to load %s [%s] header", title(), name_);
    }
    loaded(SLOT_HEADER);
    return true;
}

bool ResourceSlot::loadData()
{
    if (has(SLOT_UNAVAILABLE))
        return false;
    if (!has(SLOT_HEADER))
        return logger().resourceError("Can't load %s [%s] data resource: First load header", title(), name_);
    if (has(SLOT_DATA))
        return logger().resourceError("Can't twice load %s [%s] data resource: Already in RAM", title(), name_);
    flags_ |= SLOT_UNAVAILABLE;
    // A kind without a data extension skips the read but still gets SLOT_DATA, so allocate can
    // treat both sorts alike.
    if (type_->dataExtension[0] != '\0' && !readData())
        return false;
    loaded(SLOT_DATA);
    return true;
}

bool ResourceSlot::readData()
{
    MemoryStream file;
    if (!context_->database.loadByMask(nameView(), type_->dataExtension, type_->mask, file))
        return logger().resourceError("Can't load %s resource [%s] data: resource not found", title(), name_);
    try {
        if (!data_)
            return logger().resourceError("Fail while load %s [%s] data", title(), name_);
        if (data_->readData(file, 0) < 0)
            return logger().resourceError("Fail read %s [%s] data", title(), name_);
    } catch (...) {
        // The half-filled object is dropped, yet SLOT_HEADER stays set; code that sees that flag
        // must still test data_ for null. A negative result, by contrast, keeps the object.
        data_.reset();
        return logger().resourceError("Exception: Failed to load %s [%s] data", title(), name_);
    }
    return true;
}

bool ResourceSlot::allocate()
{
    if (has(SLOT_UNAVAILABLE))
        return false;
    if (has(SLOT_ALLOCATED))
        return true;
    // This has to come before SLOT_UNAVAILABLE is set below, since loadData turns away a slot that
    // carries it.
    if (!has(SLOT_DATA) && !loadData())
        return false;
    flags_ |= SLOT_UNAVAILABLE;
    bool allocated = false;
    {
        // The lock covers the device call alone; the data was read before it was taken.
        const std::lock_guard<SpinLock> lock(context_->loadingLock);
        allocated = data_ && data_->allocate(name_);
    }
    // Lifted before the result is looked at, so a failed allocation leaves the slot open.
    // SLOT_DATA is still set then, and the next try goes straight to the device call.
    flags_ &= ~SLOT_UNAVAILABLE;
    if (!allocated)
        return logger().resourceError("Can't allocate %s [%s]: Allocation failed", title(), name_);
    flags_ |= SLOT_ALLOCATED;
    context_->clocks.restartWorldClock();
    return true;
}

void ResourceSlot::deallocate()
{
    if (has(SLOT_ALLOCATED)) {
        flags_ &= ~SLOT_ALLOCATED;
        if (data_)
            data_->deallocate(1);
    }
    if (has(SLOT_DEBUG_ALLOCATED)) {
        flags_ &= ~SLOT_DEBUG_ALLOCATED;
        if (data_)
            data_->deallocateDebug();
    }
    // The data goes together with the device objects, so a later allocate finds SLOT_DATA clear
    // and calls loadData again.
    if (has(SLOT_DATA) && data_)
        data_->releaseData();
    flags_ &= ~SLOT_DATA;
}

void ResourceSlot::release()
{
    // deallocate also releases the data and clears SLOT_DATA, so the test below acts only on data
    // that was read but not allocated.
    if (has(SLOT_ALLOCATED | SLOT_DEBUG_ALLOCATED))
        deallocate();
    if (has(SLOT_DATA) && data_)
        data_->releaseData();
    flags_ &= ~SLOT_DATA;
    if (data_) {
        // Data handed over through setData may have no header flag; it is destroyed without a
        // releaseHeader call.
        if (has(SLOT_HEADER))
            data_->releaseHeader(name_);
        data_.reset();
    }
    flags_ &= ~SLOT_HEADER;
}

void ResourceSlot::checkReleased() const
{
    if (has(SLOT_ALLOCATED))
        logger().resourceError("~%s(%s): need deallocate resource", title(), name_);
    if (has(SLOT_DEBUG_ALLOCATED))
        logger().resourceError("~%s(%s): need deallocate resource debug", title(), name_);
    if (has(SLOT_HEADER))
        logger().resourceError("~%s(%s): need release RAM header data", title(), name_);
    if (has(SLOT_DATA))
        logger().resourceError("~%s(%s): need release RAM data", title(), name_);
    // Reached with the flags clear too, for example when data came from setData and release was
    // not called.
    if (data_)
        logger().resourceError("~%s(%s): need release resource data (Flags order logic failed)", title(), name_);
}

} // namespace kv
