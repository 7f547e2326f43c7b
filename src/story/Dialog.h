// Stand-in until dialogs are built: a dialog of a scene, made from its
// dialog data for a label, as the scene and the game core reach it. It runs
// while its state index is 0 or more, and its alias table maps names
// (roles) to the names of the scene's objects; a name not in the table is
// added as an alias of the object of that name. While it runs it may name
// the point a character looks at.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/object/GameObject.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kv {

class Dialog final : public GameObject {
public:
    // `name` is the request it was made for ("dialog.label").
    Dialog(std::string name, std::string label, int32_t sceneLink)
        : GameObject(std::move(name)), label_(std::move(label)), sceneLink_(sceneLink)
    {
    }

    int32_t type() const override { return OBJECT_DIALOG; }
    int32_t sceneIndex() const override { return sceneLink_; }
    const std::string& label() const { return label_; }

    // -1 while the dialog does not run.
    int32_t stateIndex = -1;
    // Registered with its pushed scene.
    bool pushed = false;

    // The object name an alias stands for.
    void addAlias(const std::string& alias, const std::string& object);
    // The object name `name` stands for, adding `name` for itself when new.
    const std::string& findOrAddAlias(const std::string& name);

    // The point the looker looks at, as a placement there; false when the
    // dialog names none.
    bool getLookPoint(PoseMatrix& out, const GameObject& looker) const;
    std::optional<Vector3> lookPoint;

private:
    std::string label_;
    int32_t sceneLink_;
    std::map<std::string, std::string> aliases_;
};

} // namespace kv
