/*
 * Stores a point list as a count and one raw block of vectors, so the bytes on the stream are the
 * in-memory layout of Vector3.
 */
#include "scene/pose/Vec3Array.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t Vec3Array::write(const Vec3Array& array, DataStream& stream)
{
    FieldWriter out(stream);
    out(array.count());
    out.bytes(array.points.data(), array.count() * static_cast<int32_t>(sizeof(Vector3)));
    return out.result();
}

int32_t Vec3Array::read(Vec3Array& array, DataStream& stream)
{
    array.points.clear();
    FieldReader in(stream, "pose point list");
    int32_t n = 0;
    // Passing the size of one point lets the reader bound the count: with 30 bytes left, at most 2
    // points fit.
    in.count(n, static_cast<int32_t>(sizeof(Vector3)));
    if (in.failed())
        return in.result();
    array.points.resize(static_cast<size_t>(n));
    in.bytes(array.points.data(), n * static_cast<int32_t>(sizeof(Vector3)));
    // A block that fails partway leaves an empty list, not a partly filled one.
    if (in.failed())
        array.points.clear();
    return in.result();
}

int32_t Vec3Array::assign(Vec3Array& destination, const Vec3Array& source)
{
    destination.points = source.points;
    return destination.count();
}

} // namespace kv
