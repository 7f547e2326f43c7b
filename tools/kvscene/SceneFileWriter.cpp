/*
 * Reads a scene description line by line into a KvSceneDataInstance and writes such an instance as
 * scene data bytes. The parser sends a line to the light lines, the area lines or its own handlers
 * by its first word, and keeps going after a problem so that one run reports as many as it can.
 * Lights and areas are gathered by helpers and reach the scene in finish(), which therefore has to
 * follow the last line. The writer puts down counted sections in a fixed order, with a count of 0
 * standing for a section the scene does not have.
 */
#include "kvscene/SceneFileWriter.h"

#include "common/ModelRuleLines.h"
#include "core/stream/FieldWriter.h"
#include "kvscene/PlainAreaSource.h"
#include "kvscene/PlainLightSource.h"
#include "kvscene/SourceLines.h"
#include "scene/light/SceneLights.h"
#include "scene/pose/ScenePoses.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

// Holds the state that spans lines: whether the scene is named, which instance names are taken and
// which model the property lines belong to. It keeps references to the scene and the problem list,
// so both must outlive it. A refused line adds a problem and no record, and its instance name
// stays free for a later line.
class SceneSourceParser {
public:
    SceneSourceParser(KvSceneDataInstance& scene, std::vector<std::string>& problems)
        : scene_(scene), problems_(problems), lights_(problems), areas_(problems)
    {
    }

    // The words must not be empty, since words[0] is read unchecked; forEachSourceLine passes on
    // no empty list. The order of the tests matters: light lines are taken first, and a property
    // line has to return before lastModel_ is reset, or a second rule after a model would find no
    // model.
    void line(int32_t number, const std::vector<std::string_view>& words)
    {
        number_ = number;
        if (PlainLightLines::takes(words[0]))
            return lights_.line(number, words);
        // A light's lines end at the first line of another kind.
        lights_.close();
        if (words[0] == "rule" || words[0] == "texture-set")
            return modelProperty(words);
        // A model's property lines end at the first line of another kind.
        lastModel_ = -1;
        if (words[0] == "scene")
            sceneName(words);
        else if (words[0] == "model" || words[0] == "sprite")
            placement(words);
        else if (words[0] == "pose")
            pose(words);
        else if (PlainAreaLines::takes(words[0]))
            areas_.line(number, words);
        else
            problem("unknown line [" + std::string(words[0]) +
                    "]: scene, model, rule, texture-set, sprite, pose, light, area, portal, exclude or hide");
    }

    // Moves the gathered areas and lights into the scene and makes the checks that need the whole
    // source. The scene's name may come after the lights in the text, so the length of their
    // combined names can only be judged here.
    void finish()
    {
        if (!named_)
            problems_.push_back("no scene line names the scene");
        scene_.visibility = areas_.take();
        std::vector<std::unique_ptr<KvLight>> lights = lights_.take();
        if (lights.empty())
            return;
        // The engine names each light's data and the light itself after the
        // scene; a name that does not fit would make no light.
        const std::string_view scene = shortNameView(scene_.name);
        for (const std::unique_ptr<KvLight>& light : lights) {
            const std::string name = sceneLightName(scene, light->id);
            // With the scene harbour (7 characters) and the dot, an id of 119 characters gives 127
            // and fits; one of 120 gives 128 and is reported. The light is stored either way.
            if (name.size() > static_cast<size_t>(MAX_SHORT_NAME))
                problems_.push_back("light [" + light->id + "]: its name in the scene, [" + name +
                                    "], is longer than 127 characters");
        }
        auto stored = std::make_unique<SceneLights>();
        stored->lights = std::move(lights);
        scene_.lights = std::move(stored);
    }

private:
    void problem(const std::string& text) { problems_.push_back("line " + std::to_string(number_) + ": " + text); }

