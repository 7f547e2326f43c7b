// The objects the loading factories make until their subsystems exist: each
// creation is recorded with its arguments, and a kind can be made to fail,
// as a missing or broken resource would make it. Models are made in their
// scene; the other kinds but scenes are stand-in objects.
#pragma once

#include "core/object/GameObject.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kv {

class LoadingStandIns {
public:
    struct Creation {
        int32_t kind;
        std::string name;
        int32_t subtype;
        int32_t sceneIndex;

        friend bool operator==(const Creation&, const Creation&) = default;
    };

    // Whether creations of that kind fail.
    bool refuses(int32_t kind) const { return failing_.count(kind) != 0; }
    void failKind(int32_t kind) { failing_.insert(kind); }
    // Records the creation; false for a failing kind.
    bool allow(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex);
    // Records the creation and makes a stand-in; null for a failing kind.
    std::unique_ptr<GameObject> create(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex);
    const std::vector<Creation>& made() const { return made_; }

private:
    std::set<int32_t> failing_;
    std::vector<Creation> made_;
};

} // namespace kv
