// Stand-in until the model subsystem is built: a game object of a scene with
// a name, a world placement and named bones placed relative to it, the flag
// and state bytes the game reads, a table of named actions, elements with
// their visibility and levels of detail, a voice, the link that makes it
// follow another model (or one of its bones) and the controller that moves
// it, which the character subsystem owns. Its saved body is its placement.
//
// For the scene's shadows it is a caster or receiver with the bounds of its
// model data, the lights that reach its elements, and the render context
// that draws it (none while its scene is not shown).
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObject.h"
#include "render/pass/shadow/ShadowWorld.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class ModelContext;
class ModelController;
class PhysicsModel;

class Model final : public GameObject, public ShadowModel {
public:
    // Flag byte: cleared when the model is selected as main character.
    static constexpr uint8_t FLAG_UNSELECTED = 0x2;
    // State byte: set when a pose lookup asks to keep the model updated.
    static constexpr uint8_t STATE_POSE_READ = 0x1;

    // Element flags.
    static constexpr uint32_t ELEMENT_DRAWN = 0x2;
    static constexpr uint32_t ELEMENT_VISIBLE = 0x4;
    static constexpr uint32_t ELEMENT_REFLECTS = 0x8;
    static constexpr uint32_t ELEMENT_LODS_ALLOCATED = 0x20;
    static constexpr int32_t LOD_COUNT = 3;
    // The voice morph's playing bit.
    static constexpr uint32_t MORPH_PLAYING = 0x2;

    Model(std::string name, const PoseMatrix& pose, int32_t sceneLink = 0)
        : GameObject(std::move(name)), pose_(pose), sceneLink_(sceneLink), instanceName_(GameObject::name())
    {
    }

    // The name the scene finds it by; the repository keeps the one it was
    // made with.
    const std::string& name() const override { return instanceName_; }
    // Takes `name` (at most 127 characters) unless `holder`, the model of
    // that name in its scene, is another one: "Model with name [%s] already
    // exist in this scene", false.
    bool rename(const std::string& name, const Model* holder);

    int32_t type() const override { return OBJECT_MODEL; }
    int32_t sceneIndex() const override { return sceneLink_; }
    // The model data it was made of: the mesh chunk it is drawn with, where
    // the game has one of that name.
    std::string dataName;
    // The placement, 48 bytes.
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    // A bone placed by `local` in the model's own space, standing
    // `heightOffset` above the ground its pose is measured from.
    void addBone(std::string name, const PoseMatrix& local, float heightOffset = 0.0f);
    // The bone's index (names compared without case), or -1.
    int32_t findBone(const std::string& name) const override;
    // False for an index outside the bones.
    bool getBoneWorldPose(PoseMatrix& out, int32_t bone) const override;
    // The model's own placement, after the placement its parent link gives
    // while it follows another object (or its bone). Always true.
    bool getWorldPose(PoseMatrix& out) const override;
    void setWorldPose(const PoseMatrix& pose) { pose_ = pose; }
    // The model's own placement, before any parent link.
    const PoseMatrix& ownPose() const { return pose_; }

    // The action that cursor records name by number; "" outside the table.
    // Each action is an action item with the default ranges.
    void addAction(std::string name)
    {
        actions_.push_back(std::move(name));
        actionItems.emplace_back();
    }
    std::string actionName(int32_t number) const;

    // Follows `master` (by its bone when one is named) through the parent
    // link, at an identity offset: the model's own placement stays relative
    // to what it follows. A missing master or bone, or a master that follows
    // this model, logs "Object [%s] link: Fail link to [%s] bone [%s]" and
    // gives false.
    [[nodiscard]] bool link_object(const Model* master, const std::string& masterName, const std::string& bone);
    // Stops following; true.
    bool unlink();

    // Taking the role logs "Select main character [%s]".
    void setMainCharacter(bool on);
    bool mainCharacter() const { return mainCharacter_; }

