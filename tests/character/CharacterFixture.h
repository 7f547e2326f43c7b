// A character's world for tests: a model with the keeper's rules map and a
// root-motion bone whose walk strides forward along the model's facing, a
// floor of path-grid cells around it, waypoints by name, and the hosts a
// character asks (script events as text, path objects made on the floor,
// the camera's routing and the walking buttons as the test sets them).
#pragma once

#include "FakeControllerHost.h"
#include "PathObjectGame.h"
#include "model/anim/AnimRulesFiles.h"

#include "character/Character.h"
#include "character/CharacterHost.h"
#include "character/CharacterSettings.h"
#include "character/NavigationSettings.h"
#include "character/PathObject.h"
#include "character/PhysicsModel.h"
#include "core/object/GameObjectLink.h"
#include "model/data/KvMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

class WalkCharacterHost final : public CharacterHost {
public:
    explicit WalkCharacterHost(ResourceEntry* grid) : grid_(grid) {}

    bool animatorLog() const override { return log; }
    bool loading() const override { return load; }
    int32_t currentCameraKind() const override { return cameraKind; }
    int32_t effectiveCameraMode() const override { return cameraMode; }
    bool rigPose(int32_t rig, PoseMatrix& out) const override
    {
        out = rig == RIG_FIRST_PERSON ? firstPersonRig : thirdPersonRig;
        return cameraMode >= 0;
    }
    bool buttonHeld(Button button) const override { return held[static_cast<size_t>(button)]; }
    GameObjectLink createPathObject(Model& model) override
    {
        if (!grid_)
            return GameObjectLink {};
        const int32_t link = nextLink++;
        objects[link] = std::make_unique<PathObject>(grid_, 1, model.name());
        ++made;
        return GameObjectLink(link);
    }
    PathObject* pathObject(GameObjectLink link) override
    {
        const auto found = objects.find(static_cast<int32_t>(link.word()));
        return found == objects.end() ? nullptr : found->second.get();
    }
    void deletePathObject(Model&, GameObjectLink link) override
    {
        objects.erase(static_cast<int32_t>(link.word()));
    }
    void offerTeleportPoint(Model&, const Vector3& position, double) override { offered.push_back(position); }

    bool log = false;
    bool load = false;
    int32_t cameraKind = -1;
    int32_t cameraMode = -1;
    PoseMatrix firstPersonRig = PoseMatrix::identity();
    PoseMatrix thirdPersonRig = PoseMatrix::identity();
    std::array<bool, 4> held {};
    std::map<int32_t, std::unique_ptr<PathObject>> objects;
    int32_t nextLink = 1;
    int32_t made = 0;
    std::vector<Vector3> offered;

private:
    ResourceEntry* grid_;
};

// Two objects that links find, as the repository finds them.
class ObjectPairTable final : public ObjectTable {
public:
    ObjectPairTable(GameObject& first, GameObject& second) : objects_ {&first, &second}
    {
        registerObjectTable(*this);
        assignSlot(first, this, 1);
        assignSlot(second, this, 2);
    }
    ~ObjectPairTable()
    {
        for (GameObject* object : objects_)
            assignSlot(*object, nullptr, 0);
        unregisterObjectTable(*this);
    }
    ObjectPairTable(const ObjectPairTable&) = delete;
    ObjectPairTable& operator=(const ObjectPairTable&) = delete;

    int32_t slotCount() const override { return 2; }
    GameObject* slotObject(int32_t position, bool& dead) const override
    {
        dead = false;
        return position >= 0 && position < 2 ? objects_[static_cast<size_t>(position)] : nullptr;
    }
    void releaseSlot(int32_t) override {}

private:
    std::array<GameObject*, 2> objects_;
};

// Installs a character host for one test.
class ScopedCharacterHost {
public:
    explicit ScopedCharacterHost(CharacterHost& host) : previous_(setCharacterHost(&host)) {}
    ~ScopedCharacterHost() { (void)setCharacterHost(previous_); }
    ScopedCharacterHost(const ScopedCharacterHost&) = delete;
    ScopedCharacterHost& operator=(const ScopedCharacterHost&) = delete;

private:
    CharacterHost* previous_;
};

