// The primitive batch on a null device: the device's call log shows its
// locks and draws, the state cache and the shader core are real, and the
// textures it binds are recorded.
#pragma once

#include "core/log/Logger.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/MeshBufferDevice.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace kv::test {

// The fixture is itself the batch's target: the batch calls back into these overrides for its
// device, state, shaders and textures, so a test can steer and watch it from its own members.
class BatchFixture : public testing::Test, public BatchTarget {
protected:
    void SetUp() override
    {
        // The cache was built on these declarations, so they are allocated before it is reset to
        // the device and given its defaults.
        ASSERT_TRUE(declarations.allocate(null.device, false));
        cache.reset(null.device, false);
        cache.applyDefaults(false);
        shaderCore.useStateCache(&cache);
        ASSERT_EQ(null.device->beginScene(), platform::GFX_OK);
        // Drops the calls made by the setup, so a test's first look shows only its own.
        null.calls().clear();
    }

    // A test clears hasDevice to let the batch meet an empty buffer device.
    BufferDevice batchBufferDevice() override { return hasDevice ? null.buffers() : BufferDevice {}; }
    DeviceStateCache& stateCache() override { return cache; }
    ShaderCore& shaders() override { return shaderCore; }
    void commitForDraw(bool force) override
    {
        // The shader core's states go into the cache first, so that the commit at the end sends
        // them along with the rest.
        shaderCore.stateBlock().apply(cache, shaderCore.alphaReferences());
        shaderCore.commitPrograms(force);
        cache.commit();
    }
    // Keeps the texture's address in call order and binds nothing; calls() does not empty this
    // list.
    void bindTexture(TextureRef& texture, int32_t stage) override { bound.emplace_back(&texture, stage); }

    // The device calls of the given names since the last look, as text.
    std::vector<std::string> calls(const std::vector<std::string>& names = {"lock", "drawPrimitive"})
    {
        std::vector<std::string> texts = null.calls().texts(names);
        // Clears the whole log, so calls whose names were not asked for are gone too.
        null.calls().clear();
        return texts;
    }

    // The bytes of vertex `index` in the batch's buffer, read back.
    std::vector<uint8_t> vertexBytes(int32_t index)
    {
        void* data = nullptr;
        platform::GfxVertexBuffer* buffer = batch.buffer().buffer();
        EXPECT_NE(buffer, nullptr);
        if (!buffer || buffer->lock(0, 0, &data, platform::GFX_LOCK_READONLY) != platform::GFX_OK)
            return {};
        // The index is not checked here: it must lie within the buffer.
        const auto* first = static_cast<const uint8_t*>(data) + index * DXPrimitiveBatch::STRIDE;
        // Copied out before the unlock, after which the pointer may no longer be used.
        std::vector<uint8_t> bytes(first, first + DXPrimitiveBatch::STRIDE);
        (void)buffer->unlock();
        return bytes;
    }
    uint32_t vertexColour(int32_t index)
    {
        const std::vector<uint8_t> bytes = vertexBytes(index);
        uint32_t colour = 0;
        // The colour is the four bytes at offset 24 of the vertex; a failed read gives 0.
        if (bytes.size() == DXPrimitiveBatch::STRIDE)
            std::memcpy(&colour, bytes.data() + 24, 4);
        return colour;
    }
    std::array<float, 3> vertexPosition(int32_t index)
    {
        const std::vector<uint8_t> bytes = vertexBytes(index);
        std::array<float, 3> position {};
        // The position is the first three floats, 12 bytes; a failed read gives zeros.
        if (bytes.size() == DXPrimitiveBatch::STRIDE)
            std::memcpy(position.data(), bytes.data(), 12);
        return position;
    }

    ScopedLogger log;
    MeshBufferDevice null;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderCore shaderCore;
    bool hasDevice = true;
    std::vector<std::pair<TextureRef*, int32_t>> bound;
    // Declared last, so it is built after the members its callbacks use and destroyed before them.
    DXPrimitiveBatch batch {*this};
};

} // namespace kv::test
