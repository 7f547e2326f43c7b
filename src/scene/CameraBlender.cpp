#include "scene/CameraBlender.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/math/Rotation.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"
#include "scene/CameraBlenderHost.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr uint32_t BLEND_SHAKE_AXES[3] = {1, 2, 4};

float blendCurveOf(const CameraBlenderCommand& command)
{
    return command.blendCurve == 0.0f ? 1.0f : command.blendCurve;
}

void normalizeBlendAxes(PoseMatrix& pose)
{
    for (Vector3& axis : pose.rotation.row)
        axis = normalized(axis);
}

PoseMatrix poseOfItem(const Quaternion& orientation, const Vector3& position)
{
    return PoseMatrix{quaternionToMatrix3(orientation), position};
}

// A modifier's value in a blend of two words: a word without the modifier
// gives 0.
float blendedValue(const CameraBlenderCommand& a, const CameraBlenderCommand& b, uint32_t flag, float va, float vb,
                   float t)
{
    const float fa = (a.flags & flag) != 0 ? va : 0.0f;
    const float fb = (b.flags & flag) != 0 ? vb : 0.0f;
    return (1.0f - t) * fa + t * fb;
}

} // namespace

void cameraLookAtPoint(PoseMatrix& pose, const Vector3& point)
{
    Matrix3& axes = pose.rotation;
    axes.row[2] = normalized(pose.origin - point);
    axes.row[0] = normalized(cross(axes.row[1], axes.row[2]));
    axes.row[1] = normalized(cross(axes.row[2], axes.row[0]));
}

void cameraOrbitAbout(PoseMatrix& pose, const Vector3& centre, float yaw, float pitch)
{
    pose.origin -= centre;
    pose.rotateWithOrigin(PoseMatrix::fromAxisAngle(yaw, normalized(pose.rotation.row[1])));
    pose.rotateWithOrigin(PoseMatrix::fromAxisAngle(-pitch, normalized(pose.rotation.row[0])));
    pose.origin += centre;
}

void cameraTwist(PoseMatrix& pose, float angle)
{
    pose.rotate(PoseMatrix::fromAxisAngle(angle, normalized(pose.rotation.row[2])));
}

void cameraPanBy(PoseMatrix& pose, float x, float y)
{
    pose.origin += pose.rotation.row[0] * x + pose.rotation.row[1] * y;
}

void cameraDollyBy(PoseMatrix& pose, float z)
{
    pose.origin -= pose.rotation.row[2] * z;
}

int32_t BlendItem::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(active).record(effect)(reserved).record(command).record(envelope)(orientation)(position)(hasTarget)(
        targetPose)(basePose)(centrePose)(lookPose);
    return out.result();
}

int32_t BlendItem::read(DataStream& stream)
{
    BlendItem loaded;
    FieldReader in(stream, "camera blend item");
    in(loaded.active).record(loaded.effect)(loaded.reserved).record(loaded.command).record(loaded.envelope)(
        loaded.orientation)(loaded.position)(loaded.hasTarget)(loaded.targetPose)(loaded.basePose)(
        loaded.centrePose)(loaded.lookPose);
    if (in.failed())
        return in.result();
    *this = loaded;
    return in.result();
}

CameraBlender::CameraBlender(CameraBlenderHost* host) : host_(host)
{
    items_.reserve(16);
}

bool CameraBlender::play(const std::vector<CameraBlenderCommand>& commands, const CurrentTime& time)
{
    // Nothing to play changes nothing: the flag would otherwise hand the
    // camera to an empty list that complains every frame.
    if (commands.empty())
        return false;
    if (items_.empty()) {
        startPose_ = host_->cameraPose();
        host_->kindPose(startPose_, time);
    } else {
        startPose_ = host_->cameraPose();
    }
    currentPose_ = startPose_;
    if (!items_.empty()) {
        freezeItem(items_.front(), currentPose_);
        items_.resize(1);
    }
    bool ok = true;
    for (size_t i = 0; i < commands.size(); ++i) {
        const CameraBlenderCommand* next = i + 1 < commands.size() ? &commands[i + 1] : nullptr;
        if (!addCommand(commands[i], next, i == 0))
            ok = false;
    }
    host_->setPlayerCamera(true, time);
    return ok;
}

