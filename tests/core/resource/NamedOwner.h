// A resource owner for tests that answers a fixed name.
#pragma once

#include "core/resource/ResourceOwner.h"

namespace kv::test {

class NamedOwner final : public ResourceOwner {
public:
    explicit NamedOwner(const char* name = "instance") : name_(name) {}
    const char* resourceOwnerName() const override { return name_; }

private:
    const char* name_;
};

} // namespace kv::test
