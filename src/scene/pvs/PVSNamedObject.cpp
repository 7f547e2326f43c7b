/*
 * Handles a name in a fixed 128-byte buffer and its record form, the index followed by the whole
 * buffer. Lengths are bounded on each path, so the name need not be terminated to be viewed.
 */
#include "scene/pvs/PVSNamedObject.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cstring>

namespace kv {

std::string_view PVSNamedObject::nameView() const
{
    const void* end = std::memchr(name, 0, sizeof(name));
    const size_t n = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - name) : sizeof(name);
    return {name, n};
}

void PVSNamedObject::setName(std::string_view text)
{
    // Clearing first supplies the terminator, since at most 127 characters are copied over it. It
    // also means text must not point into this object's own name.
    std::memset(name, 0, sizeof(name));
    const size_t n = std::min(text.size(), sizeof(name) - 1);
    std::memcpy(name, text.data(), n);
}

int32_t PVSNamedObject::write(DataStream& stream) const
{
    // The buffer past the terminator is zeroed so the record never carries
    // stale bytes.
    char padded[NAME_SIZE] = {};
    const std::string_view text = nameView();
    std::memcpy(padded, text.data(), std::min(text.size(), sizeof(padded) - 1));
    FieldWriter out(stream);
    out(index).bytes(padded, NAME_SIZE);
    return out.result();
}

int32_t PVSNamedObject::read(DataStream& stream)
{
    PVSNamedObject loaded;
    FieldReader in(stream, "visibility named object");
    in(loaded.index).bytes(loaded.name, NAME_SIZE);
    if (in.failed())
        return in.result();
    // The stored bytes may fill all 128 places, so the last one is given up for the terminator.
    loaded.name[NAME_SIZE - 1] = '\0';
    *this = loaded;
    return in.result();
}

} // namespace kv
