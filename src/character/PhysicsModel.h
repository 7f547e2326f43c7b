// Stand-in until the physics data layer is built: a scene's physics model as
// the game core shows and hides its collision elements, and as a model's
// pose places and sizes the body it is bound to.
#pragma once

#include "core/math/Vector3.h"

#include <string>
#include <vector>

namespace kv {

class PhysicsModel {
public:
    explicit PhysicsModel(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // A collision element, hidden until shown.
    void addElement(std::string name) { elements_.push_back(Element{std::move(name), false}); }
    // Shows or hides the element of that name, or every element for none;
    // false when the model has no element of that name.
    [[nodiscard]] bool setVisible(const char* element, bool visible);
    bool visible(const std::string& element) const;

    // The body's size along its axes, and its position.
    void setScale(const Vector3& scale) { scale_ = scale; }
    const Vector3& scale() const { return scale_; }
    void setPosition(const Vector3& position) { position_ = position; }
    const Vector3& position() const { return position_; }
    // Set when the model jumps to a new place instead of walking there.
    bool teleported = false;

private:
    struct Element {
        std::string name;
        bool visible;
    };

    std::string name_;
    std::vector<Element> elements_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    Vector3 position_;
};

} // namespace kv
