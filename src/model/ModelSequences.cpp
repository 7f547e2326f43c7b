// The sequence commands that scripts, dialogs, poses and controllers
// animate a model with.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "model/ModelSceneHost.h"
#include "model/anim/AnimationSequence.h"

namespace kv {

namespace {

// These numbers index animation.channels, and startSequence also picks the layer mask by them.
constexpr int32_t BODY_CHANNEL = 0;
constexpr int32_t FACE_CHANNEL = 1;

} // namespace

// Only this command lets a leading '$' name a group; the face command hands such a text to the
// parser as it is.
bool Model::sequence(const std::string& text)
{
    return playSequence(text, BODY_CHANNEL, true);
}

bool Model::face_sequence(const std::string& text)
{
    return playSequence(text, FACE_CHANNEL, false);
}

bool Model::sequence_idle(const std::string& text)
{
    return playIdleSequence(text, BODY_CHANNEL);
}

bool Model::face_sequence_idle(const std::string& text)
{
    return playIdleSequence(text, FACE_CHANNEL);
}

// Parsing needs the animations of the scene, so a model without a scene host, or whose host has
// none, gets false for every text.
bool Model::parseSequence(AnimationSequence& out, const std::string& text) const
{
    AnimationDataManager* animations = sceneHost_ ? sceneHost_->animations() : nullptr;
    return animations && AnimationSequence::parse(out, text, *animations);
}

// Common end of the ordinary and the idle path; the caller has already parsed the text. False
// means that the channel refused the sequence, which is logged here.
bool Model::startSequence(const AnimationSequence& parsed, int32_t channel, bool idle)
{
    const bool face = channel == FACE_CHANNEL;
    // The controller hears of the sequence even when the channel then
    // refuses it.
    if (controllerSlot_)
        controllerSlot_->call("disable");
    const int32_t mask = channel == BODY_CHANNEL ? BODY_MASK : FACE_MASK;
    if (!animation.channels[static_cast<size_t>(channel)].play(parsed, mask, idle, false, false)) {
        if (idle)
            logger().error(face ? "Fail to append face animation sequence IDLE for object [%s]"
                                : "Fail to append animation sequence IDLE for object [%s]",
                name().c_str());
        else
            logger().error(face ? "Fail to append face animation sequence for object [%s]"
                                : "Fail to append animation sequence for object [%s]",
                name().c_str());
        return false;
    }
    // The flag is raised only once the channel has accepted the sequence, so a refused one leaves
    // the flags as they were.
    animation.flags |= ModelAnimation::FLAG_CHANNELS_ACTIVE;
    return true;
}

// The text is either a group name, when groups is true and it starts with '$', or a sequence to
// parse and start on the channel.
bool Model::playSequence(const std::string& text, int32_t channel, bool groups)
{
    if (groups && !text.empty() && text[0] == '$')
        return playGroupSequences(text);
    AnimationSequence parsed;
    if (!parseSequence(parsed, text)) {
        logger().error(channel == FACE_CHANNEL ? "Fail to play face animation sequence for object [%s]"
                                               : "Fail to play animation sequence for object [%s]",
            name().c_str());
        return false;
    }
    return startSequence(parsed, channel, false);
}

bool Model::playGroupSequences(const std::string& text)
{
    // The '$' is cut off for the lookup, so "$crowd" asks for "crowd", while the error below logs
    // the text with it. The first element's texture set, or 0 without elements, is part of the
    // key, so models with the same data can get different sequences.
    const std::string group = text.substr(1);
    const int32_t set = elements_.empty() ? 0 : static_cast<int32_t>(elements_.front().textureSet());
    std::string body;
    std::string face;
    if (!sceneHost_ || !sceneHost_->crowdSequences(group, dataName, set, body, face)) {
        logger().error("Can't map object [%s] model [%s] to group [%s]: Animation play failed", name().c_str(),
            dataName.c_str(), text.c_str());
        return false;
    }
    // The table's texts are played as they stand: a text that names a
    // group again must not send the model round the table for ever. An
    // entry without a face text leaves the face as it is.
    (void)playSequence(body, BODY_CHANNEL, false);
    if (!face.empty())
        (void)playSequence(face, FACE_CHANNEL, false);
    // True means that the group was found. A body or face text that then fails to play is logged
    // by playSequence but does not change the answer.
    return true;
}

// Parses first, because the number of items decides the path: exactly one is logged and played as
// an ordinary sequence, and a text that does not parse fails.
bool Model::playIdleSequence(const std::string& text, int32_t channel)
{
    const bool face = channel == FACE_CHANNEL;
    AnimationSequence parsed;
    const bool parsedOk = parseSequence(parsed, text);
    if (parsedOk && parsed.items.count() == 1) {
        // Nothing to alternate between: an ordinary sequence.
        logger().error(face ? "Face idle must be at least 2 different animations or more. Don't use idle in case "
                              "of single animation. (object [%s], model [%s]), animation {%s}"
                            : "Animation idle must be at least 2 different animations or more. Don't use idle in "
                              "case of single animation. (object [%s], model [%s]), animation {%s}",
            name().c_str(), dataName.c_str(), text.c_str());
        parsed.clear();
        // The ordinary command gets the text, not the parsed items, and parses it again; its
        // answer becomes the answer of the idle call.
        return face ? face_sequence(text) : sequence(text);
    }
    if (!parsedOk) {
        logger().error(face ? "Fail to play face animation sequence IDLE for object [%s]"
                            : "Fail to play animation sequence IDLE for object [%s]",
            name().c_str());
        return false;
    }
    return startSequence(parsed, channel, true);
}

} // namespace kv