    // Shown or hidden, with a fade of that many seconds (-1 for none):
    // logs "%s object %s" ("Show" or "Hide", the name).
    bool setVisible(bool visible, float fadeSeconds);
    bool visible() const { return visible_; }
    // Placed on the waypoint, `offset` along its first axis (the way a
    // model faces). An empty name is a script error, "Fail teleport object
    // to empty destination: [%s]->NULL"; a missing waypoint logs "Required
    // waypoint with name [%s] to execute TELEPORT for object [%s]".
    bool teleportToWaypoint(const std::string& name, const PoseMatrix* waypoint, float offset);

    struct Element {
        std::string name;
        uint32_t flags = ELEMENT_VISIBLE | ELEMENT_DRAWN;
        bool reflects = false;
        bool lods[LOD_COUNT] = {false, false, false};
    };
    void addElement(std::string name, bool reflects = false);
    // The element's index (names compared without case), or -1.
    int32_t findElement(const std::string& name) const;
    Element& element(int32_t index) { return elements_[static_cast<size_t>(index)]; }
    // A level of detail of an element made or let go of; false for one
    // outside the element.
    [[nodiscard]] bool pushLod(int32_t element, int32_t level);
    [[nodiscard]] bool popLod(int32_t element, int32_t level);
    // Whether the model is drawn: pushed with its scene and shown.
    bool drawn() const { return pushed && visible_; }
    bool pushed = false;

    // Plays a voice with its lip-sync: its length in seconds, 0 when it
    // does not start ("Can't play voice [%s] invisible object [%s]").
    float voice(const std::string& name);
    // The voice morph's flags; none without a voice.
    bool hasVoiceMorph() const { return hasMorph_; }
    uint32_t morphFlags() const { return morphFlags_; }
    void stopVoiceMorph() { morphFlags_ &= ~MORPH_PLAYING; }
    void releaseMorph();
    // The shadows' view of the model.
    const std::string& shadowName() const override { return name(); }
    // The caster and receiver bits with the in-view bits of a drawn model
    // and the main character's bit.
    uint32_t shadowFlags() const override;
    bool isActive() const override { return drawn(); }
    void shadowWorldPose(PoseMatrix& out) const override { getWorldPose(out); }
    bool shadowBone(const char* name, PoseMatrix& pose, float& heightOffset) const override;
    bool visibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const override;
    Vector3 dataSize() const override;
    void collectElementLinks(std::vector<GameObjectLink>& out) const override;
    const std::string& lightSetName() const override { return lightSet_; }
    // The light set the model is lit by, by name (at most 127 characters);
    // the materials and the shadows' blur look it up by that name.
    void applyLightset(const std::string& name) { lightSet_ = name.substr(0, 127); }
    void drawShadowProjection(const FrameView& view, const ShadowItem& item,
        const ElementLightShadow* parameters) override;
    void drawShadowPass(const FrameView& view, const ShadowItem& item, const ElementLightShadow* parameters) override;
    // FLAG_SHADOW_CASTER and FLAG_SHADOW_RECEIVER set or cleared.
    void setShadowFlag(uint32_t flag, bool on);
    // Flag word bits the scene reads: a skeleton with the root bone "bip01"
    // (with FLAG_IN_VIEW, a candidate for the nearest model), a possible look
    // target, the mark of a model its scene's data placed, and the request
    // to be deleted by the scene's next update. The device-refresh mark says
    // that the renderer made its device data again, so what the model keeps
    // there must be made again too.
    static constexpr uint32_t FLAG_ROOT_SKELETON = 0x4000;
    static constexpr uint32_t FLAG_DEVICE_REFRESH = 0x40000;
    static constexpr uint32_t FLAG_LOOK_TARGET = 0x2000000;
    static constexpr uint32_t FLAG_SCENE_DATA = 0x40000000u;
    static constexpr uint32_t FLAG_DELETE_REQUEST = 0x80000000u;
    // The flag word: the shadows' bits and the scene's.
    uint32_t flagWord() const { return shadowFlags(); }
    // One of the scene's bits above set or cleared.
    void setSceneFlag(uint32_t flag, bool on);
    // The placement of the bone "bip01 head" when the model has it, else the
    // model's own placement.
    void headPose(PoseMatrix& out) const;
    // The model data's bounds in the model's own space.
    void setBounds(const Vector3& min, const Vector3& max);
    // The lights that reach the model's lit elements.
    void setElementLights(std::vector<GameObjectLink> lights) { elementLights_ = std::move(lights); }

