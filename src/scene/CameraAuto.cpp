// The automatic camera's life, its lists and its choice of placement.
#include "scene/CameraAuto.h"

#include "core/log/Logger.h"
#include "core/settings/SettingsAccess.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "core/util/StringUtils.h"
#include "scene/CameraAutoLine.h"
#include "scene/pose/KvPoseVolume.h"
#include "scene/waypoint/WaypointDataInstance.h"

#include <algorithm>

namespace kv {

namespace {

// The one settings object all automatic cameras share. As a function-local static it is built on
// first use, so a caller that comes before any settings are read gets the defaults.
CameraAutoSettings& autoSettingValues()
{
    static CameraAutoSettings values;
    return values;
}

// A volume holds a point when it stands in the band from half a metre below
// to one and a half above the area's floor.
constexpr float AREA_BAND_LOW = -0.5f;
constexpr float AREA_BAND_HIGH = 1.5f;

// Every area name a volume gives starts with this; the masks name volumes
// "2d+" + token + ":", and "auto" takes every volume beginning "2d:".
constexpr std::string_view AREA_PREFIX = "2d>";
constexpr std::string_view AUTO_VOLUME_PREFIX = "2d:";
constexpr std::string_view LINE_SUFFIX = ".line";
constexpr std::string_view PAIR_SUFFIX = ".pair";

std::string capped(std::string_view text)
{
    return std::string(text.substr(0, CameraAuto::TEXT_CAPACITY));
}

// substr clamps its length, so a text shorter than the prefix simply compares unequal.
bool beginsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The area a volume named "2d:hall#2" (or "2d+street:hall") stands for:
// the name from its fourth character up to a '#', with "2d>" in front.
std::string areaNameOfVolume(const std::string& volume)
{
    const size_t hash = volume.find('#');
    std::string taken;
    if (volume.size() > 3) {
        // A '#' within the first four characters doesn't cut the name: "2d:#2" gives "#2", while
        // "2d:hall#2" gives "hall".
        if (hash == std::string::npos || hash <= 3)
            taken = volume.substr(3);
        else
            taken = volume.substr(3, hash - 3);
    }
    taken = capped(taken);
    if (taken.size() + AREA_PREFIX.size() > CameraAuto::TEXT_CAPACITY + 1) {
        logger().error("Can't add string to start : Out of pre-allocated buffer size");
        return taken;
    }
    return std::string(AREA_PREFIX) + taken;
}

// The number a camera name carries after its "=": as far as the text forms
// one ("2.flyer" gives 2), so the type suffix may follow it.
float leadingNumber(std::string_view text)
{
    // The bounds test comes first, so the scans below may ask about a position past the end.
    const auto isDigit = [&text](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t end = 0;
    if (end < text.size() && text[end] == '-')
        ++end;
    while (isDigit(end))
        ++end;
    // A decimal mark counts only with a digit after it: "1.5.line" gives "1.5", while the point in
    // "2.flyer" is left to the suffix.
    if (end < text.size() && (text[end] == '.' || text[end] == ',') && isDigit(end + 1)) {
        ++end;
        while (isDigit(end))
            ++end;
    }
    return stringToFloat(text.substr(0, end));
}

} // namespace

void readAutoCameraSettings(const IniConfig& settings)
{
    // Starts from the built-in defaults, not the settings in force, so a key absent from the
    // configuration goes back to its default. The shared object is replaced in one assignment at
    // the end.
    CameraAutoSettings values;
    const auto number = [&settings](const char* key, float fallback) {
        return readFloatSetting(settings, "camera", key, fallback);
    };
    // The count is read as a float and cut toward zero, so 2.9 gives 2.
    values.smoothCount = static_cast<int32_t>(number("smooth_count", static_cast<float>(values.smoothCount)));
    values.smoothDelay = number("smooth_delay", values.smoothDelay);
    values.smoothStep = number("smooth_step", values.smoothStep);
    values.deadZoneLeft = number("dead_zone_pixels_left", values.deadZoneLeft);
    values.deadZoneRight = number("dead_zone_pixels_right", values.deadZoneRight);
    values.deadZoneTop = number("dead_zone_pixels_top", values.deadZoneTop);
    values.deadZoneBottom = number("dead_zone_pixels_bottom", values.deadZoneBottom);
    values.eyeOffsetCoeff = number("eye_offset_coeff", values.eyeOffsetCoeff);
    values.eyeOffsetMinRange = number("eye_offset_min_range", values.eyeOffsetMinRange);
    values.eyeOffsetMaxRange = number("eye_offset_max_range", values.eyeOffsetMaxRange);
    values.ropeSpringCoeff = number("rope_spring_coeff", values.ropeSpringCoeff);
    values.ropeLength = number("rope_length", values.ropeLength);
    values.flyerAngle = number("flyer_angle", values.flyerAngle);
    values.flyerOffset = number("flyer_offset", values.flyerOffset);
    values.flyerMaxDistance = number("flyer_max_distance", values.flyerMaxDistance);
    values.flyerMinDistance = number("flyer_min_distance", values.flyerMinDistance);
    values.flyerAlignSpeed = number("flyer_align_speed", values.flyerAlignSpeed);
    values.flyerOffsetCoeff = number("flyer_offset_coeff", values.flyerOffsetCoeff);
    values.flyerPhysicsTest = readBoolSetting(settings, "camera", "flyer_physics_test", values.flyerPhysicsTest);
    values.flyerPhysicsOffset = number("flyer_physics_offset", values.flyerPhysicsOffset);
    // A negative stage count would size nothing sensible.
    values.smoothCount = std::max(values.smoothCount, 0);
    autoSettingValues() = values;
}

const CameraAutoSettings& autoCameraSettings()
{
    return autoSettingValues();
}

void setAutoCameraSettings(const CameraAutoSettings& settings)
{
    autoSettingValues() = settings;
}

void AutoCameraPlace::copyFrom(const KvPose_Camera& camera)
{
    name = capped(camera.name());
    pose = camera.pose;
    pose2 = camera.pose2;
    limits = camera.limits;
    minRange = camera.minRange;
    maxRange = camera.maxRange;
}

// Passes the fields through a temporary waypoint, so the bytes follow the waypoint's own body
// layout. The name and the first pose are not among the fields handed over.
CameraAutoRecord::Body AutoCameraPlace::body() const
{
    KvPose_Camera camera;
    camera.pose2 = pose2;
    camera.limits = limits;
    camera.minRange = minRange;
    camera.maxRange = maxRange;
    // Zeroed first, so a byte the writer doesn't reach has a fixed value in the record.
    CameraAutoRecord::Body bytes{};
    MemoryStream stream;
    stream.borrow(bytes.data(), CameraAutoRecord::BODY_SIZE);
    (void)camera.writeKindBody(stream);
    return bytes;
}

void AutoCameraPlace::setBody(const CameraAutoRecord::Body& body)
{
    KvPose_Camera camera;
    CameraAutoRecord::Body bytes = body;
    MemoryStream stream;
    stream.borrow(bytes.data(), CameraAutoRecord::BODY_SIZE);
    // The fields are taken over only when the whole body was read; otherwise the place keeps its
    // old values. The name and first pose stay untouched either way.
    if (camera.readKindBody(stream) != CameraAutoRecord::BODY_SIZE)
        return;
    pose2 = camera.pose2;
    limits = camera.limits;
    minRange = camera.minRange;
    maxRange = camera.maxRange;
}

CameraAuto::CameraAuto(CameraAutoHost* host) : host_(host)
{
    // These three settings are taken once, here. Others, such as flyerOffset in evaluateCamera,
    // are fetched at each use, so a later change reaches them without a new camera.
    const CameraAutoSettings& settings = autoCameraSettings();
    for (VectorSmoother* smoother : {&targetSmoother_, &positionSmoother_, &flyerSmoother_})
        smoother->resize(settings.smoothCount, settings.smoothDelay, settings.smoothStep);
}

CameraAuto::~CameraAuto()
{
    targetSmoother_.release();
    positionSmoother_.release();
    flyerSmoother_.release();
}

void CameraAuto::restart()
{
    cameras_.clear();
    // With the mask gone, chooseArea has no area to prefer and takes the first match. If the
    // character stands in no area, there is also nothing to fall back on and the next update
    // fails.
    mask_.clear();
    flags_ |= FLAG_CHANGED;
}

void CameraAuto::signal(const char* eventName, const char* function)
{
    if (host_)
        host_->postSignal(eventName, function);
}

// The steps depend on each other: the host's character feeds the area choice, the area names the
// cameras to list, the list gives the placement, and computePose turns that into the frame's pose.
bool CameraAuto::update(PoseMatrix& pose, const CurrentTime& time)
{
    if (!host_)
        return false;
    hasCharacter_ = host_->mainCharacter(character_);
    cameraPosition_ = pose.origin;
    const bool pointerOutside = (flags_ & FLAG_POINTER_OUTSIDE) != 0;
    // FLAG_HINT_LEFT remembers the last hint sent, so a signal goes out only on a change. The
    // pointer flag is still the one chooseArea left in the previous update, so hints come one
    // update late.
    if (pointerOutside != ((flags_ & FLAG_HINT_LEFT) != 0)) {
        flags_ = pointerOutside ? (flags_ | FLAG_HINT_LEFT) : (flags_ & ~FLAG_HINT_LEFT);
        signal("CameraAuto cursor hint signal",
               pointerOutside ? "signal_cursor_hint_leave" : "signal_cursor_hint_enter");
    }
    if (!buildCameraList())
        return false;
    // A failed choice is tolerated while a named placement is in use, and the camera goes on with
    // that one. After restore the name is empty, so the first choice must succeed.
    if (!chooseCamera() && current_.name.empty())
        return false;
    if (flags_ & FLAG_CHANGED)
        signal("CameraAuto camera changed", "signal_area_camera_changed");
    return computePose(pose, time);
}

// Turns the script's mask into one area name in areaMask_. With the mask "street;park", the
// prefixes are "2d+street:" and "2d+park:"; a character inside the volume "2d+street:hall" gives
// the area "2d>street:hall".
bool CameraAuto::chooseArea()
{
    // Both flags are worked out afresh on each call, so neither survives from an earlier position
    // of the character or pointer.
    flags_ &= ~(FLAG_IN_AREA | FLAG_POINTER_OUTSIDE);
    const std::string text = capped(host_->cameraMask());
    areaMask_ = text;
    autoMask_ = text == "auto";
    maskTokens_.clear();
    if (!autoMask_) {
        // An empty token ends the list: nothing after ";;" counts.
        size_t from = 0;
        // The bound includes text.size(), so a trailing ';' yields an empty token and ends the
        // loop there. "auto" may stand among other tokens, and then both kinds of volume match.
        while (from <= text.size()) {
            const size_t stop = std::min(text.find(';', from), text.size());
            const std::string token = text.substr(from, stop - from);
            if (token.empty())
                break;
            if (token == "auto")
                autoMask_ = true;
            else
                maskTokens_.push_back(capped("2d+" + token + ":"));
            from = stop + 1;
        }
    }
    // Success here lets buildCameraList go on and report the absent waypoint set itself.
    const WaypointDataInstance* set = host_->cameraWaypoints();
    if (!set)
        return true;
    Vector3 picked;
    if (!host_->pickUnderPointer(picked))
        flags_ |= FLAG_POINTER_OUTSIDE;
    if (!hasCharacter_)
        return false;
    const Vector3 standing = character_.pose.origin;
    areas_.clear();
    // Areas under the pointer are gathered separately from those under the character, because the
    // two are compared after the loop.
    std::vector<std::string> pointed;
    for (int32_t i = 0; i < set->count(); ++i) {
        const KvPose& waypoint = set->at(i);
        if (waypoint.kind() != KVPOSE_VOLUME)
            continue;
        const std::string& name = waypoint.name();
        bool matches = autoMask_ && beginsWith(name, AUTO_VOLUME_PREFIX);
        for (size_t t = 0; !matches && t < maskTokens_.size(); ++t)
            matches = beginsWith(name, maskTokens_[t]);
        if (!matches)
            continue;
        const auto& volume = static_cast<const KvPose_Volume&>(waypoint);
        const std::string area = areaNameOfVolume(name);
        // The pointer test needs a picked point; without one, `picked` holds nothing usable. The
        // character test below runs regardless.
        if (!(flags_ & FLAG_POINTER_OUTSIDE) &&
            KvPose_Volume::test(volume, picked, AREA_BAND_LOW, AREA_BAND_HIGH) >= AREA_BAND_LOW)
            pointed.push_back(area);
        if (KvPose_Volume::test(volume, standing, AREA_BAND_LOW, AREA_BAND_HIGH) >= AREA_BAND_LOW)
            areas_.push_back(area);
    }
    if (areas_.empty()) {
        // Outside every area the last one stays in force, so walking through a gap between volumes
        // doesn't drop the camera.
        areaMask_ = mask_;
    } else {
        flags_ |= FLAG_IN_AREA;
        // Where areas overlap the character keeps the one in use.
        const bool keep = std::find(areas_.begin(), areas_.end(), mask_) != areas_.end();
        areaMask_ = keep ? mask_ : areas_.front();
    }
    // Despite its name, the flag also covers a pointer inside the area in use. It stays clear only
    // when the pointer is over some matching area and none of those is the current one.
    if (!(flags_ & FLAG_POINTER_OUTSIDE) &&
        (pointed.empty() || std::find(pointed.begin(), pointed.end(), areaMask_) != pointed.end()))
        flags_ |= FLAG_POINTER_OUTSIDE;
    return true;
}

// Rebuilds cameras_ on each update: picks the area, then collects the camera waypoints whose names
// begin with it. An empty result is still a success, since chooseCamera then falls back to a
// flyer.
bool CameraAuto::buildCameraList()
{
    // FLAG_QUIET limits the log to one message per run of failures: the first failure sets it, and
    // the next successful build clears it.
    const bool wasQuiet = (flags_ & FLAG_QUIET) != 0;
    if (!chooseArea())
        return false;
    mask_ = capped(areaMask_);
    if (mask_.empty()) {
        if (!wasQuiet)
            logger().error("AutoCamera mask MUST be defined. NOW MASK IS EMPTY.");
        flags_ |= FLAG_QUIET;
        return false;
    }
    cameras_.clear();
    const WaypointDataInstance* set = host_->cameraWaypoints();
    if (!set) {
        if (!wasQuiet)
            logger().error("CameraAuto: Waypoint not loaded. Fail to build current camera's list");
        flags_ |= FLAG_QUIET;
        return false;
    }
    for (int32_t i = 0; i < set->count(); ++i) {
        const KvPose& waypoint = set->at(i);
        // The list borrows these pointers from the host's waypoint set, so it must be rebuilt
        // whenever the set may have changed. The kind check is what makes the later cast to
        // KvPose_Camera valid.
        if (waypoint.kind() == KVPOSE_CAMERA && beginsWith(waypoint.name(), mask_))
            cameras_.push_back(&waypoint);
    }
    flags_ &= ~FLAG_QUIET;
    return true;
}

bool CameraAuto::evaluateCamera(int32_t index)
{
    const CameraAutoSettings& settings = autoCameraSettings();
    if (index < 0) {
        // No camera in the area: a flyer behind the character.
        candidate_.type = AUTO_CAMERA_FLYER;
        candidate_.score = 0.0f;
        // Zero, although the list is empty: chooseCamera reads a negative index as no choice.
        candidate_.index = 0;
        candidate_.param = settings.flyerOffset;
        candidate_.camera.name = "flyer_camera";
        return true;
    }
    // Marked invalid first, so a failed return can't leave the previous candidate's index behind.
    candidate_.index = -1;
    if (static_cast<size_t>(index) >= cameras_.size() || !cameras_[static_cast<size_t>(index)])
        return false;
    const auto& waypoint = static_cast<const KvPose_Camera&>(*cameras_[static_cast<size_t>(index)]);
    candidate_.index = index;
    const std::string& fullName = waypoint.name();
    std::string name = fullName;
    candidate_.param = 0.0f;
    const size_t equals = name.find('=');
    // "cam=2.flyer" gives the parameter 2 and the name "cam". A name starting with '=' is kept
    // whole, with parameter 0.
    if (equals != std::string::npos && equals > 0) {
        candidate_.param = leadingNumber(std::string_view(name).substr(equals + 1));
        name.resize(equals);
    }
    // Asked of the waypoint itself, because the local name may have lost its suffix along with the
    // number.
    candidate_.type = KvPose_Camera::cameraType(waypoint);
    if (candidate_.type == AUTO_CAMERA_FLYER && candidate_.param == 0.0f)
        candidate_.param = settings.flyerOffset;
    candidate_.camera.copyFrom(waypoint);
    candidate_.camera.name = capped(name);
    // candidate_ is reused between calls, and an empty end name is the sign below that no end was
    // found. A name left from an earlier line would pass for one.
    candidate_.cameraEnd.name.clear();
    if (candidate_.type == AUTO_CAMERA_LINE) {
        // A second pose with a non-zero first rotation row counts as given and is the far end. It
        // takes precedence over a ".pair" twin.
        if (lengthSquared(waypoint.pose2.rotation.row[0]) != 0.0f) {
            candidate_.cameraEnd.copyFrom(waypoint);
            candidate_.cameraEnd.pose = waypoint.pose2;
        } else if (fullName.ends_with(LINE_SUFFIX)) {
            // The far end is the waypoint named like this one, ".pair" in
            // place of ".line" (a "=" parameter stays in the name).
            const std::string twin =
                fullName.substr(0, fullName.size() - LINE_SUFFIX.size()) + std::string(PAIR_SUFFIX);
            const WaypointDataInstance* set = host_->cameraWaypoints();
            const KvPose* found = set ? set->find(KVPOSE_CAMERA, twin.c_str(), false) : nullptr;
            if (found)
                candidate_.cameraEnd.copyFrom(static_cast<const KvPose_Camera&>(*found));
        }
        // A line without an end has nothing to slide along: it stands where
        // it is and turns to the character.
        if (candidate_.cameraEnd.name.empty())
            candidate_.type = AUTO_CAMERA_PLAIN;
    }
    const Vector3 standing = hasCharacter_ ? character_.pose.origin : Vector3{};
    // A line is measured to the character's clamped foot on the segment, so a long line can win
    // even when both its ends are far away.
    if (candidate_.type == AUTO_CAMERA_LINE) {
        const AutoCameraSegment segment(candidate_.camera.pose.origin, candidate_.cameraEnd.pose.origin);
        candidate_.score = length(standing - segment.clamp(segment.foot(standing)));
    } else {
        candidate_.score = length(standing - candidate_.camera.pose.origin);
    }
    return true;
}

// Makes candidate_ the choice so far. chooseCamera may call it several times in one pass, each
// time with a nearer camera.
void CameraAuto::commitCandidate()
{
    // The first placement ever used has no predecessor, so it seeds current_. That also gives the
    // flyer branch below a pose to copy.
    if (!(flags_ & FLAG_IN_USE)) {
        current_ = candidate_.camera;
        currentEnd_ = candidate_.cameraEnd;
        flags_ |= FLAG_IN_USE;
    }
    // A flyer goes on from where the camera is.
    if (candidate_.type == AUTO_CAMERA_FLYER) {
        candidate_.camera.pose = current_.pose;
        candidate_.cameraEnd.pose = currentEnd_.pose;
    }
    chosen_ = candidate_;
}

// Leaves the choice in chosen_ and current_. On failure current_ is not replaced, which lets
// update carry on with it.
bool CameraAuto::chooseCamera()
{
    const size_t count = cameras_.size();
    if (count == 0) {
        if (evaluateCamera(-1))
            commitCandidate();
    } else if (count == 1) {
        // A lone camera is used whatever its type and distance.
        if (evaluateCamera(0))
            commitCandidate();
    } else {
        chosen_.index = -1;
        // A negative score means nothing chosen yet, since real distances are not negative.
        chosen_.score = -1.0f;
        for (size_t i = 0; i < count; ++i) {
            // The far end of a line is not a placement of its own when there are others to pick
            // from. The negated comparison drops a NaN score as well as a zero one.
            if (!evaluateCamera(static_cast<int32_t>(i)) || candidate_.type == AUTO_CAMERA_PAIR ||
                !(candidate_.score > 0.0f))
                continue;
            // Keeps the smallest score: with 6, 4 and 9 the first two are committed in turn and 4
            // stays. On a tie the earlier waypoint wins.
            if (chosen_.score < 0.0f || chosen_.score > candidate_.score)
                commitCandidate();
        }
    }
    // Reached with -1 when no camera in a list of several qualified.
    if (chosen_.index < 0)
        return false;
    // Must run before current_ is overwritten, because the change is detected by comparing names.
    if (current_.name != chosen_.camera.name)
        flags_ |= FLAG_CHANGED;
    current_ = chosen_.camera;
    currentEnd_ = chosen_.cameraEnd;
    return true;
}

// Leaves out what the next update derives again: the camera list, the mask tokens, the areas and
// the candidate.
CameraAutoRecord CameraAuto::record() const
{
    CameraAutoRecord saved;
    saved.flags = flags_;
    saved.current = current_.body();
    saved.currentEnd = currentEnd_.body();
    saved.mask = mask_;
    saved.targetSmoother = targetSmoother_;
    saved.positionSmoother = positionSmoother_;
    saved.flyerSmoother = flyerSmoother_;
    saved.lastPosition = lastPosition_;
    saved.areaMask = areaMask_;
    saved.chosenIndex = chosen_.index;
    saved.chosenScore = chosen_.score;
    saved.chosenParam = chosen_.param;
    saved.chosenType = chosen_.type;
    saved.chosenCamera = chosen_.camera.body();
    saved.chosenCameraEnd = chosen_.cameraEnd.body();
    return saved;
}

void CameraAuto::restore(const CameraAutoRecord& saved)
{
    // The old pointers may belong to another waypoint set, so they are dropped before anything
    // else.
    cameras_.clear();
    flags_ = saved.flags;
    // Names are not saved: the camera in use is nameless until the next
    // choice, which therefore counts as a change.
    current_.name.clear();
    currentEnd_.name.clear();
    current_.setBody(saved.current);
    currentEnd_.setBody(saved.currentEnd);
    // With the mask back, a character standing where areas overlap stays in the area that was in
    // use when the record was made.
    mask_ = capped(saved.mask);
    targetSmoother_ = saved.targetSmoother;
    positionSmoother_ = saved.positionSmoother;
    flyerSmoother_ = saved.flyerSmoother;
    lastPosition_ = saved.lastPosition;
    areaMask_ = capped(saved.areaMask);
    // A saved index only says whether a choice was made; the list it
    // pointed into is built again.
    chosen_.index = saved.chosenIndex;
    chosen_.score = saved.chosenScore;
    chosen_.param = saved.chosenParam;
    chosen_.type = saved.chosenType;
    chosen_.camera.setBody(saved.chosenCamera);
    chosen_.cameraEnd.setBody(saved.chosenCameraEnd);
}

} // namespace kv
