// What a waypoint's pose sets on the model it stands for: the name, scale,
// placement, texture set and animation sequences, the random-character
// marks, and the action ranges a re-drawn character keeps.
#include "model/Model.h"

#include "core/log/Logger.h"

namespace kv {

namespace {

constexpr int32_t MODEL_TEXTURE_SETS = 100;

} // namespace

bool Model::rename(const std::string& name, const Model* holder)
{
    if (name == instanceName_)
        return true;
    if (holder && holder != this) {
        logger().error("Model with name [%s] already exist in this scene", name.c_str());
        return false;
    }
    instanceName_ = name.substr(0, MAX_NAME);
    return true;
}

void Model::setScale(const Vector3& scale)
{
    scale_ = scale;
}

void Model::placeAt(const PoseMatrix& pose, const CurrentTime&)
{
    // Neither controllers nor physics bodies move the stand-in: it takes
    // the pose itself.
    pose_ = pose;
}

bool Model::setTextureSet(int32_t set)
{
    if (set < 0 || set >= MODEL_TEXTURE_SETS) {
        logger().error("Invalid texture set [%i] for model [%s]: Choice default value", set, name().c_str());
        textureSet_ = 0;
        return false;
    }
    textureSet_ = set;
    return true;
}

void Model::sequence(const std::string& text)
{
    body_.queue.push_back(text);
    body_.current = 0;
}

void Model::face_sequence(const std::string& text)
{
    face_.queue.push_back(text);
    face_.current = 0;
}

void Model::evaluateView(bool seen)
{
    outOfView_ = !seen;
    flags2 &= ~FLAG2_NEW_RANDOM;
}

void Model::pop()
{
    pushed = false;
    flags2 &= ~FLAG2_NEW_RANDOM;
}

Model::ActionRanges Model::firstActionRanges() const
{
    return actionItems.empty() ? ActionRanges{} : actionItems.front().ranges;
}

bool Model::setFirstActionRanges(const ActionRanges& ranges)
{
    if (actionItems.empty())
        return false;
    actionItems.front().ranges = ranges;
    return true;
}

} // namespace kv
