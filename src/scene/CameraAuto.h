// The automatic camera of a scene's camera (game camera mode 3d). The
// scene's volume waypoints are camera areas; the camera mask the scripts set
// says which of them count. The camera waypoints whose names begin with the
// name of the area the main character stands in are the placements of the
// moment; the one nearest the character is taken, and the end of its name
// says how it moves: plain (turns to the character), ".fixed", ".line"
// (slides along a segment at rope length), ".pair" (the far end of a line)
// or ".flyer" (follows behind the character). A "=number" in the name moves
// the camera that far back from what it looks at. The scripts hear
// "signal_area_camera_changed" when the placement changes and the cursor
// hints when the pointer enters or leaves another camera area.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/math/VectorSmoother.h"
#include "scene/CameraAutoHost.h"
#include "scene/CameraAutoRecord.h"
#include "scene/pose/KvPoseCamera.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CameraAutoHost;
class CurrentTime;
class IniConfig;
class KvPose;

// The settings of the camera section every automatic camera shares. The
// dead-zone margins and the rope spring are read and used nowhere.
struct CameraAutoSettings {
    int32_t smoothCount = 3;
    float smoothDelay = 0.9f;
    float smoothStep = 0.1f;
    float deadZoneLeft = 150.0f;
    float deadZoneRight = 150.0f;
    float deadZoneTop = 150.0f;
    float deadZoneBottom = 150.0f;
    float eyeOffsetCoeff = 0.0f;
    float eyeOffsetMinRange = 1.0f;
    float eyeOffsetMaxRange = 25.0f;
    float ropeSpringCoeff = 0.01f;
    float ropeLength = 1.0f;
    float flyerAngle = 0.0f;
    float flyerOffset = 1.0f;
    float flyerMaxDistance = 1.5f;
    float flyerMinDistance = 0.8f;
    float flyerAlignSpeed = 0.02f;
    float flyerOffsetCoeff = 1.4f;
    bool flyerPhysicsTest = true;
    float flyerPhysicsOffset = 0.5f;
};
// Read before any camera is built: the smoothers are sized at construction.
void readAutoCameraSettings(const IniConfig& settings);
const CameraAutoSettings& autoCameraSettings();
void setAutoCameraSettings(const CameraAutoSettings& settings);

// A camera waypoint as the automatic camera keeps it: its name (at most
// 127 characters), pose and camera body.
struct AutoCameraPlace {
    std::string name;
    PoseMatrix pose;
    PoseMatrix pose2{Matrix3{}, Vector3{}};
    std::array<CameraLimitRecord, 4> limits{};
    float minRange = 0.0f;
    float maxRange = 0.0f;

    void copyFrom(const KvPose_Camera& camera);
    // The body (limits, ranges, second pose) as saved.
    CameraAutoRecord::Body body() const;
    void setBody(const CameraAutoRecord::Body& body);
};

enum AutoCameraType : int32_t {
    AUTO_CAMERA_PLAIN = 0,
    AUTO_CAMERA_FIXED = 1,
    AUTO_CAMERA_LINE = 2,
    AUTO_CAMERA_PAIR = 3,
    AUTO_CAMERA_FLYER = 4,
};

struct AutoCameraChoice {
    int32_t index = -1;
    float score = -1.0f;
    float param = 0.0f;
    int32_t type = AUTO_CAMERA_PLAIN;
    AutoCameraPlace camera;
    AutoCameraPlace cameraEnd;
};

class CameraAuto {
public:
    static constexpr uint32_t FLAG_CHANGED = 0x2;
    static constexpr uint32_t FLAG_QUIET = 0x4;
    static constexpr uint32_t FLAG_FLYER_RESTART = 0x8;
    static constexpr uint32_t FLAG_IN_AREA = 0x10;
    static constexpr uint32_t FLAG_IN_USE = 0x20;
    static constexpr uint32_t FLAG_POINTER_OUTSIDE = 0x2000;
    static constexpr uint32_t FLAG_HINT_LEFT = 0x4000;
    // Names, masks and area names keep at most this many characters.
    static constexpr size_t TEXT_CAPACITY = 127;

    explicit CameraAuto(CameraAutoHost* host = nullptr);
    CameraAuto(const CameraAuto&) = delete;
    CameraAuto& operator=(const CameraAuto&) = delete;
    ~CameraAuto();

    void setHost(CameraAutoHost* host) { host_ = host; }
    // `pose` comes in as the camera's current pose (the look-ahead measures
    // from its origin) and takes the pose of the frame; false, with `pose`
    // untouched, when no placement can be made (no main character, no mask,
    // no waypoint set, or no camera qualifies while none is in use).
    [[nodiscard]] bool update(PoseMatrix& pose, const CurrentTime& time);
    // The next update builds its list again and counts as a change.
    void restart();

    uint32_t flags() const { return flags_; }
    bool inArea() const { return (flags_ & FLAG_IN_AREA) != 0; }
    const std::string& mask() const { return mask_; }
    const std::string& areaMask() const { return areaMask_; }
    const std::vector<std::string>& areas() const { return areas_; }
    const std::vector<const KvPose*>& cameras() const { return cameras_; }
    const AutoCameraChoice& chosen() const { return chosen_; }
    const AutoCameraPlace& current() const { return current_; }
    const AutoCameraPlace& currentEnd() const { return currentEnd_; }
    const Vector3& lookTarget() const { return lookTarget_; }

    // The saved record; restoring empties the list, and the names and poses
    // of the camera records are not saved, so the next update chooses again
    // and counts as a change.
    CameraAutoRecord record() const;
    void restore(const CameraAutoRecord& saved);

private:
    bool buildCameraList();
    bool chooseArea();
    bool evaluateCamera(int32_t index);
    void commitCandidate();
    bool chooseCamera();
    bool computePose(PoseMatrix& pose, const CurrentTime& time);
    void placePlain(PoseMatrix& pose, const CurrentTime& time);
    void placeLine(PoseMatrix& pose, const CurrentTime& time);
    void placeFlyer(PoseMatrix& pose, const CurrentTime& time);
    void trackLookTarget(const CurrentTime& time, const Vector3& position);
    void aim(PoseMatrix& pose);
    void applyParam(PoseMatrix& pose) const;
    void buildAxes(PoseMatrix& pose, bool keepPitch) const;
    void signal(const char* eventName, const char* function);

    CameraAutoHost* host_;
    uint32_t flags_ = 0;
    AutoCameraPlace current_;
    AutoCameraPlace currentEnd_;
    std::string mask_;
    std::vector<const KvPose*> cameras_;
    VectorSmoother targetSmoother_;
    VectorSmoother positionSmoother_;
    VectorSmoother flyerSmoother_;
    Vector3 lastPosition_;
    std::string areaMask_;
    std::vector<std::string> maskTokens_;
    std::vector<std::string> areas_;
    bool autoMask_ = false;
    Vector3 lookTarget_;
    AutoCameraChoice chosen_;
    AutoCameraChoice candidate_;
    // The camera's pose at the start of the update, whose origin the
    // look-ahead measures from when the camera goes on as it was.
    Vector3 cameraPosition_;
    bool hasCharacter_ = false;
    CameraAutoCharacter character_;
};

} // namespace kv