void CameraBlender::stop(const CurrentTime& time)
{
    for (BlendItem& item : items_)
        stopPictureEffect(item);
    items_.clear();
    host_->setPlayerCamera(false, time);
}

void CameraBlender::freezeItem(BlendItem& item, const PoseMatrix& pose)
{
    item.command.flags &= ~CameraBlenderCommand::FLAG_TRACKING;
    item.orientation = quaternionFromMatrix(pose.rotation);
    item.position = pose.origin;
    item.envelope.low = 0.0f;
    item.envelope.high = 1.0f;
    (void)item.envelope.setStart(0.0, 0.0);
    TimeChannel second;
    second.delta = 1.0;
    (void)item.envelope.update(second);
}

bool CameraBlender::addCommand(const CameraBlenderCommand& command, const CameraBlenderCommand* next, bool isFirst)
{
    float blend = command.pictureBlend == 0 ? command.blendTime : 0.0f;
    if (isFirst) {
        if (blend > 0.0f && !items_.empty()) {
            const auto kept = std::find_if(items_.rbegin(), items_.rend(), [](const BlendItem& i) { return i.active; });
            if (kept != items_.rend()) {
                BlendItem front = *kept;
                items_.clear();
                // The kept item fades out while the new first item fades in;
                // held forever it would keep the scripted camera until stop.
                front.envelope.curve = blendCurveOf(command);
                (void)front.envelope.setFinish(0.0, blend);
                items_.push_back(front);
            } else {
                blend = 0.0f;
                items_.clear();
            }
        } else {
            items_.clear();
        }
    }
    double r = 0.0;
    if (!items_.empty()) {
        const BlenderHeader& last = items_.back().envelope;
        r = std::max(0.0, last.finish - last.time);
    }
    BlendItem& item = items_.emplace_back();
    item.command = command;
    BlenderHeader& env = item.envelope;
    env.running = false;
    env.weight = 0.0f;
    env.low = 0.0f;
    env.high = 1.0f;
    env.curve = blendCurveOf(command);
    (void)env.setStart(r, blend);
    env.low = 0.0f;
    env.curve = next != nullptr ? blendCurveOf(*next) : blendCurveOf(command);
    const double fadeOut = next != nullptr && next->pictureBlend == 0 ? next->blendTime : 0.0;
    (void)env.setFinish(r + command.hold + blend, fadeOut);
    if (env.weight == 0.0f || !env.running) {
        env.running = true;
        env.time = 0.0;
        env.weight = 0.0f;
    }
    return true;
}

bool CameraBlender::update(PoseMatrix& pose, float& zoom, const CurrentTime& time)
{
    if (items_.empty())
        return logger().error("INVALID CAMERA BLENDER STATE: STACK IS EMPTY AT UPDATE START");
    host_->resetCharacterRig(time);
    (void)host_->thirdPersonPose(headPose_, time);

    bool ok = true;
    for (BlendItem& item : items_)
        if (!updateItem(item, time))
            ok = false;

    const auto firstActive = std::find_if(items_.begin(), items_.end(), [](const BlendItem& i) { return i.active; });
    items_.erase(items_.begin(), firstActive);

    if (!items_.empty()) {
        Quaternion orientation;
        Vector3 position;
        float blendedZoom = zoom;
        if (items_.size() >= 2 && items_[1].envelope.running) {
            blendItems(items_[0], items_[1], items_[1].envelope.weight, orientation, position, blendedZoom);
        } else {
            const BlendItem& first = items_.front();
            const float w = first.envelope.weight;
            orientation = slerpQuaternion(quaternionFromMatrix(startPose_.rotation), first.orientation, w);
            position = startPose_.origin * (1.0f - w) + first.position * w;
            blendedZoom = w * first.zoom;
        }
        currentPose_ = poseOfItem(orientation, position);
        zoom_ = blendedZoom;
    }
    pose = currentPose_;
    zoom = zoom_;
    if (items_.empty())
        stop(time);
    return ok;
}

