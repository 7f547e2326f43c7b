// A plain named placement: where characters walk to, cameras look from,
// sounds and effects are put. No fields of its own.
#pragma once

#include "scene/pose/KvPose.h"

namespace kv {

class KvPose_Point final : public KvPose {
public:
    KvPose_Point() = default;
    // The scene's dynamic waypoints name and place theirs at once.
    KvPose_Point(std::string_view text, const PoseMatrix& matrix) : KvPose(text, matrix) {}

    KvPoseKind kind() const override { return KVPOSE_POINT; }
    [[nodiscard]] int32_t writeKindBody(DataStream&) const override { return 0; }
    [[nodiscard]] int32_t readKindBody(DataStream&) override { return 0; }
    [[nodiscard]] int32_t printKindBody(DataStream&) const override { return 0; }
    [[nodiscard]] int32_t parseKindBody(PoseTextInput&) override { return 0; }
    void exportXml(XmlTag& parent, int32_t number) const override { addXmlAxes(beginXml(parent, number)); }
    void copyBodyTo(KvPose&) const override {}
};

} // namespace kv
