// The mesh model: elements with three levels of detail, the property record,
// and the lights, particles and action zones placed on the model.
//
// Body, header form: the property record, u32 element count, u32 light count
// and the light records, u32 particle count and the 444-byte particles, the
// elements in header form, u32 zone count and the zones. Data form: the
// elements in data form (as many as the header declared), then the zones
// again.
#pragma once

#include "core/resource/kinds/ModelProperty.h"
#include "model/data/KvActionZone.h"
#include "model/data/KvModel.h"
#include "model/data/KvModelElement.h"
#include "model/data/KvModelParticle.h"
#include "model/data/ModelLight.h"

#include <memory>
#include <vector>

namespace kv {

class KvModelDefault final : public KvModel {
public:
    // The box of a model without any non-empty mesh starts from these.
    static constexpr float BOUNDS_START = 10000.0f;

    ~KvModelDefault() override;

    int32_t type() const override { return TYPE_DEFAULT; }
    [[nodiscard]] int32_t read(DataStream& stream, bool header, const char* resourceName) override;
    [[nodiscard]] int32_t write(DataStream& stream, bool header) const override;
    void exportXml(XmlTag& parent) const override;
    void boundingSize(Vector3& out) const override;
    bool release() override;
    [[nodiscard]] bool allocate(const char* resourceName) override;
    bool deallocate(const char* resourceName) override;
    bool validateTextures() const override;
    bool registerLights(const char* resourceName) override;
    void refresh() override;

    // A skinned instance of one element's level of detail for a model
    // element being pushed; null for an element or level outside the data,
    // or a mesh without bones.
    MeshAnimInstance* createSkinnedInstance(int32_t element, int32_t lod);

    std::vector<std::unique_ptr<KvModelElement>> elements;
    ModelProperty property;
    std::vector<std::unique_ptr<ModelLight>> lights;
    std::vector<KvModelParticle> particles;
    std::vector<KvActionZone> zones;

private:
    int32_t readHeaderParts(DataStream& stream, const char* resourceName);
    int32_t readLights(DataStream& stream, const char* resourceName);
};

} // namespace kv
