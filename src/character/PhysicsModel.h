// Stand-in until the physics data layer is built: a scene's physics model as
// the game core shows and hides its collision elements.
#pragma once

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

private:
    struct Element {
        std::string name;
        bool visible;
    };

    std::string name_;
    std::vector<Element> elements_;
};

} // namespace kv
