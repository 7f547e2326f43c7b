// The visibility records: a scene's areas-and-portals block (scene data and
// saves), the saved registry with its registrations, and a camera's
// visibility data. What was read is then used the way a frame uses it (an
// object registers and moves, the camera walks the portals) and written
// again.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/volume/IntersectionSphere.h"
#include "model/VisibilityClient.h"
#include "scene/pvs/PVSData.h"
#include "scene/pvs/ScenePVS.h"

#include <string>
#include <vector>

namespace kv::fuzz {
namespace {

// A small visibility client with two parts that share one sphere, so the targets can register and
// move an object without loading a model. Its index starts at -1 and changes only through
// setVisibilityIndex.
class FuzzVisibilityObject final : public VisibilityClient {
public:
    FuzzVisibilityObject(std::string name, int32_t link) : name_(std::move(name)), link_(link)
    {
        // z = -2 is the plane where the first two rooms of buildVisibilityRooms meet, so the
        // sphere sits in the doorway rather than inside one room.
        volume_.setPoseUniform(PoseMatrix::translation({0.0f, 0.0f, -2.0f}), 0.5f);
    }
    VisibilityKind visibilityKind() const override { return VisibilityKind::MODEL; }
    const char* visibilityTypeName() const override { return "Model"; }
    const std::string& visibilityName() const override { return name_; }
    int32_t visibilityLink() const override { return link_; }
    int32_t visibilityPartCount() const override { return 2; }
    // The part number is ignored. The pointer leads into this object, so it is valid only as long
    // as the object lives.
    const Intersection* visibilityPartVolume(int32_t) const override { return &volume_; }
    int32_t visibilityIndex() const override { return index_; }
    void setVisibilityIndex(int32_t index) override { index_ = index; }
    bool visibilityAnimating() const override { return false; }

private:
    std::string name_;
    int32_t link_;
    IntersectionSphere volume_;
    int32_t index_ = -1;
};

IntersectionOBBox visibilityBoxAt(const Vector3& centre, const Vector3& halfExtents)
{
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation(centre), halfExtents);
    return box;
}

// Two rooms along -z joined by a door, a third behind a second opening.
void buildVisibilityRooms(ScenePVS& pvs)
{
    const char* const names[] = {"tower", "stairs", "cellar"};
    for (int32_t i = 0; i < 3; ++i) {
        ScenePVSArea area;
        area.name = names[i];
        // Centres at z = 0, -4 and -8 with half extents of 2 make neighbouring rooms touch at z =
        // -2 and z = -6, where the portals are placed below.
        area.boxes.push_back(visibilityBoxAt({0.0f, 0.0f, -4.0f * static_cast<float>(i)}, {2.0f, 2.0f, 2.0f}));
        // Portal i joins areas i and i + 1, so the lists are {0}, {0, 1} and {1}. They must agree
        // with the sides set on the portals below.
        area.portals = i == 1 ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{i == 0 ? 0 : 1};
        pvs.addArea(std::move(area));
    }
    // The same name as the object walkVisibility registers.
    pvs.areas()[1].hidingObjects.emplace_back();
    pvs.areas()[1].hidingObjects.back().setName("keeper");
    for (int32_t i = 0; i < 2; ++i) {
        ScenePVSPortal portal;
        portal.name = i == 0 ? "door" : "trapdoor";
        // Thin boxes on the shared faces: z = -2 for portal 0 and -2 - 4 = -6 for portal 1.
        portal.box = visibilityBoxAt({0.0f, 0.0f, -2.0f - 4.0f * static_cast<float>(i)}, {1.0f, 1.0f, 0.05f});
        portal.sides[0].area = i;
        portal.sides[1].area = i + 1;
        if (i == 0)
            portal.attachedObject.setName("door");
        pvs.addPortal(std::move(portal));
    }
}

// The common last step of the three targets. Results are dropped because arbitrary input may make
// any of these calls fail; the run only has to get through them. The camera data must already be
// fitted to a scene or read from the input.
void walkVisibility(ScenePVS& pvs, PVSData& data)
{
    FuzzVisibilityObject keeper("keeper", 3);
    (void)pvs.registerObject(keeper);
    pvs.updateObject(keeper, true);
    // In the built rooms these are the first room, the second room and a point far outside, since
    // the rooms reach only from x = -2 to 2. Each view looks along -z, the direction of the
    // openings.
    const Vector3 spots[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -4.0f}, {40.0f, 0.0f, 0.0f}};
    for (const Vector3& spot : spots)
        data.update(pvs, {spot, {0.0f, 0.0f, -1.0f}, nullptr});
    (void)pvs.partVisible(keeper, 1);
    // The object leaves before the writes, so what is saved is a registry that has just lost a
    // registration.
    pvs.unregisterObject(keeper);
    MemoryStream saved;
    (void)pvs.write(saved);
    (void)data.write(saved);
}

} // namespace

void fuzzVisibilityAreas(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    ScenePVS data;
    if (data.readAreasAndPortals(stream) < 0)
        return;
    ScenePVS scene;
    // The walk runs on a copy, which puts copyFrom through the same input as the reader.
    scene.copyFrom(data);
    PVSData camera;
    // Has to follow the copy, as the scene holds none of the read areas before it.
    camera.fitToScene(scene);
    walkVisibility(scene, camera);
}

void fuzzVisibilityRegistry(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    ScenePVS scene;
    if (scene.read(stream) < 0)
        return;
    PVSData camera;
    camera.fitToScene(scene);
    walkVisibility(scene, camera);
}

// The reverse of the other two targets: the bytes give the camera's data and the scene is the
// fixed set of three rooms.
void fuzzVisibilityData(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    PVSData camera;
    if (camera.read(stream) < 0)
        return;
    // Taken as stored: the scene's own areas may be more or fewer.
    ScenePVS scene;
    buildVisibilityRooms(scene);
    walkVisibility(scene, camera);
}

int32_t writeVisibilityAreasSeed(DataStream& out)
{
    ScenePVS scene;
    buildVisibilityRooms(scene);
    return scene.writeAreasAndPortals(out);
}

int32_t writeVisibilityRegistrySeed(DataStream& out)
{
    ScenePVS scene;
    buildVisibilityRooms(scene);
    FuzzVisibilityObject gone("gone", 2);
    FuzzVisibilityObject keeper("keeper", 3);
    (void)scene.registerObject(gone);
    (void)scene.registerObject(keeper);
    // Removing the first of two registrations makes the seed cover a registry that an object has
    // left while a later one stays.
    scene.unregisterObject(gone);
    return scene.write(out);
}

int32_t writeVisibilityDataSeed(DataStream& out)
{
    ScenePVS scene;
    buildVisibilityRooms(scene);
    PVSData camera;
    camera.fitToScene(scene);
    // One update from the middle room, so the seed holds more than freshly fitted data.
    camera.update(scene, {{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, -1.0f}, nullptr});
    return camera.write(out);
}

} // namespace kv::fuzz