inline constexpr const char* CHARACTER_RULES = R"(
name keeper
rule stance
stance stand
movement idle rotate
sequence idle
item idle loop
rule stance
stance stand
movement walk run
item walk loop
rule stance
stance crouch
movement idle walk run rotate
item crouch loop
)";

class CharacterWorld : public AnimControlTest {
protected:
    // Where the model starts: in the middle of a 20 x 20 floor of cells of
    // 1, facing +x.
    static constexpr float START_X = 10.5f;
    static constexpr float START_Z = 10.5f;

    void SetUp() override
    {
        AnimControlTest::SetUp();
        characterSettings() = CharacterSettings {};
        navigationSettings() = NavigationSettings {};
        MeshBone hips;
        hips.name = "bip01";
        hips.flagByte = 0x04;
        mesh.bones = {hips};
        ModelAnimation& player = model->animation;
        (void)player.skeleton.addBone(0, mesh);
        player.rebind();
        model->animationSkeleton = &player.skeleton;
        model->flags |= ModelFlag::POTENTIALLY_VISIBLE;
        model->dataName = "keeper";
        // Five centimetres a frame along the model's facing (its first
        // axis): 1.25 per second at 25 frames a second.
        addAnimation("walk", makeAnimation(25, true, {{"bip01", [](int32_t frame) {
            BoneTransform t;
            t.translation.x = 0.05f * static_cast<float>(frame);
            return t;
        }}}));
        addAnimation("idle", makeAnimation(25, true, {{"bip01", [](int32_t) { return BoneTransform {}; }}}));
        addAnimation("crouch", makeAnimation(25, true, {{"bip01", [](int32_t) { return BoneTransform {}; }}}));
        ASSERT_TRUE(addMap("keeper", CHARACTER_RULES));
        ASSERT_TRUE(floor.start({{"floor", openFloorPlan(20, 20)}}));
        // The package game brought a logger of its own: the test reads its own.
        installLogger(&log.get());
        characterHost = std::make_unique<WalkCharacterHost>(floor.entry("floor"));
        installed = std::make_unique<ScopedCharacterHost>(*characterHost);
        place({START_X, 0.0f, START_Z}, {1.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        installed.reset();
        characterSettings() = CharacterSettings {};
        navigationSettings() = NavigationSettings {};
    }

    void place(const Vector3& at, const Vector3& facing)
    {
        PoseMatrix pose = PoseMatrix::identity();
        pose.origin = at;
        (void)model->setPose(pose);
        (void)model->setDirection(facing);
    }
    // A waypoint `distance` ahead of the model along `direction`, facing
    // `facing`.
    void addWaypoint(const std::string& name, const Vector3& at, const Vector3& facing = {1.0f, 0.0f, 0.0f})
    {
        PoseMatrix pose = PoseMatrix::identity();
        pose.origin = at;
        pose.rotation.row[0] = facing;
        pose.rotation.row[1] = Vector3 {0.0f, 1.0f, 0.0f};
        pose.rotation.row[2] = normalized(cross(facing, pose.rotation.row[1]));
        hosts.waypoints[name].pose = pose;
    }
    Vector3 position() const
    {
        PoseMatrix pose;
        (void)model->getWorldPose(pose);
        return pose.origin;
    }
    Vector3 facing() const
    {
        PoseMatrix pose;
        (void)model->getWorldPose(pose);
        return pose.rotation.row[0];
    }
    // Binds a loaded physics body that takes the controller's moves.
    void giveBody()
    {
        body = std::make_unique<PhysicsModel>("keeper", nullptr);
        body->setFlags(PhysicsModel::FLAG_CONTROLLER);
        model->physicsModel = body.get();
    }
    std::string body_() const
    {
        const std::vector<std::string> names = playing(AnimControl::STANCE_CHANNEL);
        return names.empty() ? "" : names.back();
    }

    KvMesh mesh;
    PathObjectGame floor;
    FakeControllerHost hosts;
    std::unique_ptr<WalkCharacterHost> characterHost;
    std::unique_ptr<ScopedCharacterHost> installed;
    std::unique_ptr<PhysicsModel> body;
};

} // namespace kv::test
