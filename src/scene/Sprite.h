// A sprite: the screen of a 2D scene, a game object that stands for a sprite
// model (a set of named flat elements, each with its own texture). It keeps
// which elements are shown and, while it is shown itself, keeps their
// textures registered; its placement is where the screen camera stands. It
// also keeps the models and particle effects of its scene that are hidden
// while it is the current screen.
//
// Elements named "background" or beginning with "bg-" show from the start;
// scripts show and hide the others. A sprite starts hidden: showing it
// pushes it (its resource's render context and its shown elements'
// textures), hiding it pops it; the elements' shown bits stay.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/object/GameObject.h"
#include "core/resource/ResourceOwner.h"
#include "scene/sprite/SpriteElementState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class KvModelSprite;
class ResourceEntry;
class Scene;
class SpriteHost;

class Sprite final : public GameObject, public ResourceOwner {
public:
    // Bits of the flag word (ResourceOwner::ownerFlags).
    static constexpr int32_t FLAG_VISIBLE = 0x2;
    static constexpr int32_t FLAG_PUSHED = ResourceOwner::OWNER_PUSHED;
    // Cleared by every pop; nothing else reads or sets it.
    static constexpr int32_t FLAG_POP_CLEARED = 0x100000;
    static constexpr size_t MAX_INSTANCE_NAME = 127;

    // A hidden sprite without elements for the resource `entry` (none: a
    // sprite without resources, whose model never loads), named `name` (cut
    // to 127 characters) when `useName` holds; none when the resource is
    // marked invalid. `host` gives it its contexts and textures.
    static std::unique_ptr<Sprite> create(ResourceEntry* entry, bool useName, Scene* scene, const std::string& name,
        SpriteHost* host);
    // A sprite still pushed is reported and popped first.
    ~Sprite() override;

    // Places it (each axis of the pose made a unit vector) and, when it has a
    // name and its model loads, gives it its elements.
    void initialize(const PoseMatrix& placement);
    // The element states made again, one per element of the model; refused
    // (logged) when `expected` is not negative and the model has another
    // number of elements.
    bool setupElements(int32_t expected);
    // The index of the element of that name (lower-cased, as element names
    // are stored), or -1; -1 without the model.
    int32_t findElement(const char* name) const;
    // For the 2D interface: 1 when an element whose name begins with
    // `prefix` (every element for none or "") is shown, 0 when some match but
    // none is shown or without the model, -1 when none match.
    int32_t isElementVisible(const char* prefix) const;
    // Shows (and pushes) or hides (and pops) the sprite; logs "%s sprite %s".
    bool setVisible(bool show);

    // Registration with the resource's context and of the shown elements'
    // textures; refused (logged) twice and while hidden.
    bool push();
    bool pop(bool unload);
    // Destroys the element states.
    bool release();
    // Its host goes first (a scene destroyed without its release): the
    // sprite leaves its resource, lets its textures go and keeps no pointer
    // to the host, so that its own end touches neither.
    void hostGone();

    // `visible`: the index is taken off the list; otherwise it is listed.
    // False when there was nothing to change.
    static bool toggleHidden(std::vector<int32_t>& list, int32_t index, bool visible);

    int32_t type() const override { return OBJECT_SPRITE; }
    const std::string& name() const override { return instanceName_; }
    int32_t sceneIndex() const override;
    const char* resourceOwnerName() const override { return instanceName_.c_str(); }
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    bool update(const CurrentTime& time, int32_t phaseFlags) override;

    bool visible() const { return (ownerFlags & FLAG_VISIBLE) != 0; }
    bool isHidden() const { return !visible(); }
    bool pushed() const { return (ownerFlags & FLAG_PUSHED) != 0; }
    const PoseMatrix& pose() const { return pose_; }
    const PoseMatrix& inversePose() const { return inversePose_; }
    // The placement as the scene data gives it again (made unit, inverted).
    void setPose(const PoseMatrix& placement);

    // The sprite model, its header read when it is not yet; none when the
    // resource cannot be loaded.
    const KvModelSprite* model() const;
    ResourceEntry* data() const { return data_; }
    Scene* owner() const { return owner_; }
    SpriteHost* host() const { return host_; }
    int32_t elementCount() const { return static_cast<int32_t>(elements_.size()); }
    SpriteElementState& element(int32_t index) { return *elements_[static_cast<size_t>(index)]; }
    const SpriteElementState& element(int32_t index) const { return *elements_[static_cast<size_t>(index)]; }

    // Repository links of the models and particle effects hidden while this
    // sprite is the screen.
    std::vector<int32_t> hiddenObjects;
    std::vector<int32_t> hiddenParticles;

    // The script class "Sprite"'s calls; the numbers scripts pass with show,
    // hide and the element calls are not used.
    bool elementShow(const char* element);
    bool elementHide(const char* element);
    bool elementVisible(const char* element);
    int32_t scriptElementCount() const;
    std::string scriptElementName(int32_t index) const;
    int32_t objectCount() const { return static_cast<int32_t>(hiddenObjects.size()); }
    std::string objectName(int32_t position) const;
    bool objectVisible(const char* object, bool visible);
    int32_t particleCount() const { return static_cast<int32_t>(hiddenParticles.size()); }
    std::string particleName(int32_t position) const;
    bool particleVisible(const char* particle, bool visible);

private:
    Sprite(ResourceEntry* entry, Scene* scene, std::string resource, std::string instance, SpriteHost* host);
    void clearElements() { elements_.clear(); }

    std::string instanceName_;
    PoseMatrix pose_;
    PoseMatrix inversePose_;
    std::vector<std::unique_ptr<SpriteElementState>> elements_;
    ResourceEntry* data_;
    Scene* owner_;
    SpriteHost* host_;
};

} // namespace kv
