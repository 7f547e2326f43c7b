// A particle effect placed on model data: its name, the effect it plays, the
// bone it follows, its placement and size. Stored raw, 444 bytes, with each
// name zero-terminated inside its 128 bytes.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kv {

class DataStream;
class XmlTag;

struct KvModelParticle {
    static constexpr int32_t NAME_BYTES = 128;
    static constexpr int32_t STORED_SIZE = 444;
    using Name = std::array<char, NAME_BYTES>;

    Name name {};
    Name effect {};
    Name bone {};
    PoseMatrix local {};
    Vector3 size {};

    // Bytes read or negative; a name without its terminator is refused (-1).
    // The three names are lower-cased.
    [[nodiscard]] int32_t read(DataStream& stream);
    [[nodiscard]] int32_t write(DataStream& stream) const;
    void exportXml(XmlTag& parent, int32_t number) const;

    static Name makeName(std::string_view text);

    bool operator==(const KvModelParticle&) const = default;
};
static_assert(sizeof(KvModelParticle) == KvModelParticle::STORED_SIZE &&
              std::is_standard_layout_v<KvModelParticle>);

} // namespace kv
