// Stand-in until the scene subsystem is built: the table of live game objects
// of an engine that has none. Its save record is the real empty one, so saved
// games already have their final layout.
#pragma once

#include <cstdint>

namespace kv {

class DataStream;

class ObjectRepository {
public:
    // Writes every live object: none.
    int32_t write(DataStream& out) const;
    // Recreates saved objects until the end of the stream; with no object
    // kinds yet, any record is refused.
    int32_t read(DataStream& in);
    // Deletes every live object.
    void releaseAll() {}
    int32_t liveCount() const { return 0; }
};

} // namespace kv