bool CameraBlender::updateItem(BlendItem& item, const CurrentTime& time)
{
    const std::string name = item.command.cameraName();
    if (!item.envelope.running) {
        if (item.active)
            return logger().error("Camera [%s] must be stopped when stack blender disabled", name.c_str());
        return true;
    }
    updatePictureEffect(item, time);
    const bool wasHidden = item.envelope.weight == 0.0f;
    if (!item.envelope.update(time.world))
        return logger().error("Camera [%s] blender not updated correctly", name.c_str());
    if (!item.envelope.running) {
        (void)stopItem(item);
        return true;
    }
    if (item.envelope.weight == 0.0f)
        return true;
    item.active = true;
    if (wasHidden) {
        startPictureEffect(item);
        if (!computeItemPose(item))
            return false;
        if ((item.command.flags & CameraBlenderCommand::FLAG_HAND_TO_RIGS) != 0) {
            startPose_ = poseOfItem(item.orientation, item.position);
            host_->handPoseToRigs(startPose_, time);
        }
        return true;
    }
    if ((item.command.flags & CameraBlenderCommand::FLAG_TRACKING) != 0)
        return computeItemPose(item);
    return true;
}

bool CameraBlender::stopItem(BlendItem& item)
{
    if (!item.active)
        return logger().error("Camera item [%s] already stopped. Can't stop twice", item.command.cameraName().c_str());
    item.envelope.running = false;
    item.envelope.weight = 0.0f;
    stopPictureEffect(item);
    item.active = false;
    return true;
}

bool CameraBlender::resolveTargetPose(CameraBlenderEntity& entity, PoseMatrix& pose)
{
    const std::string object = blenderNameText(entity.object);
    const std::string bone = blenderNameText(entity.bone);
    if (host_->entityPose(object, bone, pose)) {
        pose.origin.y += entity.offset;
        return true;
    }
    if (bone.empty())
        return logger().error("Expected object name for camera target");
    logger().error("Camera target: Can't find bone [%s] in model [%s]", bone.c_str(), object.c_str());
    logger().error("Remove bone link from this camera target");
    entity.bone.fill('\0');
    entity.offset = 0.0f;
    return false;
}

bool CameraBlender::resolveCentrePoint(CameraBlenderEntity& entity, Vector3& point, const PoseMatrix& camera)
{
    if (entity.object[0] == '\0') {
        point -= camera.rotation.row[2] * entity.offset;
        return true;
    }
    const std::string object = blenderNameText(entity.object);
    const std::string bone = blenderNameText(entity.bone);
    PoseMatrix pose;
    if (host_->entityPose(object, bone, pose)) {
        point = pose.origin;
        point.y += entity.offset;
        return true;
    }
    if (bone.empty())
        return logger().error("Expected object name for camera target");
    logger().error("Camera target: Can't find bone [%s] in model [%s]", bone.c_str(), object.c_str());
    entity.bone.fill('\0');
    return false;
}

