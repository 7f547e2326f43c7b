#include "kvscene/PlainPoseSource.h"

#include "kvscene/PoseRecordWriter.h"
#include "scene/pose/KvPose.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseVolume.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace kv {
namespace {

std::vector<std::string_view> plainPoseWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// from_chars reads numbers the same whatever the process locale.
bool plainPoseNumber(std::string_view word, float& value)
{
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

bool plainPoseVector(const std::vector<std::string_view>& words, size_t first, Vector3& out)
{
    return words.size() >= first + 3 && plainPoseNumber(words[first], out.x) &&
           plainPoseNumber(words[first + 1], out.y) && plainPoseNumber(words[first + 2], out.z);
}

class PlainPoseParser {
public:
    explicit PlainPoseParser(std::vector<std::string>& problems) : problems_(problems) {}

    void line(int32_t number, std::string_view text)
    {
        number_ = number;
        const std::vector<std::string_view> words = plainPoseWords(text);
        if (words.empty() || words[0].front() == '#')
            return;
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
        current_ = nullptr;
        if (words.size() != 6 && !(words.size() == 8 && words[6] == "turn"))
            return problem("pose takes <kind> <name> <x y z> [turn <degrees>]");
        const std::string kindName(words[1]);
        const std::string name(words[2]);
        const int32_t kind = poseKindByName(kindName);
        if (kind < 0 || kind >= KVPOSE_KIND_COUNT)
            return problem("pose [" + name + "]: unknown kind [" + kindName + "]");
        if (name.size() > KvPose::NAME_LIMIT)
            return problem("name [" + name + "] is longer than 127 characters");
        PoseMatrix placement;
        if (!plainPoseVector(words, 3, placement.origin))
            return problem("pose [" + name + "]: x y z are not three numbers");
        float degrees = 0.0f;
        if (words.size() == 8 && !plainPoseNumber(words[7], degrees))
            return problem("pose [" + name + "]: turn is not a number");
        if (!names_.insert(name).second)
            return problem("pose [" + name + "] is described twice");
        std::unique_ptr<KvPose> made = KvPose::create(kind);
        if (!made)
            return problem("pose [" + name + "]: the pose family makes no " + kindName);
        constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
        placement.rotation = PoseMatrix::fromAxisAngle(degrees * DEGREES_TO_RADIANS, Vector3{0.0f, 1.0f, 0.0f});
        made->setName(name);
        made->pose = placement;
        current_ = made.get();
        poses.push_back(std::move(made));
    }

    void field(const std::vector<std::string_view>& words)
    {
        const std::string key(words[0]);
        const std::string value = words.size() == 2 ? std::string(words[1]) : std::string();
        Vector3 v;
        if (key == "size" || key == "point") {
            if (words.size() != 4 || !plainPoseVector(words, 1, v))
                return problem(key + " takes <x y z>");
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
    int32_t number = 0;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        parser.line(++number, text.substr(at, end - at));
        at = end + 1;
    }
    return std::move(parser.poses);
}

SceneSourceResult compilePlainPoses(std::string_view text)
{
    SceneSourceResult result;
    const std::vector<std::unique_ptr<KvPose>> poses = parsePlainPoses(text, result.problems);
    result.written = printPoseSource(poses, result.bytes);
    if (!result.written)
        result.problems.push_back("a pose's point list is too long for one text line (at most 84 points)");
    return result;
}

} // namespace kv
