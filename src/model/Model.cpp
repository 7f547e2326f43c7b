#include "model/Model.h"

#include "core/log/Logger.h"

#include <algorithm>
#include <cctype>

namespace kv {

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

void Model::addBone(std::string name, const PoseMatrix& local)
{
    bones_.push_back(Bone{std::move(name), local});
}

int32_t Model::findBone(const std::string& name) const
{
    for (size_t i = 0; i < bones_.size(); ++i)
        if (sameName(bones_[i].name, name))
            return static_cast<int32_t>(i);
    return -1;
}

void Model::getWorldPose(PoseMatrix& out) const
{
    out = pose_;
    if (!master_)
        return;
    PoseMatrix parent;
    const int32_t bone = masterBone_.empty() ? -1 : master_->findBone(masterBone_);
    if (bone < 0 || !master_->getBoneWorldPose(bone, parent))
        master_->getWorldPose(parent);
    out.multiply(parent);
}

bool Model::getBoneWorldPose(int32_t bone, PoseMatrix& out) const
{
    if (bone < 0 || bone >= static_cast<int32_t>(bones_.size()))
        return false;
    PoseMatrix world;
    getWorldPose(world);
    out = bones_[static_cast<size_t>(bone)].local;
    out.multiply(world);
    return true;
}

std::string Model::actionName(int32_t number) const
{
    if (number < 0 || number >= static_cast<int32_t>(actions_.size()))
        return "";
    return actions_[static_cast<size_t>(number)];
}

bool Model::link_object(const Model* master, const std::string& masterName, const std::string& bone)
{
    // A model cannot follow itself, nor a model that follows it.
    bool loop = false;
    for (const Model* m = master; m && !loop; m = m->master_)
        loop = m == this;
    if (!master || loop || (!bone.empty() && master->findBone(bone) < 0))
        return logger().error("Object [%s] link: Fail link to [%s] bone [%s]", name_.c_str(), masterName.c_str(),
            bone.c_str());
    master_ = master;
    masterBone_ = bone;
    return true;
}

void Model::setMainCharacter(bool on)
{
    mainCharacter_ = on;
    if (on)
        logger().info("Select main character [%s]", name_.c_str());
}

bool Model::unlink()
{
    master_ = nullptr;
    masterBone_.clear();
    return true;
}

} // namespace kv
