/*
 * Loads an animation, checks it and answers lookups by bone name and frame. The stream gives the
 * tracks first, then the shared pool of keys, the poses, the events and two lists of particle
 * spots; an optional text file in the packages adds further events. A track's channels hold only
 * index ranges into the key pool, so read() checks those ranges once everything is loaded.
 * Sampling goes from a bone name to a track, from a frame to a track-local frame, then to a key
 * and its value.
 */
#include "model/anim/KvAnimData.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/math/Rotation.h"
#include "core/package/ResourceDB.h"
#include "core/resource/ResourceSlot.h"
#include "core/stream/FieldReader.h"
#include "core/stream/MemoryStream.h"
#include "model/data/BoneTransform.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kv {
namespace {

constexpr const char* ANIMATION_RECORD = "animation";
// The smallest stored sizes, which bound every count by the bytes left.
constexpr int32_t STORED_TRACK_MIN_BYTES = AnimBoneTrack::TRACK_CHANNEL_COUNT * 12 + 12 + 2 + 2;
constexpr int32_t STORED_POSE_BYTES = 48;
constexpr int32_t STORED_EVENT_BYTES = 136;

// Saturates at the ends of the 32-bit range instead of wrapping.
int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void readChannels(FieldReader& in, AnimKeyChannel* channels, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        in(channels[i].startFrame)(channels[i].firstKey)(channels[i].lastKey);
}

// A zero-terminated text inside its buffer; the bytes after the terminator
// are cleared so that equal texts compare equal as records.
template <size_t N>
bool textEnds(std::array<char, N>& text)
{
    const auto end = std::find(text.begin(), text.end(), '\0');
    if (end == text.end())
        return false;
    std::fill(end, text.end(), '\0');
    return true;
}

// The particle spots as stored, names kept as written.
bool readSpot(FieldReader& in, KvModelParticle& spot)
{
    in.bytes(spot.name.data(), KvModelParticle::NAME_BYTES)
        .bytes(spot.effect.data(), KvModelParticle::NAME_BYTES)
        .bytes(spot.bone.data(), KvModelParticle::NAME_BYTES);
    in(spot.local)(spot.size);
    // A failed read returns true here: false means only a text without its terminator, and the
    // caller has to ask the reader about failure itself.
    return in.failed() || (textEnds(spot.name) && textEnds(spot.effect) && textEnds(spot.bone));
}

// As with a single spot, true does not mean the list was read; in.failed() must be checked as
// well.
bool readSpots(FieldReader& in, std::vector<KvModelParticle>& spots)
{
    spots.clear();
    int32_t count = 0;
    in.count(count, KvModelParticle::STORED_SIZE);
    if (in.failed())
        return true;
    spots.resize(static_cast<size_t>(count));
    for (KvModelParticle& spot : spots) {
        if (!readSpot(in, spot))
            return false;
    }
    return true;
}

} // namespace

// One key per frame from startFrame on, held at both ends. With startFrame 10 and keys 40 to 45,
// frame 5 gives key 40, frame 13 gives 43 and frame 30 gives 45. The sum is made in 64 bits so
// that it can't overflow.
int32_t AnimKeyChannel::keyAt(int32_t localFrame) const
{
    if (localFrame < startFrame)
        return firstKey;
    const int64_t index = static_cast<int64_t>(firstKey) + (static_cast<int64_t>(localFrame) - startFrame);
    return static_cast<int32_t>(std::min<int64_t>(index, lastKey));
}

// Holds the frame within the track's range and counts from its start: for a track from 10 to 20,
// frame 5 gives 0, 14 gives 4 and 99 gives 10.
int32_t AnimBoneTrack::localFrame(int32_t frame) const
{
    const int64_t held = std::min<int64_t>(std::max(frame, firstFrame), lastFrame);
    return clampToInt32(held - firstFrame);
}

int32_t KvAnimData::create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<KvAnimData>& out)
{
    return load(out, slot.nameView(), stream, &slot.context().database);
}