    // Copies a word into a fixed-size name; 127 characters pass, 128 are refused. On refusal the
    // target is left as it was and the problem is already reported, so callers just return.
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
        // Since named_ is already set, a malformed scene line brings this one problem and not also
        // the one in finish() about a missing name.
        if (words.size() != 2)
            return problem("scene takes <name>");
        (void)name(words[1], scene_.name);
    }

    void placement(const std::vector<std::string_view>& words)
    {
        const std::string kind(words[0]);
        // Six words are the kind, the instance, the data name and three numbers, so the point
        // starts at words[3].
        if (words.size() != 6)
            return problem(kind + " takes <instance> <" + kind + "data> <x y z>");
        ShortName instance {};
        ShortName data {};
        if (!name(words[1], instance) || !name(words[2], data))
            return;
        Vector3 at;
        if (!origin(words, 3, at))
            return problem(kind + " [" + std::string(words[1]) + "]: x y z are not three numbers");
        // The names are kept by kind, so a model and a sprite may share one while two models may
        // not. The insert comes after the other checks, so a line refused earlier does not make
        // its corrected repeat a duplicate.
        if (!instances_[kind].insert(std::string(words[1])).second)
            return problem(kind + " [" + std::string(words[1]) + "] is placed twice");
        if (kind == "model") {
            SceneModelRecord& record = scene_.models.emplace_back();
            // An index, not a pointer, because adding further models may move the records. The
            // first model gets 0, which is why -1 can stand for none.
            lastModel_ = static_cast<int32_t>(scene_.models.size()) - 1;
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

    // A rule or the texture set of the model placed by the model line just
    // before (its property lines between).
    void modelProperty(const std::vector<std::string_view>& words)
    {
        // Also reached when the model line just before was refused: lastModel_ was reset before
        // that line was handled, so its rules are reported and do not land on an earlier model.
        if (lastModel_ < 0)
            return problem(std::string(words[0]) + " follows no model line");
        ModelProperty& property = scene_.models[static_cast<size_t>(lastModel_)].properties;
        const std::string refused = words[0] == "rule" ? tools::takeModelRuleLine(words, property)
                                                       : tools::takeTextureSetLine(words, property);
        if (!refused.empty())
            problem(refused);
    }

    bool origin(const std::vector<std::string_view>& words, size_t first, Vector3& out)
    {
        return sourceVector(words, first, out);
    }

    // Turning is not allowed here, so a pose line has exactly six words. The name is checked
    // against the scene's poses of whatever kind, as they share one set: a Trigger and a Point
    // cannot both be called door.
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
        // The cast relies on scene_.poses being a ScenePoses. That holds for the one made just
        // above; a scene passed in with poses already set must hold the same type.
        static_cast<ScenePoses&>(*scene_.poses).poses.push_back(std::move(made));
    }

    KvSceneDataInstance& scene_;
    std::vector<std::string>& problems_;
    PlainLightLines lights_;
    PlainAreaLines areas_;
    std::map<std::string, std::set<std::string>> instances_;
    int32_t number_ = 0;
    bool named_ = false;
    // The model record the property lines apply to; -1 when the line before
    // placed none.
    int32_t lastModel_ = -1;
};

} // namespace

// Sections follow one another without any offsets, so their order and counts are what a reader has
// to go by. A failure returns at once and leaves the bytes written so far in the stream, so the
// caller must drop them on false.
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
    // The light records; the poses; the areas and portals (an empty block,
    // two counts 0, when there are none).
    FieldWriter lights(out);
    // The count is written even when the scene has no lights, and no records follow a 0. The poses
    // below work the same way.
    lights(static_cast<int32_t>(scene.lights ? scene.lights->count() : 0));
    if (lights.failed() || (scene.lights && scene.lights->write(out) < 0))
        return false;
    FieldWriter poses(out);
    poses(static_cast<int32_t>(scene.poses ? scene.poses->count() : 0));
    if (poses.failed() || (scene.poses && scene.poses->write(out) < 0))
        return false;
    if (scene.visibility)
        return scene.visibility->write(out) >= 0;
    // Two 32-bit zeros, 8 bytes, take the place of the visibility block.
    FieldWriter rest(out);
    rest(int32_t {0})(int32_t {0});
    return !rest.failed();
}

// The problems are appended to the list given. The lines come in source order, then finish() adds
// those about the scene as a whole, which carry no line number from here.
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
    // Tells whether the bytes could be made, not whether the source was free of problems; a caller
    // has to look at both.
    result.written = writeSceneFile(scene, result.bytes);
    return result;
}

} // namespace kv
