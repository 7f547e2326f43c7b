// A model following another model of its scene (or one of its bones), and
// the controller it is given by name.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "model/ModelSceneHost.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kv {

namespace {

// Longer chains of followers than any scene builds.
constexpr int32_t MAX_LINK_CHAIN = 256;

constexpr std::array<const char*, 4> CONTROLLER_TYPE_NAMES = {"none", "character", "boat", "position"};

} // namespace

bool Model::link_object(const std::string& target, const std::string& bone)
{
    Model* master = sceneHost_ ? sceneHost_->findModel(target) : nullptr;
    if (!master)
        logger().error("Can't find game object with name [%s]", target.c_str());
    return link_object(master, target, bone);
}

bool Model::link_object(const Model* master, const std::string& masterName, const std::string& bone)
{
    if (!master || master->selfLink() == 0)
        return logger().error("Object  [%s] link: Can't find parent object [%s] to link", name().c_str(),
            masterName.c_str());
    // A model cannot follow itself, nor anything that follows it. The walk
    // is bounded: links set by other commands may already go round.
    bool loop = false;
    const GameObject* followed = master;
    for (int32_t step = 0; followed && !loop && step < MAX_LINK_CHAIN; ++step) {
        loop = followed == this;
        followed = followed->parentLink.parent.objectIn(followed->table());
    }
    if (loop || (!bone.empty() && master->findBone(bone) < 0))
        return logger().error("Object [%s] link: Fail link to [%s] bone [%s]", name().c_str(), masterName.c_str(),
            bone.c_str());
    // Without a bone the model is linked by its own root bone's name: the
    // skeleton's order must be current to say which bone that is.
    std::string boneName = bone;
    if (boneName.empty()) {
        animation.rebind();
        const ModelSkeleton& skeleton = animation.skeleton;
        if (!skeleton.order.empty()) {
            const int32_t root = skeleton.order.front();
            if (root >= 0 && root < static_cast<int32_t>(skeleton.bones.size()))
                boneName = skeleton.bones[static_cast<size_t>(root)].nameView();
        }
    }
    if ((flags & ModelFlag::PHYSICS_DRIVEN) != 0)
        removePhysics();
    (void)parentLink.set(boneName.c_str(), master, PoseMatrix::identity());
    if (controllerSlot_) {
        std::string key = dataName + "&" + master->dataName;
        if (key.size() > MAX_NAME)
            key.resize(MAX_NAME);
        controllerSlot_->setRulesKey(std::move(key));
    }
    (void)relight();
    return true;
}

bool Model::unlink()
{
    if (physicsLink == 0)
        (void)attachPhysics(nullptr);
    if (controllerSlot_)
        controllerSlot_->setRulesKey(dataName.substr(0, MAX_NAME));
    parentLink.parent = 0;
    parentLink.boneName.clear();
    return true;
}

bool Model::add_control(const std::string& typeName)
{
    std::string lower = typeName.substr(0, MAX_NAME);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto unsupported = [&] {
        return logger().error("Unsupported controller type [%s] for object [%s]", lower.c_str(), name().c_str());
    };
    if (lower.empty())
        return unsupported();
    const auto found = std::find(CONTROLLER_TYPE_NAMES.begin(), CONTROLLER_TYPE_NAMES.end(), lower);
    if (found == CONTROLLER_TYPE_NAMES.end()) {
        logger().error("Invalid ModelControllerType map name [%s]", lower.c_str());
        return unsupported();
    }
    const auto type = static_cast<ModelControllerType>(found - CONTROLLER_TYPE_NAMES.begin());
    if (type == ModelControllerType::None)
        releaseController();
    else
        setController(type);
    return true;
}

} // namespace kv
