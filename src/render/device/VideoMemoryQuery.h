// Asking the display driver how much local video memory each display device
// has. Linux offers no such question through the graphics layer, so a real
// run has no query and the memory counts as unknown; tests give a fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct VideoMemoryDevice {
    // The device's description, matched against the adapter's.
    std::string description;
    // Local video memory in bytes; none when the device would not say.
    std::optional<uint64_t> localBytes;
};

class VideoMemoryQuery {
public:
    virtual ~VideoMemoryQuery() = default;
    // Every display device with its memory; none when the driver interface
    // itself is missing.
    virtual std::optional<std::vector<VideoMemoryDevice>> devices() const = 0;
};

// A driver's memory total in MB. Totals fall a little short of the memory
// fitted, so they are rounded up to a multiple of 8 MB up to 16 MB, of 32 MB
// up to 64 MB, and of 64 MB above.
uint64_t videoMemoryMegabytes(uint64_t bytes);

} // namespace kv
