// Stream forms of the math value types for FieldWriter and FieldReader: the
// float components in declaration order, little-endian. A PoseMatrix is 48
// bytes (axis rows, then origin), a Matrix4 64 bytes row by row.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

inline void writeFields(FieldWriter& out, const Vector3& v) { out(v.x)(v.y)(v.z); }
inline void readFields(FieldReader& in, Vector3& v) { in(v.x)(v.y)(v.z); }

inline void writeFields(FieldWriter& out, const Quaternion& q) { out(q.x)(q.y)(q.z)(q.w); }
inline void readFields(FieldReader& in, Quaternion& q) { in(q.x)(q.y)(q.z)(q.w); }

inline void writeFields(FieldWriter& out, const Matrix3& m) { out(m.row[0])(m.row[1])(m.row[2]); }
inline void readFields(FieldReader& in, Matrix3& m) { in(m.row[0])(m.row[1])(m.row[2]); }

inline void writeFields(FieldWriter& out, const PoseMatrix& p) { out(p.rotation)(p.origin); }
inline void readFields(FieldReader& in, PoseMatrix& p) { in(p.rotation)(p.origin); }

inline void writeFields(FieldWriter& out, const Matrix4& m)
{
    for (const auto& row : m.m)
        for (const float value : row)
            out(value);
}
inline void readFields(FieldReader& in, Matrix4& m)
{
    for (auto& row : m.m)
        for (float& value : row)
            in(value);
}

} // namespace kv