// `out` is set before the reading starts, so after a negative result it may hold a partly filled
// animation; callers must go by the result. Exceptions from the reading, such as failed
// allocations, are turned into -1 as well.
int32_t KvAnimData::load(std::unique_ptr<KvAnimData>& out, std::string_view name, DataStream& stream,
                         ResourceDB* files)
{
    // A string_view need not end in a zero, which the %s of the messages requires.
    const std::string shown(name);
    try {
        out = std::make_unique<KvAnimData>();
        const int32_t result = out->read(stream, name);
        // The events text is looked up only for an animation that was read in full.
        if (result < 0)
            return result;
        // The events text is optional: an unreadable one (reported by the
        // packages) leaves the animation with its stored events.
        if (files)
            (void)out->readEvents(*files, name);
        return result;
    } catch (...) {
        logger().error("Invalid animation file [%s] data format. please re-export this animation", shown.c_str());
        return -1;
    }
}

int32_t KvAnimData::read(DataStream& stream, std::string_view name)
{
    const std::string shown(name);
    FieldReader in(stream, ANIMATION_RECORD);
    in(frameCount)(flags);
    if (in.failed())
        return in.result();
    // An unknown flag bit means a format this reader can't interpret, so nothing after the header
    // is read.
    if (flags >= ANIM_FLAGS_LIMIT) {
        logger().error("Animation flags format invalid. Please re-export this animation");
        return -1;
    }
    const auto refused = [&shown]() {
        logger().error("Invalid animation file [%s] data format. please re-export this animation", shown.c_str());
        return -1;
    };
    // Frame numbers are 32-bit signed everywhere they are played.
    if (frameCount > static_cast<uint32_t>(INT32_MAX))
        return refused();

    int32_t trackCount = 0;
    in.count(trackCount, STORED_TRACK_MIN_BYTES);
    if (in.failed())
        return refused();
    // Starts from fresh tracks, so nothing of an earlier read remains.
    tracks.assign(static_cast<size_t>(trackCount), AnimBoneTrack {});
    for (AnimBoneTrack& track : tracks) {
        // The file keeps translation, rotation, scale; the record translation,
        // scale, rotation.
        readChannels(in, &track.channels[AnimBoneTrack::TRACK_TRANSLATION_X], 3);
        readChannels(in, &track.channels[AnimBoneTrack::TRACK_ROTATION_X], 4);
        readChannels(in, &track.channels[AnimBoneTrack::TRACK_SCALE_X], 3);
        in(track.reserved)(track.firstFrame)(track.lastFrame);
        std::string boneName;
        in.string16(boneName)(track.value);
        if (in.failed())
            return refused();
        std::memcpy(track.name.data(), boneName.data(), boneName.size());
    }

    // The channels read above point into this pool, but their ranges can be checked only after it
    // is loaded.
    in.list(keys).list(poses, STORED_POSE_BYTES);
    if (in.failed())
        return refused();
    int32_t eventCount = 0;
    in.count(eventCount, STORED_EVENT_BYTES);
    if (in.failed())
        return refused();
    events.assign(static_cast<size_t>(eventCount), AnimEvent {});
    for (AnimEvent& event : events) {
        in.bytes(event.text.data(), AnimEvent::TEXT_BYTES)(event.fromFrame)(event.toFrame);
        if (in.failed() || !textEnds(event.text))
            return refused();
    }
    // Both kinds of failure are tested after each list: an unterminated text through the return
    // value, a short stream through the reader.
    if (!readSpots(in, particleSpots) || in.failed() || !readSpots(in, secondSpots) || in.failed())
        return refused();

    // A channel's keys must lie in the pool: the samplers index it without
    // further checks.
    const int64_t keyCount = static_cast<int64_t>(keys.size());
    for (const AnimBoneTrack& track : tracks) {
        for (const AnimKeyChannel& channel : track.channels) {
            // Channels without keys are skipped, as their indices are not used. For the others the
            // range must be in order and end inside the pool: with 100 keys, lastKey may be 99 at
            // most.
            if (channel.hasKeys() && (channel.firstKey > channel.lastKey || channel.lastKey >= keyCount))
                return refused();
        }
    }

    // Event frames out of range are reported and moved, not refused, so the animation still loads.
    // With 30 frames the range is 0 to 29: an event from -4 to 35 becomes 0 to 29.
    const int64_t lastFrame = static_cast<int64_t>(frameCount) - 1;
    const int32_t shownLast = clampToInt32(lastFrame);
    for (size_t i = 0; i < events.size(); ++i) {
        AnimEvent& event = events[i];
        // Lets one loop treat both ends of the event, with the name of the end for the message.
        const struct {
            int32_t* frame;
            const char* which;
        } ends[] = {{&event.fromFrame, "from"}, {&event.toFrame, "to"}};
        for (const auto& end : ends) {
            if (*end.frame < 0) {
                logger().error("Invalid animation event range [%s][%i:%s] range: %s=%i, but must be in range [0..%i]. "
                               "Changed to %i",
                               shown.c_str(), static_cast<int32_t>(i), event.text.data(), end.which, *end.frame,
                               shownLast, 0);
                *end.frame = 0;
            }
            if (*end.frame > lastFrame) {
                logger().error("Invalid animation event range [%s][%i:%s] range: %s=%i, but must be in range [0..%i]. "
                               "Changed to %i",
                               shown.c_str(), static_cast<int32_t>(i), event.text.data(), end.which, *end.frame,
                               shownLast, shownLast);
                *end.frame = shownLast;
            }
        }
    }
    return in.result();
}

