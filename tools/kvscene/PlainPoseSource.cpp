/*
 * Turns the line form of poses into pose objects and then into the engine's pose text.
 * forEachSourceLine hands the lines to a PlainPoseParser as words; a pose line makes a new pose
 * the current one, and the lines after it change that pose. A line that cannot be taken adds a
 * problem with its number and reading goes on, so one pass reports them all. compilePlainPoses
 * then prints the poses that were read.
 */
#include "kvscene/PlainPoseSource.h"

#include "kvscene/PoseRecordWriter.h"
#include "kvscene/SourceLines.h"
#include "scene/pose/KvPose.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseVolume.h"

#include <charconv>
#include <set>

namespace kv {
namespace {

class PlainPoseParser {
public:
    explicit PlainPoseParser(std::vector<std::string>& problems) : problems_(problems) {}

    void line(int32_t number, const std::vector<std::string_view>& words)
    {
        number_ = number;
        if (words[0] == "pose")
            return begin(words);
        if (!current_)
            return problem("[" + std::string(words[0]) + "] before the first pose line");
        field(words);
    }

    std::vector<std::unique_ptr<KvPose>> poses;

private:
    void begin(const std::vector<std::string_view>& words)
    {
        // Cleared first, so that after a refused pose line its field lines are reported as
        // problems instead of changing the previous pose.
        current_ = nullptr;
        std::string refused;
        std::unique_ptr<KvPose> made = sourcePoseLine(words, true, refused);
        if (!made)
            return problem(refused);
        if (!names_.insert(made->name()).second)
            return problem("pose [" + made->name() + "] is described twice");
        // The vector owns the pose; this plain pointer stays good when the vector grows, since
        // only the unique_ptr moves.
        current_ = made.get();
        poses.push_back(std::move(made));
    }

    void field(const std::vector<std::string_view>& words)
    {
        const std::string key(words[0]);
        const std::string value = words.size() == 2 ? std::string(words[1]) : std::string();
        Vector3 v;
        if (key == "size" || key == "point") {
            if (words.size() != 4 || !sourceVector(words, 1, v))
                return problem(key + " takes <x y z>");
            // A false from the setter is reported as the pose's kind lacking that field, so badly
            // written numbers must be refused before this point.
            if (key == "size" ? !current_->setSize(v) : !addPoint(v))
                return problem("a " + std::string(poseKindName(current_->kind())) + " pose has no " + key);
            return;
        }
        if (words.size() != 2 || value.size() > KvPose::NAME_LIMIT)
            return problem(key + " takes one word of at most 127 characters");
        bool taken = false;
        if (key == "model")
            taken = current_->setObjectName(value.c_str(), false);
        else if (key == "animation")
            taken = current_->setAnimation(value.c_str(), false);
        else if (key == "face-animation")
            taken = current_->setFaceAnimation(value.c_str(), false);
        else if (key == "texture") {
            int32_t set = 0;
            const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), set);
            // The whole word must be the number: for 3x the conversion stops at x, before the end,
            // and the line is refused.
            if (error != std::errc() || stop != value.data() + value.size())
                return problem("texture takes a whole number");
            taken = current_->setTextureSet(set, false);
        } else
            return problem("unknown line [" + key + "]: size, model, animation, face-animation, texture or point");
        if (!taken)
            problem("a " + std::string(poseKindName(current_->kind())) + " pose has no " + key);
    }

    bool addPoint(const Vector3& point)
    {
        // Only two kinds are given points here, each in a member of its own; for other poses the
        // pointer stays null and field reports the problem.
        Vec3Array* points = nullptr;
        if (auto* model = dynamic_cast<KvPose_Model*>(current_))
            points = &model->trajectory;
        else if (auto* volume = dynamic_cast<KvPose_Volume*>(current_))
            points = &volume->points;
        if (!points)
            return false;
        points->points.push_back(point);
        return true;
    }

    void problem(const std::string& text) { problems_.push_back("line " + std::to_string(number_) + ": " + text); }

    std::vector<std::string>& problems_;
    std::set<std::string> names_;
    KvPose* current_ = nullptr;
    int32_t number_ = 0;
};

} // namespace

std::vector<std::unique_ptr<KvPose>> parsePlainPoses(std::string_view text, std::vector<std::string>& problems)
{
    PlainPoseParser parser(problems);
    forEachSourceLine(text, [&parser](int32_t number, const std::vector<std::string_view>& words) {
        parser.line(number, words);
    });
    return std::move(parser.poses);
}

SceneSourceResult compilePlainPoses(std::string_view text)
{
    SceneSourceResult result;
    const std::vector<std::unique_ptr<KvPose>> poses = parsePlainPoses(text, result.problems);
    // Printing goes ahead even when lines were refused, so written tells only whether the printing
    // worked; a caller must look at problems as well.
    result.written = printPoseSource(poses, result.bytes);
    if (!result.written)
        result.problems.push_back("a pose's point list is too long for one text line (at most 84 points)");
    return result;
}

} // namespace kv
