// A scene model as the visibility registry sees it, while models do not
// register themselves: one part, the box of the model's visible bounds in
// the world (or a half-metre sphere at its origin when it has none), open
// portals while its body animation plays.
#pragma once

#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "model/VisibilityClient.h"

#include <string>

namespace kv {

class Model;

class SceneModelVisibility final : public VisibilityClient {
public:
    explicit SceneModelVisibility(Model& model) : model_(model) { place(); }

    Model& model() const { return model_; }
    // Re-places the part's volume where the model now stands.
    void place();

    VisibilityKind visibilityKind() const override { return VisibilityKind::MODEL; }
    const char* visibilityTypeName() const override { return "Model"; }
    const std::string& visibilityName() const override;
    int32_t visibilityLink() const override;
    int32_t visibilityPartCount() const override { return 1; }
    const Intersection* visibilityPartVolume(int32_t part) const override;
    int32_t visibilityIndex() const override { return index_; }
    void setVisibilityIndex(int32_t index) override { index_ = index; }
    bool visibilityAnimating() const override;

private:
    Model& model_;
    IntersectionOBBox box_;
    IntersectionSphere sphere_;
    bool boxed_ = false;
    int32_t index_ = -1;
};

} // namespace kv
