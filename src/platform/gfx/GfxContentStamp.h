// A count that moves whenever the contents of any texture or surface may
// have changed: a surface or texture made or destroyed, a lock that was not
// read-only let go, a copy into a surface, a device reset, and every draw or
// clear into a target other than the back buffer. A renderer that keeps the
// count of the frame it last drew can tell that no picture it samples has
// changed since. One count for the process: resources of every device move
// it, from any thread.
#pragma once

#include <cstdint>

namespace kv::platform {

// The current count; two reads with nothing written between give the same value.
uint64_t gfxContentStamp();
// Something may have written a texture's or surface's pixels.
void gfxContentWritten();

} // namespace kv::platform
