#include "kvscene/PoseRecordWriter.h"

#include "core/log/Logger.h"
#include "core/text/TextFieldReader.h"
#include "scene/pose/KvPose.h"
#include "scene/waypoint/WaypointDataInstance.h"

#include <string>

namespace kv {
namespace {

// The reader and the engine's line reader report through the log; what
// they appended since `first` belongs to the source.
void collectPoseProblems(int32_t first, std::vector<std::string>& problems)
{
    const Logger& log = logger();
    for (int32_t i = first; i < log.recordCount(); ++i) {
        const LogRecord record = log.record(i);
        if (record.kind == LOG_ERROR || record.kind == LOG_WARNING)
            problems.push_back(record.text);
    }
}

} // namespace

std::vector<std::unique_ptr<KvPose>> parsePoseSource(std::string_view text, std::string_view sourceName,
                                                     std::vector<std::string>& problems)
{
    const int32_t first = logger().recordCount();
    std::vector<std::unique_ptr<KvPose>> poses;
    MemoryStream stream;
    if (!text.empty() && stream.write(text.data(), static_cast<int32_t>(text.size())) < 0) {
        problems.push_back("can't hold the source in memory");
        return poses;
    }
    (void)stream.setPosition(0);
    const std::string name(sourceName);
    std::vector<std::string> refused;
    while (true) {
        const int32_t before = stream.tell();
        const int32_t line = stream.lineNumber;
        std::unique_ptr<KvPose> pose;
        const int32_t result = KvPose::parse(stream, pose, name);
        if (result == TEXT_FIELD_END)
            break;
        if (result > 0 && pose) {
            poses.push_back(std::move(pose));
            continue;
        }
        const std::string where = "[" + name + "] line " + std::to_string(line + 1) + ": ";
        if (stream.tell() != before) {
            refused.push_back(where + "pose record refused");
            continue;
        }
        // A line where no record can begin stays unread: step over it, or
        // the next record would begin at the same line again.
        refused.push_back(where + "no pose record begins here; line skipped");
        std::string skipped;
        if (readTextLine(stream, skipped) <= 0)
            break;
    }
    collectPoseProblems(first, problems);
    problems.insert(problems.end(), refused.begin(), refused.end());
    return poses;
}

SceneSourceResult compilePoseSource(std::string_view text, std::string_view sourceName)
{
    SceneSourceResult result;
    const std::vector<std::unique_ptr<KvPose>> poses = parsePoseSource(text, sourceName, result.problems);
    result.written = true;
    for (const std::unique_ptr<KvPose>& pose : poses) {
        if (KvPose::save(*pose, result.bytes) < 0) {
            result.problems.push_back("can't write the record of pose [" + pose->name() + "]");
            result.written = false;
            break;
        }
    }
    return result;
}

SceneSourceResult compileWaypointSource(std::string_view text, std::string_view sourceName)
{
    SceneSourceResult result;
    // The pose reader's pass names every refused record and skipped line;
    // the set's own reading then makes the file as the engine does, and
    // reports the names it drops.
    (void)parsePoseSource(text, sourceName, result.problems);
    MemoryStream stream;
    if (!text.empty() && stream.write(text.data(), static_cast<int32_t>(text.size())) < 0) {
        result.problems.push_back("can't hold the source in memory");
        return result;
    }
    (void)stream.setPosition(0);
    const int32_t first = logger().recordCount();
    WaypointDataInstance set;
    (void)set.parse(stream, std::string(sourceName));
    collectPoseProblems(first, result.problems);
    result.written = set.write(result.bytes) >= 0;
    if (!result.written)
        result.problems.push_back("can't write the waypoint set");
    return result;
}

bool printPoseSource(const std::vector<std::unique_ptr<KvPose>>& poses, MemoryStream& out)
{
    for (const std::unique_ptr<KvPose>& pose : poses) {
        if (KvPose::print(*pose, out) < 0)
            return false;
    }
    return true;
}

} // namespace kv
