// A light placed in a scene (kind 9), made from a light data entry (a
// KvLight of kind point or direct). The data holds what every light made
// from it shares (kind, colour, reach, textures, light-set names, the
// material it lights, the hollywood mode); the light holds what is its own:
// its name in the scene, world pose and scale, the volume that decides which
// models it reaches, its light set, colour multipliers and visibility.
//
// A light works out its volume, range and texture space only in its rebuild,
// which the next simulate step runs after anything that moves or shows it
// (the dirty bit); a hidden light is never rebuilt until it is shown again.
// The rebuild also fills the record model drawing reads (ElementLight).
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObject.h"
#include "core/resource/ResourceOwner.h"
#include "core/volume/Intersection.h"
#include "platform/gfx/GfxTypes.h"
#include "render/pass/element/ElementLight.h"
#include "render/pass/shadow/ShadowWorld.h"
#include "scene/LightElement.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class DeviceStateCache;
class KvLight;
class Light;
class ResourceEntry;
struct LightSet;

// What a light asks of the scene it stands in.
class LightEnvironment {
public:
    // The time of day of the scene's sky: 0 morning .. 3 night.
    virtual int32_t lightTimeOfDay() const = 0;
    // The light set of that name (not quiet); null when there is none.
    virtual const LightSet* requestLightSet(const std::string& name) = 0;
    // The light-set name of the model `light` follows; false when its
    // parent is not a model.
    virtual bool parentModelLightSet(const Light& light, std::string& out) = 0;
    // The current camera's origin, when there is a current scene with a
    // current camera and no saved game is being loaded.
    virtual bool hollywoodCamera(Vector3& out) const = 0;
    // Loads the data's textures for drawing (KvLight::allocate with the
    // renderer's textures and video settings); true with nothing to load
    // them into.
    virtual bool allocateLightData(KvLight& data)
    {
        (void)data;
        return true;
    }
    // A hidden light was shown and rebuilt: the models it now reaches have
    // not taken it yet, and would only at their next scheduled light step.
    virtual void lightShownAgain(const Light& light) { (void)light; }

protected:
    ~LightEnvironment() = default;
};

// What a material shows a light: its colours, the fill colour the scene's
// fill lights gathered, and whether it is an exterior (0) or interior (1)
// surface.
struct LitMaterial {
    std::array<float, 3> diffuse {1.0f, 1.0f, 1.0f};
    std::array<float, 3> specular {1.0f, 1.0f, 1.0f};
    std::array<float, 3> fill {};
    int32_t place = 0;
};

// The constants one model element's light shaders take ("vColorDiffuse",
// "vColorSpecular", "vObjectSpaceLightPos", "vInvLightRadius",
// "vLightDirection", "mLightTransform" as 4 rows of 3).
struct LightShaderConstants {
    std::array<float, 3> colorDiffuse {};
    std::array<float, 3> colorSpecular {};
    Vector3 objectSpaceLightPos {};
    std::array<float, 4> invLightRadius {};
    Vector3 lightDirection {};
    PoseMatrix lightTransform;
};

