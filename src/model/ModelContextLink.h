// A model's place in its resource's references while it is in the render
// context. The model's hold on the resource (ModelResourceHold) lasts from
// creation to release and keeps the data loaded; this link lasts from push to
// pop and says that the resource's render context lists the model. Its
// pushed bit is the model's in-context mark.
#pragma once

#include "core/resource/ResourceOwner.h"

#include <string>

namespace kv {

class ModelContextLink final : public ResourceOwner {
public:
    explicit ModelContextLink(const std::string& ownerName) : ownerName_(&ownerName) {}
    ModelContextLink(const ModelContextLink&) = delete;
    ModelContextLink& operator=(const ModelContextLink&) = delete;

    const char* resourceOwnerName() const override { return ownerName_->c_str(); }
    bool inContext() const { return pushedIntoResource(); }

private:
    // The model's instance name, which may change while it is in.
    const std::string* ownerName_;
};

} // namespace kv
