// What every data class of a resource kind offers its manager. The kind's
// header reader creates the object; the manager then drives it through data
// loading, device allocation and release. Kinds override what they use; the
// defaults do nothing and succeed.
#pragma once

#include <cstdint>

namespace kv {

class DataStream;

class ResourceData {
public:
    virtual ~ResourceData() = default;

    // Frees what readData read.
    virtual void releaseData() {}
    // Creates the device objects (textures, buffers); false when that failed.
    [[nodiscard]] virtual bool allocate(const char* name)
    {
        (void)name;
        return true;
    }
    virtual void deallocate(int32_t mode) { (void)mode; }
    virtual void deallocateDebug() {}
    // Frees what the header reader created, before the object is deleted.
    virtual void releaseHeader(const char* name) { (void)name; }
    // Periodic upkeep of loaded data.
    virtual void refresh() {}
    // Reads the kind's data file; bytes read or negative.
    [[nodiscard]] virtual int32_t readData(DataStream& stream, int32_t mode)
    {
        (void)stream;
        (void)mode;
        return 0;
    }

protected:
    ResourceData() = default;
    ResourceData(const ResourceData&) = default;
    ResourceData& operator=(const ResourceData&) = default;
};

} // namespace kv
