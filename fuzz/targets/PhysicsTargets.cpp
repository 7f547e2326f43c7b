// Physics data: a physics model's header (.fh4) and data (.fx4) files, read
// as the physics model manager reads them, and a surface source, imported
// and compiled as the surface manager does. What a reader takes is then used
// the way the engine would: every actor looked up by name, the description
// exported, the surface written in its compiled form.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "character/PhysicsModelData.h"
#include "character/PhysicsSurface.h"
#include "character/SurfaceSource.h"
#include "core/util/TextLines.h"
#include "core/xml/XmlTag.h"
#include "kvphys/PhysFileWriter.h"

#include <string>

namespace kv::fuzz {
namespace {

// A keeper's body: a cloth cape on a capsule pelvis, a box chest and a
// sphere head, two joints, each actor with a little geometry.
constexpr const char* FUZZ_BODY_SOURCE = R"(
actor pelvis capsule
bone bip01
mass 12
at 0 1 0
height 0.6
radius 0.2
material flesh
flag controller
vertex 0 0 0
vertex 1 0 0
face 0 1 0
actor chest box
bone bip01 spine
size 0.4 0.5 0.3
material cloth
material flesh
flag modelLink
vertex 0 1 0
actor head sphere
bone bip01 head
radius 0.12
actor cape cloth
flag cloth
vertex 0 1 1
joint spine fixed pelvis chest
anchor 0 1.2 0
joint neck prismatic chest head
axis 0 1 0
break 100 50
)";

tools::PhysModelFields fuzzBody()
{
    tools::PhysModelFields model;
    std::string error;
    if (!tools::parsePhysSource(FUZZ_BODY_SOURCE, model, error))
        __builtin_trap();
    // The cape's cloth arrays.
    model.actors.back().clothPoses.resize(2);
    model.actors.back().clothPoints = {{0, 1, 1}, {0, 0.5f, 1}};
    return model;
}

void useDescription(const KvPhysicsModelData& model)
{
    for (size_t i = 0; i < model.rigits.size(); ++i) {
        const KvPhysicsRigit& rigit = *model.rigits[i];
        if (rigit.name.size() > KvPhysicsRigit::MAX_NAME || rigit.bone.size() > KvPhysicsRigit::MAX_NAME)
            __builtin_trap();
        const int32_t found = model.findActor(rigit.name);
        if (found < 0 || static_cast<size_t>(found) > i)
            __builtin_trap();
        (void)rigit.dimension0();
        (void)rigit.dimension2();
    }
    XmlTag root("physics-model");
    model.exportXml(root);
}

} // namespace

void fuzzPhysicsHeader(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    KvPhysicsModelData model;
    if (!model.readHeader(stream, "fuzz"))
        return;
    useDescription(model);
}

void fuzzPhysicsData(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream header;
    if (tools::writePhysHeader(header, fuzzBody()) < 0)
        __builtin_trap();
    (void)header.setPosition(0);
    KvPhysicsModelData model;
    if (!model.readHeader(header, "fuzz"))
        __builtin_trap();
    MemoryStream stream = input.stream();
    if (model.readData(stream, 0) < 0)
        return;
    for (const auto& rigit : model.rigits)
        if ((rigit->flags & KvPhysicsRigit::RIGIT_FLAG_CLOTH) == 0 && !rigit->clothPoints.empty())
            __builtin_trap();
    useDescription(model);
    model.checkActorData();
}

void fuzzSurfaceSource(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    TextLines lines;
    splitTextLines(lines, std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), false);
    PhysicsSurface surface = PhysicsSurface::named("fuzz");
    if (!importSurfaceLines(lines.lines, "surfaces/sand.txt", surface))
        return;
    MemoryStream compiled;
    if (surface.writeCompiled(compiled) < 0)
        __builtin_trap();
}

int32_t writePhysicsHeaderSeed(DataStream& out) { return tools::writePhysHeader(out, fuzzBody()); }

int32_t writePhysicsDataSeed(DataStream& out) { return tools::writePhysData(out, fuzzBody()); }

int32_t writeSurfaceSourceSeed(DataStream& out)
{
    static constexpr char SOURCE[] = "[surface]\r\nname=sand\r\ndynamicFriction=0.5\r\nstaticFriction= 0.75\r\n"
                                     "Restitution=0.25\r\nrestitution=max\r\nfriction=multiply\r\nSpring=true\r\n"
                                     "spring_spring=10\r\nspring_damper=2\r\nspring_value=0.5\r\nAnysotropic=true\r\n"
                                     "dynamicFrictionV=0.125\r\nstaticFrictionV=0.375\r\ndirOfAnysotropyX=0\r\n"
                                     "dirOfAnysotropyY=0\r\ndirOfAnysotropyZ=1\r\n";
    return out.write(SOURCE, static_cast<int32_t>(sizeof(SOURCE) - 1));
}

} // namespace kv::fuzz
