// A data class for manager tests whose reader and device steps do what the
// test scripts, and which counts the calls the manager makes on it.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"
#include "core/stream/DataStream.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace kv::test {

// The defaults describe a run in which each step succeeds. Values are read at the moment of the
// call, so a test can change them between two steps.
struct ProbeScript {
    int32_t headerResult = 0; // negative: the header reader fails with it
    bool headerThrows = false;
    bool headerCreatesNothing = false;
    int32_t dataResult = 0;
    bool dataThrows = false;
    bool allocateSucceeds = true;
    std::function<void()> onAllocate;
};

struct ProbeCalls {
    int32_t releaseData = 0;
    int32_t allocate = 0;
    int32_t deallocate = 0;
    int32_t deallocateDebug = 0;
    int32_t releaseHeader = 0;
    int32_t refresh = 0;
};

// Inline variables are one object for the whole program, shared by all ProbeData instances. They
// keep their values from test to test until resetProbes runs.
inline ProbeScript probeScript;
inline ProbeCalls probeCalls;

class ProbeData final : public ResourceData {
public:
    // The two early exits leave out untouched: a throw, or a result of 0 with no object. A
    // negative headerResult is different, as the object already exists and holds its header when
    // the failure is returned. On success the result is the number of header bytes.
    static int32_t create(DataStream& stream, std::unique_ptr<ProbeData>& out)
    {
        if (probeScript.headerThrows)
            throw std::runtime_error("broken header");
        if (probeScript.headerCreatesNothing)
            return 0;
        out = std::make_unique<ProbeData>();
        out->header = readRest(stream);
        return probeScript.headerResult < 0 ? probeScript.headerResult : static_cast<int32_t>(out->header.size());
    }

    void releaseData() override { ++probeCalls.releaseData; }
    bool allocate(const char* name) override
    {
        (void)name;
        ++probeCalls.allocate;
        // The hook runs before allocateSucceeds is read, so it can still decide the result of this
        // very call.
        if (probeScript.onAllocate)
            probeScript.onAllocate();
        return probeScript.allocateSucceeds;
    }
    void deallocate(int32_t mode) override
    {
        (void)mode;
        ++probeCalls.deallocate;
    }
    void deallocateDebug() override { ++probeCalls.deallocateDebug; }
    void releaseHeader(const char* name) override
    {
        (void)name;
        ++probeCalls.releaseHeader;
    }
    void refresh() override { ++probeCalls.refresh; }
    int32_t readData(DataStream& stream, int32_t mode) override
    {
        (void)mode;
        if (probeScript.dataThrows)
            throw std::runtime_error("broken data");
        // The bytes are stored even when a failure is scripted, so a test can see that the reader
        // was reached.
        data = readRest(stream);
        return probeScript.dataResult < 0 ? probeScript.dataResult : static_cast<int32_t>(data.size());
    }

    std::string header;
    std::string data;

private:
    // Reads from the current position to the end. With nothing left it skips the read, and a
    // failed read gives an empty text, which create reports as 0 bytes.
    static std::string readRest(DataStream& stream)
    {
        std::string bytes(static_cast<size_t>(stream.size() - stream.tell()), '\0');
        if (!bytes.empty() && stream.read(bytes.data(), static_cast<int32_t>(bytes.size())) < 0)
            bytes.clear();
        return bytes;
    }
};

// Probe data under the model kind's texts (model, .mh4 headers, .mx4 data)
// with the model manager's stages.
template <int32_t A = 2, int32_t B = 8>
class ProbeManager final : public KvResourceManager<ProbeData, A, B> {
public:
    explicit ProbeManager(ResourceContext& context, ResourceKind kind = RESOURCE_MODEL)
        : KvResourceManager<ProbeData, A, B>(context, resourceType(kind))
    {
    }

    // Belongs to one manager, unlike the shared probe script, so resetProbes does not restore it.
    bool afterAllocateResult = true;
    int32_t afterDeallocateCalls = 0;

protected:
    bool afterAllocate() override { return afterAllocateResult; }
    void afterDeallocate() override { ++afterDeallocateCalls; }
};

// Call before each test that uses the probes. Besides clearing the counters it drops onAllocate,
// which could otherwise run with references to locals of a finished test.
inline void resetProbes()
{
    probeScript = ProbeScript{};
    probeCalls = ProbeCalls{};
}

} // namespace kv::test
