// The draw host a model render context gives each model it holds: the
// renderer's pass target and depth-of-field values, and the level-of-detail
// ranges of the context's resource.
#pragma once

#include "model/ModelDrawHost.h"
#include "model/ModelRenderer.h"

namespace kv {

struct ModelLodRanges;

class ModelContextDrawHost final : public ModelDrawHost {
public:
    ModelContextDrawHost(ModelRenderer& renderer, const ModelLodRanges& ranges)
        : renderer_(renderer), ranges_(ranges)
    {
    }

    ElementPassTarget& passTarget() override { return renderer_.passTarget(); }
    const ModelLodRanges& lodRanges() const override { return ranges_; }
    DepthOfField depthOfField() const override { return renderer_.depthOfField(); }

private:
    ModelRenderer& renderer_;
    const ModelLodRanges& ranges_;
};

} // namespace kv
