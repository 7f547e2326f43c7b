#include "scene/Scene.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelContext.h"
#include "scene/SceneEvents.h"
#include "render/RenderCore.h"

#include <array>
#include <cmath>

namespace kv {

namespace {

constexpr double TWO_PI = 6.283185307179586;
// The default camera: three units before the origin, looking along +z.
constexpr float CAMERA_DISTANCE = 3.0f;
// 60 degrees high, 4:3, depth 1 to 10.
constexpr float NEAR_PLANE = 1.0f;
constexpr float FAR_PLANE = 10.0f;
constexpr float ASPECT = 4.0f / 3.0f;
constexpr float HALF_FIELD = 0.5235988f;
// The debug scene's water plane, below the cube.
constexpr std::array<float, 3> WATER_POINT {0.0f, -1.0f, 0.0f};
constexpr std::array<float, 3> WATER_NORMAL {0.0f, 1.0f, 0.0f};
// The cube leans towards the camera so three of its faces show.
constexpr float CUBE_TILT = -0.5f;

Matrix4 identity4()
{
    Matrix4 m;
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row][k] * b.m[k][column];
            out.m[row][column] = sum;
        }
    }
    return out;
}

RenderCamera defaultCamera()
{
    RenderCamera camera;
    camera.view = identity4();
    camera.view.m[3][2] = CAMERA_DISTANCE;
    camera.viewInverse = identity4();
    camera.viewInverse.m[3][2] = -CAMERA_DISTANCE;
    const float yScale = 1.0f / std::tan(HALF_FIELD);
    const float q = FAR_PLANE / (FAR_PLANE - NEAR_PLANE);
    camera.projection.m[0][0] = yScale / ASPECT;
    camera.projection.m[1][1] = yScale;
    camera.projection.m[2][2] = q;
    camera.projection.m[2][3] = 1.0f;
    camera.projection.m[3][2] = -q * NEAR_PLANE;
    camera.viewProjection = multiply(camera.view, camera.projection);
    camera.pose = PoseMatrix::translation(Vector3{0.0f, 0.0f, -CAMERA_DISTANCE});
    camera.kind = RENDER_CAMERA_KIND_BY_MODE;
    return camera;
}

// A turn by `yaw` about the vertical axis after the tilt towards the camera.
platform::GfxMatrix cubePlacement(float yaw)
{
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    const float cp = std::cos(CUBE_TILT);
    const float sp = std::sin(CUBE_TILT);
    platform::GfxMatrix around;
    around.m = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    platform::GfxMatrix tilt;
    tilt.m = {1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1};
    return platform::gfxMultiply(around, tilt);
}

} // namespace

Scene::Scene(std::string name, RenderCore* render, SceneEvents* events)
    : name_(std::move(name)), render_(render), events_(events)
{
    // The debug scene's one camera; a saved scene read back has it too.
    const RenderCamera camera = defaultCamera();
    cameras_.push_back(std::make_unique<SceneCamera>(DEFAULT_CAMERA, camera));
    currentCamera_ = 0;
    auto cube = std::make_unique<Model>(CUBE_CHUNK, PoseMatrix::identity());
    cube->addBone("top", PoseMatrix::translation(Vector3{0.0f, 0.5f, 0.0f}));
    objects_.push_back(std::move(cube));
    sprites_.push_back(Sprite{SCREEN_SPRITE});
    waypoints_.push_back(Waypoint{"start", WAYPOINT_POINT, PoseMatrix::translation(Vector3{0.0f, 0.0f, -1.0f})});
    waypoints_.push_back(Waypoint{"aim_cube", WAYPOINT_POINT, PoseMatrix::translation(Vector3{0.0f, 0.0f, -0.5f})});
    waypoints_.push_back(Waypoint{DEFAULT_CAMERA, WAYPOINT_CAMERA, camera.pose});
}

Scene::~Scene()
{
    release();
}

bool Scene::selectCamera(const std::string& name)
{
    for (size_t i = 0; i < cameras_.size(); ++i) {
        if (cameras_[i]->name() == name) {
            currentCamera_ = static_cast<int32_t>(i);
            return true;
        }
    }
    return logger().error("Can't find camera with name [%s] (scene [%s])", name.c_str(), name_.c_str());
}