// A missing file is normal and counts as success; false means a file was found but could not be
// loaded.
bool KvAnimData::readEvents(ResourceDB& files, std::string_view name)
{
    const PackageFileId file = files.find(".events", name, "");
    if (file == NO_PACKAGE_FILE)
        return true;
    MemoryStream text;
    if (!files.load(file, text))
        return false;
    addEventLines(std::string_view(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(text.size())));
    return true;
}

// Reads lines of the form "12..30 step" one byte at a time and appends an event for each that
// fits: here from 12 to 30 with the text "step". A line that breaks the form is skipped silently
// up to its newline. Events are added only on a newline, so a last line without one adds nothing.
// Events already in the list stay.
void KvAnimData::addEventLines(std::string_view text)
{
    enum State { FROM_START, FROM, FIRST_POINT, TO_START, TO, TEXT_START, TEXT, SKIP };
    State state = FROM_START;
    int64_t from = 0;
    int64_t to = 0;
    std::string eventText;
    const auto addDigit = [](int64_t& number, unsigned char digit) {
        // Stops at the largest 32-bit value, so a long row of digits can't overflow and the later
        // casts to int32_t are exact.
        number = std::min<int64_t>(number * 10 + (digit - '0'), std::numeric_limits<int32_t>::max());
    };
    for (const char c : text) {
        // As unsigned, bytes above 127 compare greater than a space and so count as text, not as
        // control bytes.
        const auto byte = static_cast<unsigned char>(c);
        const bool digit = byte >= '0' && byte <= '9';
        if (byte == '\n') {
            // Only a line that reached its text counts; "12..30" or "12..30 " alone adds nothing.
            // Texts longer than 127 bytes are cut.
            if (state == TEXT) {
                AnimEvent& event = events.emplace_back();
                std::memcpy(event.text.data(), eventText.data(), std::min<size_t>(eventText.size(), 127));
                event.fromFrame = static_cast<int32_t>(from);
                event.toFrame = static_cast<int32_t>(to);
            }
            state = FROM_START;
            continue;
        }
        switch (state) {
        // The first byte of a line must be a digit, so a leading space or an empty line adds no
        // event. The values of the line before are cleared here.
        case FROM_START:
            from = 0;
            to = 0;
            eventText.clear();
            state = digit ? FROM : SKIP;
            if (digit)
                addDigit(from, byte);
            break;
        case FROM:
            if (digit)
                addDigit(from, byte);
            else
                state = byte == '.' ? FIRST_POINT : SKIP;
            break;
        // Exactly two points must stand between the numbers: "12.30 step" is skipped.
        case FIRST_POINT:
            state = byte == '.' ? TO_START : SKIP;
            break;
        case TO_START:
            state = digit ? TO : SKIP;
            if (digit)
                addDigit(to, byte);
            break;
        // A single space ends the second number and leads to the text.
        case TO:
            if (digit)
                addDigit(to, byte);
            else
                state = byte == ' ' ? TEXT_START : SKIP;
            break;
        // A second space or a control byte in this place drops the line, so a text never starts
        // with a blank.
        case TEXT_START:
            if (byte <= ' ') {
                state = SKIP;
            } else {
                state = TEXT;
                eventText.push_back(c);
            }
            break;
        // The zero pushed for a control byte also serves as the mark that stops later characters
        // from being added. From "12..30 step\r" the event gets "step".
        case TEXT:
            // A control byte (a carriage return) ends the text; the line
            // still counts.
            if (byte < ' ')
                eventText.push_back('\0');
            else if (eventText.empty() || eventText.back() != '\0')
                eventText.push_back(c);
            break;
        case SKIP:
            break;
        }
    }
}

