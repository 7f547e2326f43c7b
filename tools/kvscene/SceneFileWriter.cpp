#include "kvscene/SceneFileWriter.h"

#include "core/stream/FieldWriter.h"
#include "kvscene/SourceLines.h"
#include "scene/pose/ScenePoses.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

class SceneSourceParser {
public:
    SceneSourceParser(KvSceneDataInstance& scene, std::vector<std::string>& problems)
        : scene_(scene), problems_(problems)
    {
    }

    void line(int32_t number, const std::vector<std::string_view>& words)
    {
        number_ = number;
        if (words[0] == "scene")
            sceneName(words);
        else if (words[0] == "model" || words[0] == "sprite")
            placement(words);
        else if (words[0] == "pose")
            pose(words);
        else
            problem("unknown line [" + std::string(words[0]) + "]: scene, model, sprite or pose");
    }

    void finish()
    {
        if (!named_)
            problems_.push_back("no scene line names the scene");
    }

private:
    void problem(const std::string& text) { problems_.push_back("line " + std::to_string(number_) + ": " + text); }

    bool name(std::string_view word, ShortName& out)
    {
        if (word.size() > static_cast<size_t>(MAX_SHORT_NAME)) {
            problem("name [" + std::string(word) + "] is longer than 127 characters");
            return false;
        }
        out = makeShortName(word);
        return true;
    }

    void sceneName(const std::vector<std::string_view>& words)
    {
        if (named_)
            return problem("the scene is named twice");
        // A scene line with a problem of its own still names the scene.
        named_ = true;
        if (words.size() != 2)
            return problem("scene takes <name>");
        (void)name(words[1], scene_.name);
    }

    void placement(const std::vector<std::string_view>& words)
    {
        const std::string kind(words[0]);
        if (words.size() != 6)
            return problem(kind + " takes <instance> <" + kind + "data> <x y z>");
        ShortName instance {};
        ShortName data {};
        if (!name(words[1], instance) || !name(words[2], data))
            return;
        Vector3 at;
        if (!origin(words, 3, at))
            return problem(kind + " [" + std::string(words[1]) + "]: x y z are not three numbers");
        if (!instances_[kind].insert(std::string(words[1])).second)
            return problem(kind + " [" + std::string(words[1]) + "] is placed twice");
        if (kind == "model") {
            SceneModelRecord& record = scene_.models.emplace_back();
            record.name = instance;
            record.modelName = data;
            record.pose = PoseMatrix::translation(at);
        } else {
            SceneSpriteRecord& record = scene_.sprites.emplace_back();
            record.name = instance;
            record.spriteName = data;
            record.pose = PoseMatrix::translation(at);
        }
    }

    bool origin(const std::vector<std::string_view>& words, size_t first, Vector3& out)
    {
        return sourceVector(words, first, out);
    }

    void pose(const std::vector<std::string_view>& words)
    {
        std::string refused;
        std::unique_ptr<KvPose> made = sourcePoseLine(words, false, refused);
        if (!made)
            return problem(refused);
        if (!instances_["pose"].insert(made->name()).second)
            return problem("pose [" + made->name() + "] is placed twice");
        if (!scene_.poses)
            scene_.poses = std::make_unique<ScenePoses>();
        static_cast<ScenePoses&>(*scene_.poses).poses.push_back(std::move(made));
    }

    KvSceneDataInstance& scene_;
    std::vector<std::string>& problems_;
    std::map<std::string, std::set<std::string>> instances_;
    int32_t number_ = 0;
    bool named_ = false;
};

} // namespace

bool writeSceneFile(const KvSceneDataInstance& scene, MemoryStream& out)
{
    FieldWriter header(out);
    header(KvSceneDataInstance::MAGIC);
    if (header.failed() || writeShortName(out, scene.name) < 0)
        return false;
    FieldWriter models(out);
    models(static_cast<int32_t>(scene.models.size()));
    if (models.failed())
        return false;
    for (const SceneModelRecord& record : scene.models) {
        if (writeSceneModelRecord(out, record) < 0)
            return false;
    }
    FieldWriter sprites(out);
    sprites(static_cast<int32_t>(scene.sprites.size()));
    if (sprites.failed())
        return false;
    for (const SceneSpriteRecord& record : scene.sprites) {
        if (writeSceneSpriteRecord(out, record) < 0)
            return false;
    }
    // No light records; the poses; the empty visibility block: no areas, no
    // portals.
    FieldWriter counts(out);
    counts(int32_t {0})(static_cast<int32_t>(scene.poses ? scene.poses->count() : 0));
    if (counts.failed() || (scene.poses && scene.poses->write(out) < 0))
        return false;
    FieldWriter rest(out);
    rest(int32_t {0})(int32_t {0});
    return !rest.failed();
}

void parseSceneSource(std::string_view text, KvSceneDataInstance& scene, std::vector<std::string>& problems)
{
    SceneSourceParser parser(scene, problems);
    forEachSourceLine(text, [&parser](int32_t number, const std::vector<std::string_view>& words) {
        parser.line(number, words);
    });
    parser.finish();
}

SceneSourceResult compileSceneSource(std::string_view text)
{
    SceneSourceResult result;
    KvSceneDataInstance scene;
    parseSceneSource(text, scene, result.problems);
    result.written = writeSceneFile(scene, result.bytes);
    return result;
}

} // namespace kv
