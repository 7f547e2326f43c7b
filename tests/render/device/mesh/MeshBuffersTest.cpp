// Vertex and index buffers, declarations and the device copies of mesh
// streams, on the null device: usages, pools and their fallbacks, locking,
// the fixed pipeline's fallback formats and the failures on the way.
#include "core/log/Logger.h"
#include "render/device/mesh/DXIndexBuffer.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/device/mesh/MeshBufferDevice.h"
#include "render/device/state/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

using namespace platform;

// The logger is declared before the device, so it is constructed first and destroyed last and is
// in place for the device's whole lifetime.
class MeshBuffersTest : public testing::Test {
protected:
    // Searches all records for the exact text, for messages that later ones may have followed,
    // where lastText would not find them.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    // The bytes the device holds for a buffer.
    static std::string deviceBytes(GfxBuffer* buffer)
    {
        void* data = nullptr;
        // Offset and size of 0 lock the whole buffer. The bytes are copied out before the unlock,
        // after which the pointer is no longer valid. This lock also lands in the device's call
        // log, so tests that examine the log must do so first.
        EXPECT_EQ(buffer->lock(0, 0, &data, GFX_LOCK_READONLY), GFX_OK);
        const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(buffer->desc().size));
        EXPECT_EQ(buffer->unlock(), GFX_OK);
        return bytes;
    }

    ScopedLogger log;
    test::MeshBufferDevice null;
};

TEST_F(MeshBuffersTest, UsageAndPoolFollowTheVertexProcessing)
{
    // Processing mode and flags together decide the result. On hardware the dynamic flag changes
    // the usage from 0x48 to 0x208 but keeps the default pool, while the pure fixed mode keeps
    // usage 0x48 and moves to system memory.
    const struct {
        int32_t processing;
        uint32_t flags;
        uint32_t usage;
        GfxPool pool;
    } cases[] = {
        {VERTEX_PROCESSING_SOFTWARE, 0, 0x228, GFX_POOL_SYSTEMMEM},
        {VERTEX_PROCESSING_HARDWARE, 0, 0x48, GFX_POOL_DEFAULT},
        {VERTEX_PROCESSING_HARDWARE, DXVertexBuffer::FLAG_DYNAMIC, 0x208, GFX_POOL_DEFAULT},
        {VERTEX_PROCESSING_PURE_FIXED, 0, 0x48, GFX_POOL_SYSTEMMEM},
    };
    for (const auto& c : cases) {
        DXVertexBuffer buffer;
        ASSERT_TRUE(buffer.allocate(null.buffers(false, c.processing), 10, 20, 0, c.flags));
        EXPECT_EQ(buffer.usage(), c.usage) << c.processing;
        EXPECT_EQ(buffer.pool(), c.pool) << c.processing;
        // The usage the buffer remembers must also be the one the device was given.
        EXPECT_EQ(buffer.buffer()->desc().usage, c.usage);
        EXPECT_EQ(buffer.size(), 200);
    }
}

TEST_F(MeshBuffersTest, AtMost65535Vertices)
{
    DXVertexBuffer buffer;
    // The limit counts vertices, not bytes: 65535 vertices of 4 bytes are accepted and one more is
    // refused.
    EXPECT_TRUE(buffer.allocate(null.buffers(), 65535, 4, 0, 0));
    EXPECT_FALSE(buffer.allocate(null.buffers(), 65536, 4, 0, 0));
    EXPECT_EQ(log->lastText(), "Vertex stream has OUT of vertex buffer limit [65535] (fixed pipeline support)");
}

