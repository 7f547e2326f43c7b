/*
 * Keeps one atomic counter for the process, which writers raise by one and readers compare with an
 * earlier value.
 */
#include "platform/gfx/GfxContentStamp.h"

#include <atomic>

namespace kv::platform {
namespace {

std::atomic<uint64_t> contentStamp {0};

} // namespace

uint64_t gfxContentStamp()
{
    return contentStamp.load(std::memory_order_acquire);
}

void gfxContentWritten()
{
    contentStamp.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace kv::platform
