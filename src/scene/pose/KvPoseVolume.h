// An area: the fan of triangles (corner i, corner i+1, pose origin) around
// the pose origin, tested in the horizontal plane, with heights measured
// from the triangle's corners. Ambient areas and the automatic camera use it.
#pragma once

#include "scene/pose/KvPose.h"
#include "scene/pose/Vec3Array.h"

namespace kv {

class KvPose_Volume final : public KvPose {
public:
    Vec3Array points;

    // The smallest height of the point above a corner of the first triangle
    // that holds it in plan view, counting only heights strictly between low
    // and high; 2 x low when the point is outside. On an edge, or at a height
    // of exactly low or high, is outside.
    static float test(const KvPose_Volume& volume, const Vector3& point, float low, float high);

    KvPoseKind kind() const override { return KVPOSE_VOLUME; }
    [[nodiscard]] int32_t writeKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readKindBody(DataStream& stream) override;
    [[nodiscard]] int32_t printKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t parseKindBody(PoseTextInput& input) override;
    // The area keeps its placement.
    void setPose(const PoseMatrix&, int32_t) override {}
    // Areas have no XML element.
    void exportXml(XmlTag&, int32_t) const override {}
    void copyBodyTo(KvPose& other) const override;

protected:
    int32_t textPointCount() const override { return points.count(); }
};

} // namespace kv