// Empties the lists but leaves frameCount and flags as they are.
void KvAnimData::release()
{
    tracks = {};
    keys = {};
    poses = {};
    events = {};
    particleSpots = {};
    secondSpots = {};
}

// Drops the same lists as release(); the argument is ignored.
void KvAnimData::releaseHeader(const char*) { release(); }

// `identity` is what a channel without keys means, such as 0 for a translation or 1 for a scale.
// It is also the answer for a key index outside the pool.
float KvAnimData::channelValue(const AnimKeyChannel& channel, int32_t localFrame, float identity) const
{
    if (!channel.hasKeys())
        return identity;
    const int32_t key = channel.keyAt(localFrame);
    if (key < 0 || static_cast<size_t>(key) >= keys.size())
        return identity;
    return keys[static_cast<size_t>(key)];
}

// The placement of the track "root" at frame 0. Without that track it returns false and leaves
// `out` unchanged; `report` only decides whether this is logged.
bool KvAnimData::rootPose(PoseMatrix& out, bool report) const
{
    const int32_t found = findTrack("root");
    if (found < 0) {
        if (report)
            logger().error("Required root bone for animation");
        return false;
    }
    const AnimBoneTrack& track = tracks[static_cast<size_t>(found)];
    // If the track starts later than frame 0, this gives its first frame: with firstFrame 10 the
    // local frame is 0.
    const int32_t local = track.localFrame(0);
    BoneTransform pose;
    const auto value = [&](int32_t channel, float identity) {
        return channelValue(track.channels[static_cast<size_t>(channel)], local, identity);
    };
    pose.translation = {value(AnimBoneTrack::TRACK_TRANSLATION_X, 0.0f), value(AnimBoneTrack::TRACK_TRANSLATION_Y, 0.0f),
                        value(AnimBoneTrack::TRACK_TRANSLATION_Z, 0.0f)};
    pose.scale = {value(AnimBoneTrack::TRACK_SCALE_X, 1.0f), value(AnimBoneTrack::TRACK_SCALE_Y, 1.0f),
                  value(AnimBoneTrack::TRACK_SCALE_Z, 1.0f)};
    // A root without any keys ends up as the rotation (0, 0, 0, 1), scale 1 and origin 0, which is
    // the identity placement.
    pose.rotation = {value(AnimBoneTrack::TRACK_ROTATION_X, 0.0f), value(AnimBoneTrack::TRACK_ROTATION_Y, 0.0f),
                     value(AnimBoneTrack::TRACK_ROTATION_Z, 0.0f), value(AnimBoneTrack::TRACK_ROTATION_W, 1.0f)};
    out.rotation = quaternionToMatrix3(pose.rotation);
    // Scaling the rows applies the scale before the rotation.
    out.rotation.row[0] = out.rotation.row[0] * pose.scale.x;
    out.rotation.row[1] = out.rotation.row[1] * pose.scale.y;
    out.rotation.row[2] = out.rotation.row[2] * pose.scale.z;
    out.origin = pose.translation;
    return true;
}

// A binary search, so the tracks must be in ascending byte order of their names. read() keeps the
// order of the file and does not sort. Of several tracks with the same name the first is found.
int32_t KvAnimData::findTrack(std::string_view boneName) const
{
    // char_traits<char> orders bytes as unsigned, as the tools sort the tracks.
    const auto found = std::lower_bound(tracks.begin(), tracks.end(), boneName,
                                        [](const AnimBoneTrack& track, std::string_view name) { return track.nameView() < name; });
    // The search gives the first name not less than the wanted one, which may be a different name,
    // so equality is tested separately.
    if (found == tracks.end() || found->nameView() != boneName)
        return -1;
    return static_cast<int32_t>(found - tracks.begin());
}

} // namespace kv
