// The rain map generator: the scene's models drawn from above within the
// setup's box, the images sampled on the map's grid, the map written to
// memory and refused as a file.
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "scene/kinds/KvRainMapData.h"
#include "scene/kinds/RainMapTracer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv {
namespace {

constexpr float GENERATE_MARGIN = 10.0f;
constexpr float GENERATE_CELL = static_cast<float>(RainMapGrid::CELL_UNITS);

// The smallest power of two not below `pixels`, at least 1; 0 beyond the
// largest image the tracer takes.
int32_t generateTextureSide(float pixels)
{
    if (!(pixels <= static_cast<float>(RainMapTracer::MAX_TEXTURE_SIDE)))
        return 0;
    const auto wanted = static_cast<int32_t>(pixels);
    int32_t side = 1;
    while (side < wanted)
        side <<= 1;
    return side;
}

// The scene's name is a script's choice and becomes the data file's name:
// it may not climb out of the rain folder, nor name another drive.
bool generateFileNameSafe(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

// Whole cells of 10 units: ceil(extent x 0.1).
float generateCells(float low, float high)
{
    return std::ceil((high - low) * 0.1f);
}

} // namespace

bool KvRainMapData::generate(KvRainMapData& data, const RainMapScene& scene)
{
    bool result = true;
    data.clear();
    RainMapTracer tracer(scene.target);
    tracer.setInspectionFolder(scene.inspectionFolder);

    Vector3 min = scene.low;
    Vector3 max = scene.high;
    const RainSetup& setup = data.setup;
    logger().info("Detected scene bounds:");
    logger().info("min(%.1f,%.1f,%.1f)", static_cast<double>(min.x), static_cast<double>(min.y), static_cast<double>(min.z));
    logger().info("max(%.1f,%.1f,%.1f)", static_cast<double>(max.x), static_cast<double>(max.y), static_cast<double>(max.z));
    logger().info("Reduce to user bounds:");
    logger().info("user_min(%.1f,%.1f,%.1f)", static_cast<double>(setup.boundsMin.x),
                  static_cast<double>(setup.boundsMin.y), static_cast<double>(setup.boundsMin.z));
    logger().info("user_max(%.1f,%.1f,%.1f)", static_cast<double>(setup.boundsMax.x),
                  static_cast<double>(setup.boundsMax.y), static_cast<double>(setup.boundsMax.z));
    for (int axis = 0; axis < 3; ++axis) {
        min[axis] = std::max(min[axis], setup.boundsMin[axis]);
        max[axis] = std::min(max[axis], setup.boundsMax[axis]);
    }
    logger().info("Generate rain for bounds:");
    logger().info("rain_min(%.1f,%.1f,%.1f)", static_cast<double>(min.x), static_cast<double>(min.y), static_cast<double>(min.z));
    logger().info("rain_max(%.1f,%.1f,%.1f)", static_cast<double>(max.x), static_cast<double>(max.y), static_cast<double>(max.z));
    // Nothing of the scene lies within the box (or the scene has no model):
    // there is no area to draw, and a negative size would be made into an
    // image of one pixel over nothing.
    if (!(max.x > min.x) || !(max.z > min.z) || !(max.y >= min.y))
        return logger().error("Can't generate rain map [%s]: the scene's bounds are empty within the rain setup's bounds",
                              data.name());

    const float centreX = (min.x + max.x) / 2.0f;
    const float centreZ = (min.z + max.z) / 2.0f;
    const float top = max.y + GENERATE_MARGIN;
    const float bottom = min.y - GENERATE_MARGIN;
    const float sizeX = generateCells(min.x, max.x) * GENERATE_CELL;
    const float sizeZ = generateCells(min.z, max.z) * GENERATE_CELL;
    const float n = static_cast<float>(setup.samplesPerUnit);
    const int32_t textureWidth = generateTextureSide(sizeX * n);
    const int32_t textureHeight = generateTextureSide(sizeZ * n);
    if (textureWidth == 0 || textureHeight == 0)
        return logger().error("Can't generate rain map [%s]: an area of %.1f x %.1f units at %i samples per unit "
                              "is more than %i pixels across",
                              data.name(), static_cast<double>(sizeX), static_cast<double>(sizeZ), setup.samplesPerUnit,
                              RainMapTracer::MAX_TEXTURE_SIDE);
    tracer.setArea(Vector3 {}, static_cast<float>(textureWidth) / sizeX, static_cast<float>(textureHeight) / sizeZ,
                   bottom);

    if (scene.target)
        scene.target->prepare(bottom);
    if (!tracer.initialize(textureWidth, textureHeight)) {
        tracer.release();
        return false;
    }
    if (!tracer.render(centreX, centreZ, sizeX, sizeZ, top, bottom)) {
        tracer.release();
        return logger().error("Can't render rain for scene [%s]", scene.name.c_str());
    }
    if (!importTracer(data, min, max, tracer)) {
        tracer.release();
        return logger().error("Can't import rain map from rain render tracer");
    }
    MemoryStream memory;
    if (data.write(memory, false) < 0)
        logger().error("Can't save rain map data to  RAM file");
    data.clear();

    const std::string path = scene.dataFolder + "/" + scene.name + ".raindata";
    if (!generateFileNameSafe(scene.name)) {
        logger().error("Can't open rain data [%s] file [%s]: the scene's name is no file name", data.name(), path.c_str());
        result = false;
    } else if (scene.dataFolder.empty() || !createPathDirectories(scene.dataFolder)) {
        logger().error("Can't open rain data [%s] file [%s]", data.name(), path.c_str());
        result = false;
    } else {
        // The release engine writes no data files. It refuses before the
        // file is opened, so that a map already there (the game's own) is
        // not cut to nothing.
        logger().error("Stream save not possible in release exe");
        logger().error("Can't save rain data [%s] to file [%s]", data.name(), path.c_str());
        result = false;
    }
    tracer.release();
    return result;
}

bool KvRainMapData::importTracer(KvRainMapData& data, const Vector3& min, const Vector3& max,
                                 const RainMapTracer& tracer)
{
    data.clear();
    const float width = generateCells(min.x, max.x);
    const float height = generateCells(min.z, max.z);
    if (!(width >= 0.0f && height >= 0.0f && width * height <= static_cast<float>(INT32_MAX / RainMapGrid::SQUARES_PER_CELL)))
        return false;
    RainMapGrid& grid = data.grid;
    grid.width = static_cast<int32_t>(width);
    grid.height = static_cast<int32_t>(height);
    grid.origin = Vector3 {(min.x + max.x) / 2.0f - 5.0f * width, min.y, (min.z + max.z) / 2.0f - 5.0f * height};
    grid.samplesPerUnit = data.setup.samplesPerUnit;
    return grid.importTracer(tracer);
}

bool RainMapGrid::importTracer(const RainMapTracer& tracer)
{
    return fill(origin, width, height, samplesPerUnit,
                [&tracer](float x, float z) { return tracer.heightAt(x, z); });
}

} // namespace kv