    // What a waypoint's pose sets on the model it stands for: its scale
    // (the pose applied again), its placement for the clocks, its texture
    // set (0 to 99; another gives 0 with "Invalid texture set [%i] for
    // model [%s]: Choice default value").
    void setScale(const Vector3& scale);
    const Vector3& scale() const { return scale_; }
    void placeAt(const PoseMatrix& pose, const CurrentTime& time);
    [[nodiscard]] bool setTextureSet(int32_t set);
    int32_t textureSet() const { return textureSet_; }

    // An animation channel (body or face): the sequences queued on it and
    // the one playing (-1 for none). Clearing it drops every sequence.
    struct AnimationChannel {
        std::vector<std::string> queue;
        int32_t current = -1;
        void clear()
        {
            queue.clear();
            current = -1;
        }
    };
    // Plays a sequence text on the body or the face channel.
    void sequence(const std::string& text);
    void face_sequence(const std::string& text);
    AnimationChannel& bodyChannel() { return body_; }
    AnimationChannel& faceChannel() { return face_; }

    // The second flag word: a random background character, and one made so
    // recently that no view has seen it yet.
    static constexpr uint32_t FLAG2_NEW_RANDOM = 0x4;
    static constexpr uint32_t FLAG2_RANDOM = 0x8;
    uint32_t flags2 = 0;
    // The frame's view evaluation: whether the camera sees the model. The
    // first one ends the model's being new.
    void evaluateView(bool seen);
    // Drawn and not found out of view by the last evaluation.
    bool inView() const { return drawn() && !outOfView_; }
    // Leaves its scene's drawing; no longer new.
    void pop();

    // The five limits of an action item, with the defaults of the settings'
    // action section for a model without items.
    struct ActionRanges {
        float maxRange3D = 0.0f;
        float minRange3D = 0.0f;
        float minRange2D = 0.0f;
        float maxRange2D = 0.0f;
        float minSize2D = 32.0f;
        bool operator==(const ActionRanges&) const = default;
    };
    struct ActionItem {
        Vector3 point;
        uint32_t flags = 0;
        ActionRanges ranges;
    };
    std::vector<ActionItem> actionItems;
    ActionRanges firstActionRanges() const;
    // False for a model without items.
    bool setFirstActionRanges(const ActionRanges& ranges);

    // None until the character subsystem gives it one.
    ModelController* controller = nullptr;
    // The physics model it is bound to; none until physics is built.
    PhysicsModel* physicsModel = nullptr;
    // What draws the model while its scene is shown.
    ModelContext* context = nullptr;
    uint8_t flags = FLAG_UNSELECTED;
    uint8_t state = 0;

private:
    struct Bone {
        std::string name;
        PoseMatrix local;
        float heightOffset = 0.0f;
    };
    bool anyElementVisible() const;

    PoseMatrix pose_;
    int32_t sceneLink_;
    std::string instanceName_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    int32_t textureSet_ = 0;
    AnimationChannel body_;
    AnimationChannel face_;
    bool outOfView_ = false;
    std::vector<Bone> bones_;
    std::vector<Element> elements_;
    bool visible_ = true;
    bool hasMorph_ = false;
    uint32_t morphFlags_ = 0;
    std::vector<std::string> actions_;
    bool mainCharacter_ = false;
    uint32_t shadowBits_ = 0;
    bool hasBounds_ = false;
    Vector3 boundsMin_;
    Vector3 boundsMax_;
    std::vector<GameObjectLink> elementLights_;
    std::string lightSet_ = "_default";
};

} // namespace kv