bool CameraBlender::computeItemPose(BlendItem& item)
{
    CameraBlenderCommand& command = item.command;
    item.hasTarget = (command.flags & CameraBlenderCommand::FLAG_TARGET) != 0;
    item.hasCentre = (command.flags & CameraBlenderCommand::FLAG_CENTRE) != 0;
    if (item.hasTarget && !resolveTargetPose(command.target, item.targetPose))
        return false;

    const std::string name = command.cameraName();
    if (name == "trace" || name == "link") {
        // Both stand at their target; without one there is nowhere to stand.
        if (!item.hasTarget)
            return false;
        if (name == "trace" && item.hasCentre) {
            item.hasCentre = false;
            if (command.centre.object[0] == '\0')
                return false;
            Vector3 p = item.targetPose.origin;
            if (!resolveCentrePoint(command.centre, p, item.targetPose))
                return false;
            const Vector3 d = p - item.targetPose.origin;
            const float len = length(d);
            if (len == 0.0f)
                return false;
            Matrix3& axes = item.targetPose.rotation;
            axes.row[2] = d * (-1.0f / len);
            axes.row[0] = normalized(cross(Vector3{0.0f, 1.0f, 0.0f}, axes.row[2]));
            axes.row[1] = normalized(cross(axes.row[2], axes.row[0]));
        }
        item.basePose = item.targetPose;
        normalizeBlendAxes(item.basePose);
        item.centrePose = item.basePose;
        item.lookPose = item.basePose;
        item.hasTarget = false;
    } else {
        if (name == "current") {
            item.basePose = startPose_;
        } else if (name == "head") {
            item.basePose = headPose_;
        } else {
            PoseMatrix waypoint;
            if (!host_->findCameraWaypoint(name, waypoint))
                return logger().error("Can't find camera with name [%s]", name.c_str());
            normalizeBlendAxes(waypoint);
            waypoint.rotation.row[2] = -waypoint.rotation.row[2];
            item.basePose = waypoint;
        }
        item.centrePose = item.basePose;
        item.lookPose = item.hasTarget ? item.targetPose : item.basePose;
    }

    if (item.hasCentre && !resolveCentrePoint(command.centre, item.centrePose.origin, item.basePose))
        return false;

    PoseMatrix pose = item.basePose;
    const uint32_t flags = command.flags;
    if ((flags & CameraBlenderCommand::FLAG_ROTATION) != 0)
        cameraOrbitAbout(pose, item.centrePose.origin, command.yaw, command.pitch);
    if ((flags & CameraBlenderCommand::FLAG_TWIST) != 0)
        cameraTwist(pose, command.twist);
    if ((flags & CameraBlenderCommand::FLAG_PAN) != 0)
        cameraPanBy(pose, command.panX, command.panY);
    if ((flags & CameraBlenderCommand::FLAG_ZOOM) != 0)
        cameraDollyBy(pose, command.zoom);
    if ((flags & CameraBlenderCommand::FLAG_FOV) != 0)
        item.zoom = 1.0f + command.fov;
    if (item.hasTarget)
        cameraLookAtPoint(pose, item.lookPose.origin);
    for (int axis = 0; axis < 3; ++axis) {
        if ((command.shakeAxes & BLEND_SHAKE_AXES[axis]) == 0)
            continue;
        const float u = host_->randomUnit();
        const float angle = (2.0f * u - 1.0f) * command.shake[axis].amplitude;
        pose.rotate(PoseMatrix::fromAxisAngle(angle, normalized(pose.rotation.row[axis])));
    }
    item.orientation = quaternionFromMatrix(pose.rotation);
    item.position = pose.origin;
    return true;
}

