// The commands on single objects of the current scene, named by link:
// moving them to waypoints, showing and hiding them (a model's elements
// too), restarting and pausing particle effects, linking one object to
// another and the voices of models. Dialogs, characters and the world call
// them; a link that names no object is refused, logged.
#include "app/GameCommands.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "sound/Sound.h"

namespace kv {

namespace {

// Logs the refusal and hands the logger's answer back, so that a command can refuse and return in
// one statement.
bool unsupported(const GameObject& object, const char* command)
{
    return logger().error("Object type [%s] (%s) not support %s command", gameObjectTypeName(object.type()),
        object.name().c_str(), command);
}

} // namespace

// Link 0 means no object and is answered without a lookup.
GameObject* GameCommands::objectOf(int32_t link)
{
    return link != 0 ? cores_.objects.object(link) : nullptr;
}

// The object's dynamic type picks the way to move it. Particles and models get the waypoint's pose
// from here, while a sound is passed on with the name alone.
bool GameCommands::teleport(int32_t link, const char* waypoint, float offset)
{
    GameObject* object = objectOf(link);
    if (!object)
        return logger().error("Can't teleport zero object");
    const std::string name = boundedName(waypoint);
    const KvPose* found = nullptr;
    if (dynamic_cast<Particle*>(object) || dynamic_cast<Model*>(object))
        found = scene_findWaypointIndex(name.c_str());
    // An unknown waypoint leaves the pose null; the name goes along with it, and the object's own
    // teleport decides the result.
    const PoseMatrix* pose = found ? &found->pose : nullptr;
    if (auto* particle = dynamic_cast<Particle*>(object))
        return particle->teleport(name, pose, offset);
    if (auto* model = dynamic_cast<Model*>(object))
        return model->teleportToWaypoint(name, pose, offset);
    if (auto* sound = dynamic_cast<Sound*>(object))
        return teleportSound(*sound, name.c_str());
    return unsupported(*object, "teleport");
}

// The element name matters only for models: particles and sprites are shown or hidden whole,
// whatever name is given.
bool GameCommands::customize(const char* element, int32_t link, bool show)
{
    GameObject* object = objectOf(link);
    if (!object)
        return logger().error("Can't customize zero object");
    if (auto* particle = dynamic_cast<Particle*>(object))
        return particle->setVisible(show);
    if (auto* sprite = dynamic_cast<Sprite*>(object))
        return sprite->setVisible(show);
    auto* model = dynamic_cast<Model*>(object);
    if (!model)
        return unsupported(*object, "customize");
    // A null or empty element name means the whole model.
    if (!element || !*element)
        return model->setVisible(show, -1.0f);
    return showElement(*model, boundedName(element), show);
}

bool GameCommands::showElement(Model& model, const std::string& name, bool show)
{
    const int32_t index = model.findElement(name);
    if (index < 0)
        return logger().error("Can't find element with name [%s] in model [%s] object [%s]", name.c_str(),
            model.dataName.c_str(), model.name().c_str());
    const bool shown = (model.element(index).flags & ModelElement::FLAG_SHOWN) != 0;
    // An element already in the wanted state counts as success and is left untouched.
    if (shown == show)
        return true;
    return model.setElementVisible(index, show);
}

bool GameCommands::resetObject(int32_t link)
{
    GameObject* object = objectOf(link);
    if (!object)
        return logger().error("Can't reset zero object");
    auto* particle = dynamic_cast<Particle*>(object);
    if (!particle)
        return unsupported(*object, "reset");
    particle->reset();
    return true;
}

bool GameCommands::playObject(int32_t link, bool play)
{
    GameObject* object = objectOf(link);
    if (!object)
        return logger().error("Can't change play for zero object");
    auto* particle = dynamic_cast<Particle*>(object);
    // Only particle effects play; the others answer as customize does.
    if (!particle)
        return unsupported(*object, "customize");
    return particle->setPaused(!play);
}

// Shows or hides the objects of one kind whose names contain the pattern: "lamp" takes both
// "lamp_01" and "streetlamp". An empty pattern matches nothing. The result is true once the scene
// and the kind are accepted, even if no object matched or a single change was refused.
bool GameCommands::setGroupVisibility(int32_t kind, const char* pattern, bool show)
{
    Scene* scene = currentScene();
    if (!scene || (kind != OBJECT_PARTICLE && kind != OBJECT_MODEL && kind != OBJECT_SPRITE))
        return false;
    const std::string fragment = boundedName(pattern);
    // Links are gathered first and applied afterwards, so the scene's lists are not being walked
    // while objects change. Each link is looked up again by customize, which refuses one whose
    // object has gone in the meantime.
    std::vector<int32_t> links;
    const auto take = [&](const GameObject* object) {
        if (object && !fragment.empty() && object->name().find(fragment) != std::string::npos)
            links.push_back(object->selfLink());
    };
    if (kind == OBJECT_PARTICLE)
        for (int32_t i = 0; i < scene->particleCount(); ++i)
            take(scene->particleAt(i));
    if (kind == OBJECT_MODEL)
        for (int32_t i = 0; i < scene->modelCount(); ++i)
            take(scene->modelAt(i));
    if (kind == OBJECT_SPRITE)
        for (int32_t i = 0; i < scene->spriteCount(); ++i)
            take(scene->spriteAt(i));
    for (const int32_t link : links)
        (void)customize(nullptr, link, show);
    return true;
}

// Ties the slave to a bone of the master at an offset. Master 0 unties it, and the offset and bone
// are then ignored.
bool GameCommands::linkObjects(const PoseMatrix* offset, int32_t slave, int32_t master, const char* bone)
{
    GameObject* object = objectOf(slave);
    if (!object)
        return logger().error("Can't link game objects: set slave model first");
    ParentLink& parent = object->parentLink;
    // Only link 0 unties; a nonzero link that names no object reaches parent.set as a null master.
    if (master == 0) {
        parent.parent = 0;
        parent.boneName.clear();
        return true;
    }
    // Without an offset, twelve zeros.
    PoseMatrix zero;
    // A missing offset stands for all zeros, not for an identity pose, so the rotation is
    // overwritten too.
    zero.rotation = Matrix3{};
    return parent.set(boundedName(bone).c_str(), objectOf(master), offset ? *offset : zero);
}

// Finds the model for the three voice commands; `command` only names the caller in the log. The
// cast gives null both for a missing object and for one that is not a model, so both get the same
// message.
Model* GameCommands::voiceModel(int32_t link, const char* command)
{
    // Only a model speaks; another object is no model to it.
    auto* model = dynamic_cast<Model*>(objectOf(link));
    if (!model)
        logger().error("%s: Can't find model link [%08X] object", command, static_cast<uint32_t>(link));
    return model;
}

bool GameCommands::object_voice(int32_t link, const char* voice)
{
    Model* model = voiceModel(link, "object_voice");
    // The model answers with a number, and only one above zero counts as success. A null voice is
    // passed as empty text.
    return model && model->voice(voice ? voice : "") > 0.0f;
}

bool GameCommands::test_voice(int32_t link)
{
    const Model* model = voiceModel(link, "test_voice");
    return model && model->test_voice();
}

bool GameCommands::stop_voice(int32_t link)
{
    Model* model = voiceModel(link, "stop_voice");
    if (!model)
        return false;
    model->stop_voice();
    return true;
}

} // namespace kv
