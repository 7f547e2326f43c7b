// A pose: a named placement in a scene (a PoseMatrix with a name and a kind).
// Scenes keep their poses in waypoint sets, sorted by name; characters walk
// to them, cameras sit on them, effects and lights are placed on them.
//
// Seven kinds derive from this base. Four of them (Trigger, Model, Particle,
// Light) describe a live game object; they hold only its link (`instance`),
// never the object. The virtual interface below is the whole family's; a kind
// overrides what its table entry names and keeps the base behaviour
// elsewhere.
//
// Three outside forms: the binary record (compiled waypoint files, saved
// scenes), the text record (waypoint sources; numbers travel as the hex of
// their raw bytes) and an XML element. The readers and writers answer
// through their results; a hostile length or count is refused with a logged
// error, never read past.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "scene/pose/KvPoseKind.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class DataStream;
class PoseTextInput;
class XmlTag;

class KvPose {
public:
    static constexpr uint32_t RECORD_MAGIC = 0x3261AEFEu;
    // Names and stored strings hold at most this many characters.
    static constexpr size_t NAME_LIMIT = 127;
    // A point list's hex line, with its field name, line end and terminator,
    // must fit the 2,048-byte text line: 84 points of 24 digits do.
    static constexpr int32_t MAX_TEXT_POINTS = 84;

    virtual ~KvPose() = default;
    KvPose(const KvPose&) = delete;
    KvPose& operator=(const KvPose&) = delete;

    // A new pose of the kind with its initial values and an empty name; null
    // after "Can't create KvPose: invalid type requested: 0x%08X" for a kind
    // outside 0 to 6 (the wildcard too).
    static std::unique_ptr<KvPose> create(int32_t kind);

    const std::string& name() const { return name_; }
    // At most 127 characters, up to the first NUL.
    void setName(std::string_view text);

    PoseMatrix pose;

    // The binary record: magic, kind, uint8 name length, name, 48 matrix
    // bytes, kind body. Bytes written, or the first negative result.
    [[nodiscard]] static int32_t save(const KvPose& pose, DataStream& stream);
    // Reads one binary record into a new pose. Wrong magic gives -1 without
    // a report. A pose made before a later failure stays in `out` for the
    // caller. Bytes read, or a negative result.
    [[nodiscard]] static int32_t load(DataStream& stream, std::unique_ptr<KvPose>& out);
    // The part of load after the kind: name, matrix, kind body.
    [[nodiscard]] static int32_t readBinary(KvPose& pose, DataStream& stream);

    // The text record, begun with two empty lines. A point list too long for
    // one text line is refused (-1) before anything is written.
    [[nodiscard]] static int32_t print(const KvPose& pose, DataStream& stream);
    // Reads one text record into a new pose, skipping empty lines before its
    // "type" line: positive when read, -2 at the end of the text, another
    // negative result for a refused record (a line that is not "type" where
    // a record must begin stays unread: the caller decides to skip it).
    // `sourceName` names the text in the line reader's reports.
    [[nodiscard]] static int32_t parse(DataStream& stream, std::unique_ptr<KvPose>& out,
                                       const std::string& sourceName = std::string());
    // The part of parse after the type line. A missing "id" or "pose" ends
    // the record early without an error.
    [[nodiscard]] static int32_t parseBody(KvPose& pose, PoseTextInput& input);

    // Relinks the live object by name after loading.
    virtual bool push() { return true; }
    virtual bool pop() { return true; }
    virtual bool hasTrajectory() const { return false; }
    virtual KvPoseKind kind() const = 0;
    [[nodiscard]] virtual int32_t writeKindBody(DataStream& stream) const = 0;
    [[nodiscard]] virtual int32_t readKindBody(DataStream& stream) = 0;
    [[nodiscard]] virtual int32_t printKindBody(DataStream& stream) const = 0;
    [[nodiscard]] virtual int32_t parseKindBody(PoseTextInput& input) = 0;
    // Makes the live object match the pose.
    virtual bool refresh() { return true; }
    virtual bool sameGroup(const KvPose&) const { return false; }
    // Whether the link word is set (it is not resolved).
    virtual bool hasInstance() const { return false; }
    virtual bool createInstance(int32_t) { return true; }
    virtual void releaseInstance() {}
    virtual void applyToInstance(bool) {}
    // Forgets the link without releasing the object.
    virtual void dropInstance() {}
    virtual void keepInstance() {}
    virtual void setPose(const PoseMatrix& matrix, int32_t) { pose = matrix; }
    virtual bool getSize(Vector3&) const { return false; }
    virtual bool setSize(const Vector3&) { return false; }
    virtual int32_t textureSet() const { return 0; }
    virtual bool setTextureSet(int32_t, bool) { return false; }
    virtual const char* objectName() const { return ""; }
    virtual bool setObjectName(const char*, bool) { return false; }
    virtual const char* animation() const { return ""; }
    virtual bool setAnimation(const char*, bool) { return false; }
    virtual const char* faceAnimation() const { return ""; }
    virtual bool setFaceAnimation(const char*, bool) { return false; }
    // Appends the pose's element to `parent`; "No" only for a number of 0 or
    // more.
    virtual void exportXml(XmlTag& parent, int32_t number) const = 0;
    // Takes over other's link; other keeps none.
    virtual void takeInstance(KvPose&) {}
    // Copies the kind's fields into a pose of the same kind; name and matrix
    // are the caller's to copy.
    virtual void copyBodyTo(KvPose& other) const = 0;

protected:
    KvPose() = default;
    // For poses made by their owner (the scene's dynamic waypoints).
    KvPose(std::string_view text, const PoseMatrix& matrix) : pose(matrix) { setName(text); }

    // The points a kind writes on one text line; print refuses more than
    // MAX_TEXT_POINTS.
    virtual int32_t textPointCount() const { return 0; }

    // The element named after the kind with "No" and "name".
    XmlTag& beginXml(XmlTag& parent, int32_t number) const;
    // The axes and the origin as children "x", "y", "z" and "c".
    void addXmlAxes(XmlTag& element) const;
    static void addXmlVector(XmlTag& element, const char* childName, const Vector3& v);

private:
    std::string name_;
};

// Components made absolute, as every stored size is read.
inline Vector3 absoluteSize(const Vector3& v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

} // namespace kv
