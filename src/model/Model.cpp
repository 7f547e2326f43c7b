#include "model/Model.h"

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

bool Model::getBoneWorldPose(int32_t bone, PoseMatrix& out) const
{
    if (bone < 0 || bone >= static_cast<int32_t>(bones_.size()))
        return false;
    out = bones_[static_cast<size_t>(bone)].local;
    out.multiply(pose_);
    return true;
}

} // namespace kv