bool Scene::push()
{
    if (pushed_)
        return logger().error("Can't push scene [%s]: Already on stack", name_.c_str());
    pushed_ = true;
    (void)pushSprites();
    if (!render_)
        return true;
    auto cube = std::make_unique<ModelContext>(*render_, cameras_[static_cast<size_t>(currentCamera_)]->camera());
    // A game without the chunk shows no cube; a bad chunk is logged.
    if (!cube->load(CUBE_CHUNK, CUBE_TEXTURE))
        return true;
    cube->setWorld(cubePlacement(0.0f));
    if (!cube->create(name_ + "/" + CUBE_CHUNK))
        return true; // logged: the queue is locked
    models_.push_back(std::move(cube));
    return true;
}

bool Scene::pop()
{
    pushed_ = false;
    (void)popSprites();
    // A model the queue cannot let go of now goes with its record's context.
    models_.clear();
    return true;
}

void Scene::release()
{
    (void)pop();
}

const RenderCamera* Scene::currentCamera() const
{
    if (currentCamera_ < 0 || currentCamera_ >= static_cast<int32_t>(cameras_.size()))
        return nullptr;
    return &cameras_[static_cast<size_t>(currentCamera_)]->camera();
}

void Scene::setCameraPose(const PoseMatrix& pose, const CurrentTime&)
{
    if (SceneCamera* camera = currentSceneCamera())
        camera->setPose(pose);
}

SceneCamera* Scene::currentSceneCamera()
{
    if (currentCamera_ < 0 || currentCamera_ >= static_cast<int32_t>(cameras_.size()))
        return nullptr;
    return cameras_[static_cast<size_t>(currentCamera_)].get();
}

void Scene::update(const CurrentTime&)
{
    if (SceneCamera* camera = currentSceneCamera())
        camera->update(objects_.empty() ? std::string() : objects_.front()->name(), events_);
    // The debug scene's water, a level plane below the cube, reports its
    // plane as a water model does; the renderer reflects the scene in it.
    if (render_)
        (void)render_->setMirrorPlane(WATER_POINT, WATER_NORMAL); // false without a mirror target
}

Model* Scene::findModel(const std::string& name)
{
    for (const auto& object : objects_)
        if (object->name() == name)
            return object.get();
    return nullptr;
}

bool Scene::pushSprites()
{
    traceStandIn("scene: push sprites");
    for (Sprite& sprite : sprites_)
        sprite.pushed = true;
    return true;
}

bool Scene::popSprites()
{
    traceStandIn("scene: pop sprites");
    for (Sprite& sprite : sprites_)
        sprite.pushed = false;
    return true;
}

int32_t Scene::pushedSpriteCount() const
{
    int32_t count = 0;
    for (const Sprite& sprite : sprites_)
        count += sprite.pushed ? 1 : 0;
    return count;
}

const PoseMatrix* Scene::findWaypoint(const std::string& name) const
{
    for (const Waypoint& waypoint : waypoints_)
        if (waypoint.name == name)
            return &waypoint.pose;
    return nullptr;
}

const PoseMatrix* Scene::findWaypointOfKind(int32_t kind, const std::string& name) const
{
    for (const Waypoint& waypoint : waypoints_)
        if (waypoint.kind == kind && waypoint.name == name)
            return &waypoint.pose;
    return nullptr;
}

bool Scene::setDefaultLightSet(const std::string& name, int32_t)
{
    if (name != DEFAULT_LIGHT_SET)
        return logger().error("Can't set default scene lightset to [%s]: LightSet not found", name.c_str());
    lightSet_ = name;
    return true;
}

bool Scene::generateRainMap()
{
    return logger().error("Can't generate rain map [%s]: Create rain map setup file first", name_.c_str());
}

void Scene::setMainCharacter(Model* model)
{
    if (mainCharacter_)
        mainCharacter_->setMainCharacter(false);
    mainCharacter_ = model;
    if (model)
        model->setMainCharacter(true);
}

void Scene::renderUpdate(const CurrentTime& time)
{
    const double turn = std::fmod(time.game.time, CUBE_TURN_SECONDS) / CUBE_TURN_SECONDS;
    for (const auto& model : models_)
        model->setWorld(cubePlacement(static_cast<float>(turn * TWO_PI)));
}

void Scene::invalidateModels()
{
    for (const auto& model : models_)
        model->invalidate();
}

} // namespace kv
