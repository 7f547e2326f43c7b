// An action zone placed on model data: a named box on a bone with the spot
// an action is taken from. Record: u16-counted name, 48-byte action2parent
// pose, size and spot2action (three f32 each), u16-counted bone name; names
// hold at most 127 characters.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <string>

namespace kv {

class DataStream;
class XmlTag;

struct KvActionZone {
    std::string name;
    PoseMatrix action2parent {};
    Vector3 size {};
    Vector3 spot2action {};
    std::string bone;

    // Reads into a fresh record; this one changes only on success.
    [[nodiscard]] int32_t read(DataStream& stream);
    [[nodiscard]] int32_t write(DataStream& stream) const;
    void exportXml(XmlTag& parent, int32_t number) const;

    bool operator==(const KvActionZone&) const = default;
};

} // namespace kv