void CameraBlender::blendItems(BlendItem& older, BlendItem& newer, float t, Quaternion& orientation,
                               Vector3& position, float& zoom)
{
    PoseMatrix pose = PoseMatrix::blend(older.basePose, newer.basePose, t);
    Vector3 centre = PoseMatrix::blend(older.centrePose, newer.centrePose, t).origin;
    const Vector3 look = PoseMatrix::blend(older.lookPose, newer.lookPose, t).origin;

    if (newer.hasCentre) {
        // Each word's own centre, blended; either alone when the other fails.
        Vector3 a = older.centrePose.origin;
        Vector3 b = newer.centrePose.origin;
        const bool okA = older.hasCentre && resolveCentrePoint(older.command.centre, a, older.basePose);
        const bool okB = resolveCentrePoint(newer.command.centre, b, newer.basePose);
        if (okA && okB)
            centre = lerpVector3(a, b, t);
        else if (okA)
            centre = a;
        else if (okB)
            centre = b;
    }

    const CameraBlenderCommand& a = older.command;
    const CameraBlenderCommand& b = newer.command;
    const uint32_t either = a.flags | b.flags;
    if ((either & CameraBlenderCommand::FLAG_ROTATION) != 0)
        cameraOrbitAbout(pose, centre, blendedValue(a, b, CameraBlenderCommand::FLAG_ROTATION, a.yaw, b.yaw, t),
                         blendedValue(a, b, CameraBlenderCommand::FLAG_ROTATION, a.pitch, b.pitch, t));
    if ((either & CameraBlenderCommand::FLAG_TWIST) != 0)
        cameraTwist(pose, blendedValue(a, b, CameraBlenderCommand::FLAG_TWIST, a.twist, b.twist, t));
    if ((either & CameraBlenderCommand::FLAG_PAN) != 0)
        cameraPanBy(pose, blendedValue(a, b, CameraBlenderCommand::FLAG_PAN, a.panX, b.panX, t),
                    blendedValue(a, b, CameraBlenderCommand::FLAG_PAN, a.panY, b.panY, t));
    if ((either & CameraBlenderCommand::FLAG_ZOOM) != 0)
        cameraDollyBy(pose, blendedValue(a, b, CameraBlenderCommand::FLAG_ZOOM, a.zoom, b.zoom, t));
    if ((either & CameraBlenderCommand::FLAG_FOV) != 0)
        zoom = 1.0f + blendedValue(a, b, CameraBlenderCommand::FLAG_FOV, a.fov, b.fov, t);
    if (newer.hasTarget)
        cameraLookAtPoint(pose, look);
    orientation = quaternionFromMatrix(pose.rotation);
    position = pose.origin;
}

void CameraBlender::startPictureEffect(BlendItem& item)
{
    PictureEffect& effect = item.effect;
    effect.envelope.running = false;
    effect.envelope.weight = 0.0f;
    if (item.command.pictureBlend != 1)
        return;
    effect.setName(EFFECT_NAME);
    host_->captureStillPicture();
    host_->createStillFrame(EFFECT_NAME, EFFECT_IMAGE);
    BlenderHeader& env = effect.envelope;
    env.high = 1.0f;
    env.low = 0.0f;
    (void)env.setStart(0.0, 0.0);
    (void)env.setFinish(0.0, item.command.blendTime);
    env.curve = blendCurveOf(item.command);
    env.running = true;
    env.time = 0.0;
    env.weight = 0.0f;
}

void CameraBlender::updatePictureEffect(BlendItem& item, const CurrentTime& time)
{
    PictureEffect& effect = item.effect;
    if (!effect.envelope.running)
        return;
    if (!effect.envelope.update(time.world))
        logger().error("Camera effect [%s] blender not updated correctly", item.command.cameraName().c_str());
    const float w = effect.envelope.weight;
    if (!effect.envelope.running) {
        stopPictureEffect(item);
        return;
    }
    if (item.command.pictureBlend == 1 && effect.named())
        host_->setStillFrameColour(effect.nameText(), 0.5f * w, 0.5f * w, 0.5f * w, w);
}

void CameraBlender::stopPictureEffect(BlendItem& item)
{
    PictureEffect& effect = item.effect;
    if (!effect.named())
        return;
    effect.envelope.running = false;
    effect.envelope.weight = 0.0f;
    host_->deleteStillFrame(effect.nameText());
    effect.name.fill('\0');
}

int32_t CameraBlender::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(startPose_)(currentPose_)(static_cast<int32_t>(items_.size()));
    for (const BlendItem& item : items_)
        out.record(item);
    return out.result();
}

int32_t CameraBlender::read(DataStream& stream)
{
    PoseMatrix start;
    PoseMatrix current;
    int32_t count = 0;
    FieldReader in(stream, "camera blender");
    in(start)(current).count(count, BlendItem::RECORD_SIZE);
    if (in.failed())
        return in.result();
    std::vector<BlendItem> loaded(static_cast<size_t>(count));
    for (BlendItem& item : loaded)
        in.record(item);
    if (in.failed())
        return in.result();
    for (BlendItem& item : items_)
        stopPictureEffect(item);
    startPose_ = start;
    headPose_ = start;
    currentPose_ = current;
    items_ = std::move(loaded);
    items_.reserve(16);
    return in.result();
}

} // namespace kv
