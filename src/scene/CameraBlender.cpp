/*
 * Runs a list of scripted camera moves, using the weight of a timed envelope to say how far each
 * one shows. play captures the present pose and chains the commands into items, so that one fades
 * out as the next fades in. update advances the envelopes, drops finished items from the front and
 * mixes the first two, or a lone item with startPose_. A picture blend cuts the camera instead and
 * fades a still frame of the old view, which stopPictureEffect deletes. When the list runs empty,
 * update calls stop to hand the camera back.
 */
#include "scene/CameraBlender.h"

#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "core/time/CurrentTime.h"
#include "scene/CameraBlenderHost.h"

#include <algorithm>

namespace kv {

namespace {

float blendCurveOf(const CameraCommand& command)
{
    return command.blendCurve == 0.0f ? 1.0f : command.blendCurve;
}

PoseMatrix poseOfItem(const Quaternion& orientation, const Vector3& position)
{
    return PoseMatrix{quaternionToMatrix3(orientation), position};
}

} // namespace

CameraBlender::CameraBlender(CameraBlenderHost* host) : host_(host)
{
    items_.reserve(16);
}

bool CameraBlender::play(const std::vector<CameraCommand>& commands, const CurrentTime& time)
{
    // Nothing to play changes nothing: the flag would otherwise hand the
    // camera to an empty list that complains every frame.
    if (commands.empty())
        return false;
    // Only a start from the game camera passes its pose through kindPose; a list that interrupts
    // another takes the camera as it stands.
    if (items_.empty()) {
        startPose_ = host_->cameraPose();
        host_->kindPose(startPose_, time);
    } else {
        startPose_ = host_->cameraPose();
    }
    currentPose_ = startPose_;
    if (!items_.empty()) {
        // Whatever was playing, even a mix of two items, shrinks to one still item at the pose on
        // screen, so the new list can blend from what is seen.
        freezeItem(items_.front(), currentPose_);
        dropItemsFrom(1, items_.front().effect.named());
    }
    bool ok = true;
    for (size_t i = 0; i < commands.size(); ++i) {
        // An item needs its successor's blend time and curve, because its fade-out is the
        // successor's fade-in.
        const CameraCommand* next = i + 1 < commands.size() ? &commands[i + 1] : nullptr;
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

void CameraBlender::dropItemsFrom(size_t first, bool frameKept)
{
    // A dropped item's still frame goes with it, or it would stay on the
    // screen with nothing to name it again.
    if (!frameKept)
        for (size_t i = first; i < items_.size(); ++i)
            stopPictureEffect(items_[i]);
    // The min keeps resize from adding empty items when first lies past the end.
    items_.resize(std::min(first, items_.size()));
}

void CameraBlender::clear()
{
    items_.clear();
}

void CameraBlender::freezeItem(BlendItem& item, const PoseMatrix& pose)
{
    // Without the tracking flag updateItem does not compute the pose again, so the one set here
    // holds.
    item.command.flags &= ~CAMERA_COMMAND_TRACKING;
    item.orientation = quaternionFromMatrix(pose.rotation);
    item.position = pose.origin;
    item.envelope.low = 0.0f;
    item.envelope.high = 1.0f;
    (void)item.envelope.setStart(0.0, 0.0);
    // A made-up step of one second carries the envelope past its zero-length fade-in without
    // waiting for the next frame.
    TimeChannel second;
    second.delta = 1.0;
    (void)item.envelope.update(second);
}

// Appends one item, timed to start when the last one reaches its finish. With r 0, blend 1 and
// hold 3 it fades in from 0 over 1 s and has its finish set at 4. The first command of a list also
// decides what remains of the old items.
bool CameraBlender::addCommand(const CameraCommand& command, const CameraCommand* next, bool isFirst)
{
    // With a picture blend the still frame does the fading, so the camera itself cuts.
    float blend = command.pictureBlend == 0 ? command.blendTime : 0.0f;
    if (isFirst) {
        if (blend > 0.0f && !items_.empty()) {
            const auto kept = std::find_if(items_.rbegin(), items_.rend(), [](const BlendItem& i) { return i.active; });
            if (kept != items_.rend()) {
                // Copied out first, since dropping the items destroys the one the iterator points
                // at.
                BlendItem front = *kept;
                // The kept copy carries its still frame on (there is one
                // frame of that name: the dropped items only forget it).
                dropItemsFrom(0, front.effect.named());
                // The kept item fades out while the new first item fades in;
                // held forever it would keep the scripted camera until stop.
                front.envelope.curve = blendCurveOf(command);
                (void)front.envelope.setFinish(0.0, blend);
                items_.push_back(front);
            } else {
                // No item was on show to fade from, so the new one cuts in.
                blend = 0.0f;
                dropItemsFrom(0);
            }
        } else {
            dropItemsFrom(0);
        }
    }
    double r = 0.0;
    // The time left is read before emplace_back, which may move the items and leave the reference
    // dangling.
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
    // Neither the last command nor one followed by a picture blend fades out; it ends at once.
    const double fadeOut = next != nullptr && next->pictureBlend == 0 ? next->blendTime : 0.0;
    (void)env.setFinish(r + command.hold + blend, fadeOut);
    // The envelope runs from now even if its turn comes later, because updateItem passes over
    // items that are not running and their clocks would stand still.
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

    // Finished items are inactive and go from the front; inactive items behind an active one are
    // still waiting for their turn and stay.
    const auto firstActive = std::find_if(items_.begin(), items_.end(), [](const BlendItem& i) { return i.active; });
    items_.erase(items_.begin(), firstActive);

    if (!items_.empty()) {
        Quaternion orientation;
        Vector3 position;
        float blendedZoom = zoom;
        // The newer item's weight alone drives the mix of two. A lone item is mixed with
        // startPose_, so at weight 0.25 the camera is a quarter of the way to it.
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
    // Taken from the members, so the frame in which the last item ends still returns the last
    // blended pose and zoom.
    pose = currentPose_;
    zoom = zoom_;
    if (items_.empty())
        stop(time);
    return ok;
}

bool CameraBlender::updateItem(BlendItem& item, const CurrentTime& time)
{
    const std::string name = commandNameText(item.command.camera);
    if (!item.envelope.running) {
        // stopItem clears running and active together, so an item with only active set is reported
        // as an error.
        if (item.active)
            return logger().error("Camera [%s] must be stopped when stack blender disabled", name.c_str());
        return true;
    }
    updatePictureEffect(item, time);
    // Noted before the envelope moves: going from zero to a weight marks the first frame in which
    // the item shows, when its picture effect and pose are set up.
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
        // Comes before the pose is computed, so the still picture is captured before this item
        // moves the camera.
        startPictureEffect(item);
        if (!computeItemPose(item))
            return false;
        if ((item.command.flags & CAMERA_COMMAND_RIGS) != 0) {
            // With startPose_ set to the item's own pose, a lone item shows at that pose whatever
            // its weight.
            startPose_ = poseOfItem(item.orientation, item.position);
            host_->handPoseToRigs(startPose_, time);
        }
        return true;
    }
    // Items without this flag keep the pose computed when they first showed.
    if ((item.command.flags & CAMERA_COMMAND_TRACKING) != 0)
        return computeItemPose(item);
    return true;
}

// Clearing active is what lets update remove the item. A second stop is refused and logged.
bool CameraBlender::stopItem(BlendItem& item)
{
    if (!item.active)
        return logger().error("Camera item [%s] already stopped. Can't stop twice", commandNameText(item.command.camera).c_str());
    item.envelope.running = false;
    item.envelope.weight = 0.0f;
    stopPictureEffect(item);
    item.active = false;
    return true;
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
    // The effect has no fade-in and fades out from time 0 over the blend time, so the old picture
    // gives way gradually to the new view.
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
        logger().error("Camera effect [%s] blender not updated correctly", commandNameText(item.command.camera).c_str());
    const float w = effect.envelope.weight;
    // At the end of the fade the frame is deleted rather than left at zero weight.
    if (!effect.envelope.running) {
        stopPictureEffect(item);
        return;
    }
    if (item.command.pictureBlend == 1 && effect.named())
        host_->setStillFrameColour(effect.nameText(), 0.5f * w, 0.5f * w, 0.5f * w, w);
}

// The name marks that the item has a frame: it is cleared after the delete call that needs it,
// which makes a repeated call do nothing.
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

} // namespace kv
