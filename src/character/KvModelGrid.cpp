/*
 * Stores a path grid as model data. readModel and writeModel handle the header and pass the body,
 * as a part of the same stream, to read and write, which hand it to the grid.
 */
#include "character/KvModelGrid.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "model/data/MeshRuntime.h"

namespace kv {

KvModelGrid::~KvModelGrid() = default;

std::unique_ptr<KvModel> KvModelGrid::make()
{
    return std::make_unique<KvModelGrid>();
}

int32_t KvModelGrid::readModel(DataStream& stream)
{
    FieldReader in(stream, "path grid header");
    uint32_t magic = 0;
    int32_t modelType = 0;
    in(magic);
    if (in.failed())
        return in.result();
    // Magic and type are checked one at a time before the members are filled, so other data is
    // refused with the header word, pose and grid untouched.
    if (magic != HEADER_MAGIC) {
        logger().error("Can't read path grid: not model data (magic 0x%08X)", magic);
        return -1;
    }
    in(modelType);
    if (in.failed())
        return in.result();
    if (modelType != TYPE_GRID) {
        logger().error("Can't read path grid: model type %d is not a path grid", modelType);
        return -1;
    }
    in(headerWord)(pose);
    // The flag must be true here: with false, read takes nothing from the stream and returns 0.
    in.part([this](DataStream& body) { return read(body, true, nullptr); });
    return in.result();
}

int32_t KvModelGrid::writeModel(DataStream& stream) const
{
    FieldWriter out(stream);
    // The order must match readModel field for field.
    out(HEADER_MAGIC)(TYPE_GRID)(headerWord)(pose);
    out.part([this](DataStream& body) { return write(body, true); });
    return out.result();
}

int32_t KvModelGrid::read(DataStream& stream, bool header, const char* resourceName)
{
    (void)resourceName;
    return header ? grid.read(stream) : 0;
}

int32_t KvModelGrid::write(DataStream& stream, bool header) const
{
    return header ? grid.write(stream) : 0;
}

bool KvModelGrid::release(const char* name)
{
    // The name only serves the log; the grid is cleared with or without it.
    if (name && meshRuntime().settings.logResources())
        logger().systemInfo("Release path finding grid [%s]", name);
    grid.clear();
    return true;
}

} // namespace kv