class Light final : public GameObject, public ShadowLight, public ResourceOwner {
public:
    static constexpr uint32_t FLAG_ENABLED = 0x2;
    static constexpr uint32_t FLAG_SHOWN = 0x4;
    static constexpr uint32_t FLAG_RANGED = 0x100;
    static constexpr uint32_t FLAG_SECOND_TEXTURE = 0x200;
    static constexpr uint32_t FLAG_FIRST_TEXTURE = 0x400;
    static constexpr uint32_t FLAG_HOLLYWOOD = 0x800;
    static constexpr uint32_t FLAG_POINT = 0x8000;
    static constexpr uint32_t FLAG_DIRECT = 0x10000;
    static constexpr uint32_t FLAG_REGISTERED = 0x20000;
    static constexpr uint32_t FLAG_PUSHED = 0x100000;
    static constexpr uint32_t FLAG_FILL = 0x200000;
    static constexpr uint32_t FLAG_SHADOW = 0x400000;
    static constexpr uint32_t FLAG_DIRTY = 0x800000;
    static constexpr uint32_t FLAG_BLACK = 0x08000000;
    static constexpr uint32_t FLAG_LIGHTS_EXTERIOR = 0x10000000;
    static constexpr uint32_t FLAG_LIGHTS_INTERIOR = 0x20000000;
    static constexpr uint32_t FLAG_DATA_COPIED = 0x40000000;
    static constexpr uint32_t DATA_FLAGS = FLAG_RANGED | FLAG_SECOND_TEXTURE | FLAG_FIRST_TEXTURE | FLAG_HOLLYWOOD |
        FLAG_POINT | FLAG_DIRECT | FLAG_FILL | FLAG_SHADOW | FLAG_BLACK | FLAG_LIGHTS_EXTERIOR | FLAG_LIGHTS_INTERIOR;
    // The intensity of the three virtual lights a hollywood light stands for.
    static constexpr std::array<float, 3> HOLLYWOOD_FACTORS {0.7f, 0.4f, 0.2f};
    // A hollywood light's instances stand 120 degrees apart round the camera.
    static constexpr float HOLLYWOOD_TURN = 2.0943952f;
    static constexpr int32_t INSTANCES = 3;

    // A light of the data in `entry`; none when the entry is unavailable.
    // A light made for loading starts without a name: its read gives it one.
    static std::unique_ptr<Light> create(ResourceEntry& entry, const std::string& name, int32_t sceneLink,
        bool loading);
    // Made from `entry`'s data: its pose, and hidden when the data says so.
    Light(ResourceEntry* entry, const std::string& name, int32_t sceneLink);
    // A light without data, at `pose`: shown, and refused by every lighting
    // query until it has data.
    Light(std::string name, const PoseMatrix& pose, int32_t sceneLink);
    ~Light() override;

    int32_t type() const override { return OBJECT_LIGHT; }
    int32_t sceneIndex() const override { return sceneLink_; }
    // The name the scene finds it by; the repository keeps its data's.
    const std::string& name() const override { return lightName_; }
    const char* resourceOwnerName() const override { return lightName_.c_str(); }
    bool simulate(const CurrentTime& time, int32_t phaseFlags) override;
    bool update(const CurrentTime&, int32_t) override { return true; }
    bool frameUpdate(const CurrentTime&, int32_t) override { return true; }
    bool renderUpdate(const CurrentTime&, int32_t) override { return true; }
    bool relight() override;
    // Flags, name, scale, pose, texture space, the two colour multipliers,
    // the range, the volume and the light set's name; bytes or the first
    // negative result. A stored name above 127 characters is refused (-1).
    [[nodiscard]] int32_t write(DataStream& stream) const override;
    [[nodiscard]] int32_t read(DataStream& stream) override;

    // "Fail to validate light: Light must have a name" for a nameless one.
    bool validate() const;
    // Takes `name` (at most 127 characters) unless `holder`, the light of
    // that name in its scene, is another one: "Light with name [%s] already
    // exist in this scene", false.
    bool rename(const std::string& name, const Light* holder);
    // Registers with its data entry and, the first time, has the data's
    // textures loaded; false ("Can't push light [%s]: Load light data
    // first") when the entry holds no light data or they cannot be loaded.
    bool push();
    // Leaves its data entry ("Can't pop light [%s]: push first" when it
    // never joined it); the last light to leave lets the data's textures go.
    bool pop();
    bool registered() const { return (flags_ & FLAG_REGISTERED) != 0; }

