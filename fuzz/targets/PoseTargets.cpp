// Waypoint poses: the binary records of compiled waypoint files and scene
// data, and the text records of waypoint sources. What was read is written
// again in both forms and exported as XML, as the engine's writers do.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/text/TextFieldReader.h"
#include "core/xml/XmlTag.h"
#include "scene/pose/KvPose.h"

#include <memory>

namespace kv::fuzz {
namespace {

void writePoseAgain(const KvPose& pose)
{
    MemoryStream record;
    (void)KvPose::save(pose, record);
    MemoryStream text;
    (void)KvPose::print(pose, text);
    XmlTag root("waypoints");
    pose.exportXml(root, 0);
}

} // namespace

void fuzzPoseRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    // Records follow one another as in a waypoint file.
    while (stream.tell() < stream.size()) {
        std::unique_ptr<KvPose> pose;
        const int32_t read = KvPose::load(stream, pose);
        if (read < 0 || !pose)
            return;
        writePoseAgain(*pose);
    }
}

void fuzzPoseText(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    while (true) {
        const int32_t before = stream.tell();
        std::unique_ptr<KvPose> pose;
        const int32_t read = KvPose::parse(stream, pose, "fuzz.txt");
        if (read == TEXT_FIELD_END)
            return;
        if (read > 0 && pose) {
            writePoseAgain(*pose);
            continue;
        }
        // A line where no record begins stays unread: step over it.
        if (stream.tell() == before) {
            std::string skipped;
            if (readTextLine(stream, skipped) <= 0)
                return;
        }
    }
}

} // namespace kv::fuzz