TEST_F(MeshBuffersTest, ARefusedPoolFallsBackToManagedThenSystemMemory)
{
    // Two refusals use up the default and the managed pool, so the third attempt, in system
    // memory, is the one that succeeds.
    null.script().failNext("createVertexBuffer", GFX_ERR_OUT_OF_VIDEO_MEMORY, 2);
    DXVertexBuffer buffer;
    EXPECT_TRUE(buffer.allocate(null.buffers(), 10, 20, 0, 0));
    EXPECT_EQ(buffer.pool(), GFX_POOL_SYSTEMMEM);
    EXPECT_TRUE(logged("Failed allocate vertex stream. move to MANAGED POOL"));
    EXPECT_TRUE(logged("Failed allocate vertex stream. move to SYSMEM POOL"));

    // The layer refuses a dynamic buffer in the managed pool on its own.
    null.script().failNext("createVertexBuffer", GFX_ERR_OUT_OF_VIDEO_MEMORY, 1);
    DXVertexBuffer dynamic;
    EXPECT_TRUE(dynamic.allocate(null.buffers(), 10, 20, 0, DXVertexBuffer::FLAG_DYNAMIC));
    EXPECT_EQ(dynamic.pool(), GFX_POOL_SYSTEMMEM);

    // Three refusals exhaust every pool, and the buffer must then look as if it had never been
    // allocated, with a size of 0.
    null.script().failNext("createVertexBuffer", GFX_ERR_OUT_OF_VIDEO_MEMORY, 3);
    DXVertexBuffer none;
    EXPECT_FALSE(none.allocate(null.buffers(), 10, 20, 0, 0));
    EXPECT_FALSE(none.allocated());
    EXPECT_EQ(none.size(), 0);
}

TEST_F(MeshBuffersTest, ALockedBufferIsNotLockedAgain)
{
    DXVertexBuffer buffer;
    ASSERT_TRUE(buffer.allocate(null.buffers(), 4, 20, 0, DXVertexBuffer::FLAG_DYNAMIC));
    // Drops the calls made by the allocation, so that the count below covers only the two locks.
    null.calls().clear();
    EXPECT_NE(buffer.lock(0), nullptr);
    // The second lock is turned down by the buffer itself: the log still shows a single call to
    // the device.
    EXPECT_EQ(buffer.lock(0), nullptr);
    EXPECT_EQ(null.calls().count("lock"), 1);
    // A dynamic buffer is written where no draw still reads, unless the
    // caller throws its contents away.
    EXPECT_EQ(null.calls().last("lock")->args[3], GFX_LOCK_NOOVERWRITE);
    buffer.unlock();
    EXPECT_NE(buffer.lock(GFX_LOCK_DISCARD), nullptr);
    EXPECT_EQ(null.calls().last("lock")->args[3], GFX_LOCK_DISCARD);
    // The buffer is still locked here and release succeeds all the same. The second call finds
    // nothing to release and says so by returning false.
    EXPECT_TRUE(buffer.release());
    EXPECT_FALSE(buffer.release());
}

TEST_F(MeshBuffersTest, SelectingAMissingBufferIsRefused)
{
    DeviceStateCache cache{DXStreamDeclarations{}};
    DXVertexBuffer buffer;
    EXPECT_FALSE(buffer.select(cache));
    EXPECT_EQ(log->lastText(), " DX Vertex stream not allocated");
    DXIndexBuffer indices;
    EXPECT_FALSE(indices.select(cache));
}

TEST_F(MeshBuffersTest, IndexBuffersGoToTheManagedPoolWithoutDetailsAndRefuseWideIndices)
{
    DXIndexBuffer indices;
    ASSERT_TRUE(indices.allocate(null.buffers(true), 3));
    // The same default device that puts a static vertex buffer in the default pool is not used
    // here: with the fixed pipeline set, managed is the first choice and no creation has to fail
    // for it.
    EXPECT_EQ(indices.pool(), GFX_POOL_MANAGED);
    EXPECT_EQ(indices.size(), 6);
    // Indices come in as 32-bit values and are stored as 16-bit ones, low byte first, so three
    // take 6 bytes. 65535 is the largest that fits.
    const uint32_t fitting[] = {1, 2, 65535};
    ASSERT_TRUE(indices.upload(fitting, 0));
    EXPECT_EQ(deviceBytes(indices.buffer()), std::string("\x01\0\x02\0\xFF\xFF", 6));
    // Cut to 16 bits, 65537 would become 1 and silently draw a wrong vertex. The upload is refused
    // instead, and the device keeps the earlier indices.
    const uint32_t wide[] = {1, 2, 65537};
    EXPECT_FALSE(indices.upload(wide, 0));
    EXPECT_EQ(deviceBytes(indices.buffer()), std::string("\x01\0\x02\0\xFF\xFF", 6));
    // A refused upload must not leave the buffer locked, or the next lock would be turned down.
    EXPECT_FALSE(indices.locked());

    null.script().failNext("createIndexBuffer", GFX_ERR_OUT_OF_VIDEO_MEMORY, 1);
    // Allocating over a held buffer logs a complaint but still goes through. With the fixed
    // pipeline off managed is no longer the first choice, so the scripted refusal makes it the
    // fallback.
    ASSERT_TRUE(indices.allocate(null.buffers(false), 3));
    EXPECT_TRUE(logged("Can't allocate index buffer: deallocate first"));
    EXPECT_TRUE(logged("Failed allocate index stream. move to MANAGED POOL"));
    EXPECT_EQ(indices.pool(), GFX_POOL_MANAGED);
}

