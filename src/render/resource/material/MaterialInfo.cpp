/*
 * Stores a material to a stream, reads it back and checks that its textures can be found. One
 * template, blockFields, lists the block's fields for the writer, the reader and a compile-time
 * size count, so the three share one order. The four texture sources follow the block, each with a
 * presence byte. Reading and writing add up byte counts and stop at the first negative result.
 */
#include "render/resource/material/MaterialInfo.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "render/resource/material/MaterialSlots.h"
#include "render/resource/texture/TextureManager.h"

namespace kv {

namespace {

// The order of these calls is the file layout. Block is deduced as const for writing and counting,
// and as mutable for reading.
template <typename Stream, typename Block>
constexpr void blockFields(Stream& io, Block& block)
{
    io(block.type)(block.lightGroup)(block.flags);
    for (auto& value : block.environmentColour)
        io(value);
    for (auto& value : block.specularColour)
        io(value);
    io(block.gloss)(block.renderLayer)(block.alphaTest);
    for (auto& value : block.reserved1)
        io(value);
    io(block.opacity)(block.alphaBlend);
    for (auto& value : block.reserved2)
        io(value);
    io(block.drawKind)(block.alphaTestKind)(block.blendKind)(block.tt3Scalar)(block.modelMaximum)(block.scaleA)(
        block.scaleB);
    for (auto& value : block.unused84)
        io(value);
    io(block.unused96)(block.angle1)(block.angle2)(block.strength1)(block.strength2);
}

// Adds up the stored size of the fields blockFields visits.
struct StoredSizeCounter {
    int32_t size = 0;
    template <typename T>
    constexpr StoredSizeCounter& operator()(const T&)
    {
        size += static_cast<int32_t>(sizeof(T));
        return *this;
    }
};

constexpr int32_t storedBlockSize()
{
    StoredSizeCounter counter;
    const MaterialBlock block;
    blockFields(counter, block);
    return counter.size;
}
// The fields add up as 44 bytes up to renderLayer, 4 for alphaTest and its reserve, 8 for opacity,
// alphaBlend and reserve, 28 for the seven scalars, 12 for unused84 and 20 for the rest: 116. A
// field added or resized stops the build here.
static_assert(storedBlockSize() == MaterialBlock::STORED_SIZE);

} // namespace

int32_t MaterialInfo::write(DataStream& out) const
{
    FieldWriter fields(out);
    blockFields(fields, block);
    int32_t total = fields.result();
    if (total < 0)
        return total;
    for (const TextureRef& source : sources) {
        FieldWriter presence(out);
        // An absent source still writes its byte, as 0, and nothing more, so a material with no
        // textures takes 116 + 4 = 120 bytes.
        presence(static_cast<uint8_t>(source.present() ? 1 : 0));
        if (presence.failed())
            return presence.result();
        total += presence.result();
        if (!source.present())
            continue;
        const int32_t data = source.writeData(out);
        if (data < 0)
            return data;
        total += data;
    }
    return total;
}

int32_t MaterialInfo::read(DataStream& in)
{
    // Read into a local first, so a block that fails to read leaves the current one untouched. A
    // failure in a later source does not undo the block or the sources already replaced.
    MaterialBlock stored;
    FieldReader fields(in, "MaterialInfo");
    blockFields(fields, stored);
    if (fields.failed())
        return fields.result();
    block = stored;
    int32_t total = fields.result();
    for (TextureRef& source : sources) {
        source.release(false);
        // No presence byte is read here, so the reference's own read has to take it before the
        // record.
        const int32_t result = source.read(in);
        if (result < 0)
            return result;
        total += result;
    }
    return total;
}

bool MaterialInfo::validateTextures(const TextureManager& textures) const
{
    // The loop goes on after a failure so that one call logs each missing texture.
    bool valid = true;
    for (int32_t index = 0; index < MATERIAL_SOURCE_COUNT; ++index) {
        const TextureRef& source = sources[static_cast<size_t>(index)];
        if (!source.present() || textures.query(source.name(), TEXTURE_FIND_AUTOMATIC))
            continue;
        logger().error("Invalid texture [%s]", materialSlotName(index));
        valid = false;
    }
    return valid;
}

} // namespace kv
