#include "scene/Particle.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t Particle::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(pose_);
    return fields.result();
}

int32_t Particle::read(DataStream& in)
{
    FieldReader fields(in, "particle");
    PoseMatrix pose;
    fields(pose);
    if (!fields.failed())
        pose_ = pose;
    return fields.result();
}

bool Particle::teleport(const std::string& waypoint, const PoseMatrix* pose, float offset)
{
    if (!pose)
        return logger().error("Required waypoint with name [%s] to execute TELEPORT for particle object [%s]",
            waypoint.c_str(), name().c_str());
    pose_ = *pose;
    pose_.origin += pose->rotation.row[2] * offset;
    return true;
}

bool Particle::rename(const std::string& name, const Particle* holder)
{
    if (name == instanceName_)
        return true;
    if (holder && holder != this) {
        logger().error("Particle with name [%s] already exist in this scene", name.c_str());
        return false;
    }
    instanceName_ = name.substr(0, MAX_NAME);
    return true;
}

bool Particle::setVisible(bool visible)
{
    visible_ = visible;
    logger().info("%s particle [%s] (%s)", visible ? "Show" : "Hide", name().c_str(), data_.c_str());
    return true;
}

void Particle::reset()
{
    ++resets_;
}

bool Particle::setPaused(bool paused)
{
    paused_ = paused;
    return true;
}

} // namespace kv