// A format-9 stream of ten vertices whose bytes count up.
std::unique_ptr<KvMeshStream> countingStream()
{
    // Ten records of 64 bytes make 640, so the values wrap at 256 and record 4 repeats the bytes
    // of record 0. Neighbouring records always differ.
    std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(9, 10);
    for (int32_t i = 0; i < stream->bytes(); ++i)
        stream->data()[i] = static_cast<uint8_t>(i);
    return stream;
}

TEST_F(MeshBuffersTest, TheFixedPipelineGetsTheFallbackFormatRecordByRecord)
{
    std::unique_ptr<KvMeshStream> stream = countingStream();
    ASSERT_TRUE(KvMeshStream::allocateGPU(*stream, null.buffers(true), 0));
    EXPECT_TRUE(stream->gpuAllocated());
    const DXVertexBuffer& buffer = stream->vertexBuffer();
    // Format 9 falls back to format 4, whose 32-byte record holds position, normal and the first
    // texture coordinates. The device therefore gets 10 * 32 = 320 bytes, while the stream in
    // memory keeps its 64-byte records.
    EXPECT_EQ(buffer.declaration(), 4);
    EXPECT_EQ(buffer.stride(), 32);
    const std::string bytes = deviceBytes(buffer.buffer());
    ASSERT_EQ(bytes.size(), 320u);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(std::memcmp(bytes.data() + i * 32, stream->data() + i * 64, 32), 0) << i;
}

TEST_F(MeshBuffersTest, TheFullPipelineGetsTheStreamInOneBlock)
{
    std::unique_ptr<KvMeshStream> stream = countingStream();
    null.calls().clear();
    ASSERT_TRUE(KvMeshStream::allocateGPU(*stream, null.buffers(false), 0));
    EXPECT_EQ(stream->vertexBuffer().declaration(), 9);
    // 640 is ten full records, 72 is the static usage 0x48 and 0 the default pool. The single lock
    // shows that everything was copied at once. Its first argument is taken from the log because
    // the buffer's number is not known beforehand. This check has to precede deviceBytes, which
    // adds a lock of its own.
    EXPECT_EQ(null.calls().texts({"createVertexBuffer", "lock"}),
        (std::vector<std::string> {"createVertexBuffer(640, 72, 0)", "lock(" + std::to_string(static_cast<int>(
            null.calls().last("lock")->args[0])) + ", 0, 0, 0)"}));
    EXPECT_EQ(deviceBytes(stream->vertexBuffer().buffer()),
        std::string(reinterpret_cast<const char*>(stream->data()), 640));
}

TEST_F(MeshBuffersTest, AStreamWithoutVerticesGetsNoBufferAndNoMessage)
{
    std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(2, 0);
    null.calls().clear();
    const int32_t messages = log->recordCount();
    // Having nothing to upload counts as success, so callers must ask allocated() before they use
    // the buffer.
    EXPECT_TRUE(KvMeshStream::allocateGPU(*stream, null.buffers(), 0));
    EXPECT_FALSE(stream->vertexBuffer().allocated());
    EXPECT_EQ(null.calls().size(), 0);
    EXPECT_EQ(log->recordCount(), messages);
}