    // Scale from the lengths of the pose's axes, the pose normalised, and
    // the light set the data names for the scene's time of day.
    void place(const PoseMatrix& pose);
    // The pose with its axes normalised; dirty when enabled and shown.
    void setWorldPose(const PoseMatrix& pose);
    // The stand-in scene's placement; the same as setWorldPose.
    void setPose(const PoseMatrix& pose) { setWorldPose(pose); }
    void setScale(const Vector3& size);
    void hide() { flags_ &= ~FLAG_SHOWN; }
    void show();
    // The bit a light's model switches: on while the model is pushed.
    void setEnabled(bool on) { flags_ = on ? flags_ | FLAG_ENABLED : flags_ & ~FLAG_ENABLED; }
    // The scene's own light for its models' shadows: enabled and casting
    // shadows, while without data it lights nothing.
    void markShadowLight() { flags_ |= FLAG_SHADOW | FLAG_ENABLED; }
    bool shown() const { return (flags_ & FLAG_SHOWN) != 0; }
    bool dirty() const { return (flags_ & FLAG_DIRTY) != 0; }
    uint32_t flags() const { return flags_; }
    void setEnvironment(LightEnvironment* environment) { environment_ = environment; }

    // The data, when the entry holds it.
    KvLight* data() const;
    // The data when the light may light a material of that place (0
    // exterior, 1 interior); null otherwise. A light whose data is not
    // loaded reports "Can't validate light: resource not loaded at this
    // time" once and is refused from then on.
    KvLight* dataForMaterial(int32_t place) const;
    // The pose, or for a hollywood light's instance 1 and 2 its place
    // turned round the camera.
    PoseMatrix effectivePose(int32_t instance) const;
    std::array<float, 3> diffuseFor(const LitMaterial& material, int32_t instance, const KvLight& data) const;
    std::array<float, 3> specularFor(const LitMaterial& material, int32_t instance, const KvLight& data) const;
    // The shader constants for one model element whose inverse world
    // placement is `worldInverse`; false when the light may not light it.
    bool setupShaderLight(const LitMaterial& material, const PoseMatrix& worldInverse, int32_t instance,
        LightShaderConstants& out) const;
    // The data's fixed-pipeline light for a material of that place lit with
    // `surface`, at the pose's origin along its third axis, stored as light
    // `index` of the state cache and enabled; false (nothing stored) when
    // the light may not light the material.
    bool setFixedFunctionLight(int32_t place, const platform::GfxMaterial& surface, DeviceStateCache& cache,
        int32_t index) const;
    // The light's share of a material's fill colour.
    void addFillColor(const LitMaterial& material, float fillMultiplier, std::array<float, 3>& fill) const;
    bool flagBit9(int32_t argument) const { return argument == 0 && (flags_ & FLAG_SECOND_TEXTURE) != 0; }

    // The light set: the parent model's, or the data's for the time of day.
    void bindLightSet(const KvLight& data);
    void rebuild(const KvLight& data);

    const PoseMatrix& pose() const { return pose_; }
    const PoseMatrix& textureSpace() const { return textureSpace_; }
    float inverseRange() const { return inverseRange_; }
    // What model drawing reads, as the last rebuild left it.
    const ElementLight& element() const { return element_; }

    bool directional() const override { return (flags_ & FLAG_DIRECT) != 0; }
    void lightWorldPose(PoseMatrix& out) const override { out = pose_; }

    // The light data it was made of (at most 127 characters).
    std::string dataName;
    Vector3 scale {1.0f, 1.0f, 1.0f};
    float diffuseScale = 1.0f;
    float specularScale = 1.0f;
    // Registered with its scene for drawing.
    bool pushed = false;
    // It lit the model element part drawn last (model drawing marks it).
    bool usedThisFrame = false;
    // The light set whose models it lights; none lights no model.
    const LightSet* lightSet = nullptr;
    // Where it reaches models; none reaches everywhere.
    std::unique_ptr<Intersection> volume;

private:
    void markDirtyWhenShown();
    // The data's textures loaded once for every light of the entry.
    bool allocateData();
    void fillElement(const KvLight& data);

    uint32_t flags_ = FLAG_ENABLED;
    std::string lightName_;
    PoseMatrix pose_;
    PoseMatrix textureSpace_;
    float inverseRange_ = 0.0f;
    ResourceEntry* entry_ = nullptr;
    int32_t sceneLink_;
    LightEnvironment* environment_ = nullptr;
    LightElement element_ {*this};
    // Shown while hidden: its environment hears of it after the rebuild.
    bool shownWhileHidden_ = false;
};

} // namespace kv
