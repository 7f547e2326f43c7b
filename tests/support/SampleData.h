// The sample game's data as the project's own writers store it, for tests
// that draw or load what the sample ships. A suite that includes this links
// the mesh writer and defines KV_SAMPLES_DIR.
#pragma once

#include "core/stream/MemoryStream.h"
#include "kvmesh/MeshSource.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kv::test {

// A text file of the sample's sources, by its path under samples/demo/.
inline std::string sampleText(const std::string& path)
{
    std::ifstream file(std::string(KV_SAMPLES_DIR) + "/demo/" + path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The sample's mesh chunk `name` (meshes/<name>.mesh) as kvmesh writes it.
inline std::string sampleMeshChunk(const std::string& name)
{
    MeshSourceResult parsed = parseMeshSource(sampleText("meshes/" + name + ".mesh"));
    EXPECT_NE(parsed.stream, nullptr) << parsed.error;
    if (!parsed.stream)
        return {};
    MemoryStream out;
    EXPECT_GT(KvMeshStream::writeChunk(*parsed.stream, out), 0);
    return contentsOf(out);
}

} // namespace kv::test