TEST_F(MeshBuffersTest, AFailedUploadDropsTheDeviceCopy)
{
    std::unique_ptr<KvMeshStream> stream = countingStream();
    // Creation succeeds and only the lock for the upload fails, so there is already a buffer that
    // has to be dropped again.
    null.script().failNext("lock", GFX_ERR_INVALID_CALL, 1);
    EXPECT_FALSE(KvMeshStream::allocateGPU(*stream, null.buffers(), 0));
    EXPECT_EQ(log->lastText(), "D3DSTREAM: Can't update mesh data to GPU");
    EXPECT_FALSE(stream->gpuAllocated());
    EXPECT_FALSE(stream->vertexBuffer().allocated());
    // Only the device copy is lost. The vertices in memory remain, so the allocation can be tried
    // again, as happens next.
    EXPECT_EQ(stream->count(), 10);

    // Failing in all three pools ends at an earlier step than the failed lock and is told apart by
    // its message.
    null.script().failNext("createVertexBuffer", GFX_ERR_OUT_OF_VIDEO_MEMORY, 3);
    EXPECT_FALSE(KvMeshStream::allocateGPU(*stream, null.buffers(), 0));
    EXPECT_EQ(log->lastText(), "D3DSTREAM: Can't allocate mesh");
}

TEST_F(MeshBuffersTest, TheFixedPipelineDeclaresEachFormatAsItsFallback)
{
    DXStreamDeclarations declarations;
    ASSERT_TRUE(declarations.allocate(null.device, true));
    // Each pair is a slot and the format whose elements it must carry: 9 loses weights and
    // binormals and becomes 4, while 48 has nothing to lose and stays itself.
    for (const auto& [slot, source] : {std::pair {1, 0}, {8, 4}, {9, 4}, {47, 42}, {48, 48}}) {
        ASSERT_NE(declarations.declaration(slot), nullptr);
        EXPECT_EQ(declarations.declaration(slot)->elements(), DXStreamDeclarations::elements(source)) << slot;
    }
    EXPECT_EQ(declarations.declaration(VERTEX_FORMAT_NONE), nullptr);
    // Allocating again on the same object replaces the earlier set, so slot 9 now has its own full
    // elements.
    ASSERT_TRUE(declarations.allocate(null.device, false));
    EXPECT_EQ(declarations.declaration(9)->elements(), DXStreamDeclarations::elements(9));
}

TEST_F(MeshBuffersTest, ADeclarationThatFailsLeavesTheOnesBeforeIt)
{
    DXStreamDeclarations declarations;
    // Seventeen creations succeed, for ids 0 to 16, and the next fails. Creation stops there, so
    // 18 is missing as well as 17.
    null.script().failAfter("createVertexDeclaration", 17, GFX_ERR_OUT_OF_VIDEO_MEMORY);
    EXPECT_FALSE(declarations.allocate(null.device, false));
    EXPECT_EQ(log->lastText(), "Failed to create vertex declaration [17]");
    for (int32_t id = 0; id < 17; ++id)
        EXPECT_NE(declarations.declaration(id), nullptr) << id;
    EXPECT_EQ(declarations.declaration(17), nullptr);
    EXPECT_EQ(declarations.declaration(18), nullptr);

    // The next allocate starts over on a new device: the old ones go first.
    test::MeshBufferDevice other;
    ASSERT_TRUE(declarations.allocate(other.device, false));
    // A declaration left over from the first device would not belong to this one, so each is
    // handed to the new device, which has to accept it.
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id)
        EXPECT_EQ(other.device->setVertexDeclaration(declarations.declaration(id)), GFX_OK) << id;
    // A null device is refused, but the declarations held until then are released all the same.
    EXPECT_FALSE(declarations.allocate(nullptr, false));
    EXPECT_EQ(declarations.declaration(0), nullptr);
}

} // namespace
} // namespace kv
