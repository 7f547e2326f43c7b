/*
 * Keeps one sound resource's decoder and the buffers that play from it, each wrapped in a
 * SoundThread, which is a playing instance and not a system thread. A play goes through
 * acquireThread, which opens the decoder if needed and duplicates a static buffer or makes a new
 * one; releaseThread later keeps a static buffer as a template or drops the instance. Calls to
 * service refill streaming buffers and age out the kept ones. Apart from the constructor,
 * SoundSource's methods take the engine lock and call each other under it, so that lock must be
 * re-entrant.
 */
#include "sound/SoundSource.h"

#include "core/log/Logger.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundContext.h"

#include <algorithm>
#include <mutex>

namespace kv {

SoundThread::SoundThread(SoundContext& context, SoundSource& source, bool want3D)
    : context_(context), source_(source), buffer_(std::make_unique<SoundBuffer>(context, source, want3D))
{
}

SoundThread::~SoundThread() = default;

bool SoundThread::allocate()
{
    if (buffer_->allocated()) {
        return logger().resourceError("Sound buffer [%s] already allocated: Can't allocate",
                                      source_.resourceName().c_str());
    }
    if (!buffer_->allocate()) {
        // A failed allocation can leave the buffer partly set up; it is let go here, or the next
        // allocate would be refused as a repeat.
        if (buffer_->allocated())
            (void)buffer_->deallocate();
        return false;
    }
    return rewind(0.0);
}

bool SoundThread::rewind(double time)
{
    // The position moves only once the buffer is silent; if the stop fails, the stream time stays
    // as it was.
    if (buffer_->isPlaying() && !buffer_->stop())
        return false;
    buffer_->setStreamTime(time);
    return true;
}

std::unique_ptr<SoundThread> SoundThread::duplicate()
{
    // Null sends acquireThread to build a separate buffer: a streaming one holds just a moving
    // part of the sound and cannot serve as a template.
    if (!buffer_->allocated() || !buffer_->isStatic())
        return nullptr;
    auto copy = std::make_unique<SoundThread>(context_, source_, buffer_->is3D());
    if (!copy->buffer_->duplicate(*buffer_)) {
        logger().systemError("Can't duplicate sound buffer [%s]", source_.resourceName().c_str());
        return nullptr;
    }
    return copy;
}

bool SoundThread::service()
{
    const std::lock_guard lock(context_.engineLock);
    if (!buffer_->isPlaying())
        return true;
    bool result = buffer_->check();
    // The check may have ended playback, so isPlaying is asked again before filling. fill() stands
    // left of && so that it runs even when the check failed.
    if (!buffer_->isStatic() && buffer_->isPlaying())
        result = buffer_->fill() && result;
    return result;
}

SoundSource::SoundSource(SoundContext& context, int32_t channel, const std::string& resourceName,
                         const std::string& aliasPath)
    : context_(context), aliasPath_(aliasPath.substr(0, 511)), resourceName_(resourceName.substr(0, 127)),
      channel_(channel), decoder_(context, resourceName_, channel)
{
}

SoundSource::~SoundSource()
{
    const std::lock_guard lock(context_.engineLock);
    const bool quiet = context_.quietRelease();
    if (!threads_.empty() && !quiet)
        logger().systemError("Can't delete sound [%s]: Not all threads released", resourceName_.c_str());
    if (!instances_.empty() && !quiet) {
        logger().systemError("Not all sounds instances released from sound [%s] from alias [%s]= %i",
                             resourceName_.c_str(), aliasPath_.c_str(), static_cast<int>(instances_.size()));
    }
    // Buffers go before the decoder they were filled from.
    for (auto& thread : threads_) {
        if (thread->buffer().allocated())
            (void)thread->buffer().deallocate();
    }
    threads_.clear();
}

bool SoundSource::open()
{
    const std::lock_guard lock(context_.engineLock);
    if (isOpen()) {
        return logger().systemError("Fail create sound object [%s] from alias [%s]: Already created",
                                    resourceName_.c_str(), aliasPath_.c_str());
    }
    const SoundChannelInfo* info = soundChannelInfo(channel_);
    // An unknown channel ends the condition before the decoder is touched, and the log then shows
    // an empty channel name.
    if (!info || !decoder_.open(info->mustBeMono)) {
        return logger().resourceError("Fail create OGG source for sound [%s] from alias [%s] on channel [%s]",
                                      resourceName_.c_str(), aliasPath_.c_str(), info ? info->name : "");
    }
    lastUsed_ = 0.0;
    return true;
}

double SoundSource::duration()
{
    const std::lock_guard lock(context_.engineLock);
    // Asking for the length opens the source as a side effect and leaves it open; 0.0 means that
    // it could not be opened.
    if (!isOpen() && !open())
        return 0.0;
    return decoder_.duration();
}

SoundThread* SoundSource::acquireThread(bool want3D, bool forceAllocation)
{
    const std::lock_guard lock(context_.engineLock);
    if (!isOpen() && !open())
        return nullptr;
    std::unique_ptr<SoundThread> thread;
    // Just the front instance is tried as a template, whether it is in use or already released.
    if (!threads_.empty() && threads_.front()->buffer().allocated() && threads_.front()->buffer().isStatic())
        thread = threads_.front()->duplicate();
    if (!thread) {
        thread = std::make_unique<SoundThread>(context_, *this, want3D);
        // An unset preallocation_ counts as true. When it is false and nothing forces allocation,
        // the caller gets an instance whose buffer is still unallocated.
        const bool preallocate = preallocation_ ? *preallocation_ : true;
        if ((forceAllocation || preallocate) && !thread->allocate())
            return nullptr;
    }
    threads_.push_back(std::move(thread));
    // The list keeps ownership. The pointer survives growth of the vector, since only the
    // unique_ptrs move, and ends when removeThread drops the instance.
    return threads_.back().get();
}

bool SoundSource::releaseThread(SoundThread* thread)
{
    const std::lock_guard lock(context_.engineLock);
    // The pointer is only compared until it is found, so null or a stale one is refused without
    // being dereferenced.
    const auto found = std::find_if(threads_.begin(), threads_.end(),
                                    [thread](const std::unique_ptr<SoundThread>& held) { return held.get() == thread; });
    if (found == threads_.end()) {
        return logger().systemError("Can't release sound [%s] from alias [%s] thread: not found",
                                    resourceName_.c_str(), aliasPath_.c_str());
    }
    SoundBuffer& buffer = thread->buffer();
    if (buffer.allocated() && buffer.isStatic()) {
        // Cached for duplication, and silent: a cached loop must not go on.
        if (buffer.isPlaying())
            (void)buffer.stop();
        // service compares this stamp with its own now, so both must come from the same clock. The
        // instance stays in threads_ and counts in threadCount.
        buffer.markReleased(context_.gameTime.load());
        return true;
    }
    return removeThread(static_cast<size_t>(found - threads_.begin()));
}

bool SoundSource::removeThread(size_t index)
{
    const std::lock_guard lock(context_.engineLock);
    if (index >= threads_.size() || !threads_[index])
        return false;
    SoundBuffer& buffer = threads_[index]->buffer();
    if (buffer.allocated())
        (void)buffer.deallocate();
    // The last instance fills the gap, so order is not kept and the front may change: removing
    // index 0 of A, B, C leaves C, B. For the last index this is a self-move, which leaves a
    // unique_ptr intact.
    threads_[index] = std::move(threads_.back());
    threads_.pop_back();
    return true;
}

bool SoundSource::pushInstance(Sound* sound)
{
    const std::lock_guard lock(context_.engineLock);
    // A sound is registered once at most. The list holds plain pointers and does not own the
    // sounds, so each must be popped before it is destroyed.
    if (std::find(instances_.begin(), instances_.end(), sound) != instances_.end()) {
        return logger().resourceError("Can't push sound [%s] in [%s] from alias [%s]: Already pushed",
                                      sound->name().c_str(), resourceName_.c_str(), aliasPath_.c_str());
    }
    if (context_.soundLog)
        logger().resourceInfo("PUSH sound [%s] in [%s]", sound->name().c_str(), resourceName_.c_str());
    instances_.push_back(sound);
    return true;
}

bool SoundSource::popInstance(Sound* sound)
{
    const std::lock_guard lock(context_.engineLock);
    const auto found = std::find(instances_.begin(), instances_.end(), sound);
    if (found == instances_.end()) {
        logger().resourceError("Cannot pop sound [%s] from [%s] from alias [%s]: Not pushed now",
                               sound->name().c_str(), resourceName_.c_str(), aliasPath_.c_str());
        // A sound that was not registered is logged but still reported as success, so callers
        // cannot detect it from the result.
        return true;
    }
    *found = instances_.back();
    instances_.pop_back();
    return true;
}

bool SoundSource::allocateThreads()
{
    const std::lock_guard lock(context_.engineLock);
    bool result = true;
    for (auto& thread : threads_) {
        // An instance that still has its buffer counts as a failure, so this expects
        // deallocateThreads to have run first. One failure does not keep the rest from being
        // tried.
        if (!thread->allocate())
            result = false;
    }
    return result;
}

bool SoundSource::deallocateThreads()
{
    const std::lock_guard lock(context_.engineLock);
    bool result = true;
    for (auto& thread : threads_) {
        // The instances stay in the list without buffers, so pointers handed out by acquireThread
        // remain valid.
        if (thread->buffer().allocated() && !thread->buffer().deallocate())
            result = false;
    }
    return result;
}

void SoundSource::service(double now)
{
    const std::lock_guard lock(context_.engineLock);
    lastUsed_ = now;
    for (size_t i = 0; i < threads_.size();) {
        SoundBuffer& buffer = threads_[i]->buffer();
        if (buffer.isReleased()) {
            // A released buffer is kept only while it is the sole instance, and then for the cache
            // time: with a duplicateCacheTime of 5 and a release at 10, it stays at 15 and goes at
            // the first pass after that. With a second instance present it goes at once.
            if (now - buffer.releaseTime() > context_.duplicateCacheTime || threads_.size() > 1) {
                (void)removeThread(i);
                // The index stays put, because removeThread has moved the last instance into this
                // slot and it still needs its turn.
                continue;
            }
        } else {
            (void)threads_[i]->service();
        }
        ++i;
    }
}

bool SoundSource::close()
{
    const std::lock_guard lock(context_.engineLock);
    bool result = true;
    const bool quiet = context_.quietRelease();
    // Instances kept for reuse were given back: they go without a report.
    for (size_t i = threads_.size(); i-- > 0;) {
        // Going downwards, the instance that removeThread swaps into this slot comes from the end
        // and has been looked at already, so none is skipped.
        if (threads_[i] && threads_[i]->buffer().isReleased())
            (void)removeThread(i);
    }
    if (!threads_.empty() && !quiet) {
        logger().warning("Not all sounds threads released. Try automatic release.");
        logger().warning("Threads count = [%i] name = [%s] alias = [%s]", static_cast<int>(threads_.size()),
                         resourceName_.c_str(), aliasPath_.c_str());
        while (!threads_.empty()) {
            if (!removeThread(threads_.size() - 1)) {
                logger().systemError(" Not all sounds threads released. Cant release sound [%s] from alias [%s]",
                                     resourceName_.c_str(), aliasPath_.c_str());
                result = false;
                break;
            }
        }
    }
    if (!instances_.empty() && !quiet) {
        result = logger().systemError(" Not all sounds instances released. Cant release sound [%s] from alias [%s]",
                                      resourceName_.c_str(), aliasPath_.c_str());
    }
    // Leftover instances or a failed removal keep the decoder open. In a quiet release leftovers
    // are not counted, so it closes even while some remain.
    if (result && isOpen() && !decoder_.close())
        result = false;
    return result;
}

bool SoundSource::isOpen() const
{
    const std::lock_guard lock(context_.engineLock);
    return decoder_.isOpen();
}

size_t SoundSource::threadCount() const
{
    const std::lock_guard lock(context_.engineLock);
    return threads_.size();
}

} // namespace kv
