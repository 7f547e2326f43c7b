// A light placed on model data, as the model data sees it: the scene's lights
// stand behind it (the model code cannot name them), reached through the
// reader the application registers with KvModel::setKinds.
#pragma once

#include "core/math/PoseMatrix.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class DataStream;
class XmlTag;

class ModelLight {
public:
    virtual ~ModelLight() = default;
    // The light's own name, the second half of its light-data entry's name.
    virtual std::string id() const = 0;
    // The model's bone it hangs on (the model data name, or empty, for the
    // model itself) and its placement there.
    virtual std::string boneName() const { return {}; }
    virtual PoseMatrix boneOffset() const { return PoseMatrix::identity(); }
    // The light's record; bytes written or negative.
    [[nodiscard]] virtual int32_t save(DataStream& stream) const = 0;
    virtual void exportXml(XmlTag& parent, int32_t number) const = 0;
};

// Reads one light record and makes the light of its stored kind: bytes read
// or negative, out null on failure.
using ModelLightReader = int32_t (*)(DataStream& stream, std::unique_ptr<ModelLight>& out);

} // namespace kv
