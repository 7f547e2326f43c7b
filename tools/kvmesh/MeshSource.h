// The text form of a mesh chunk, for tools and tests: a format line, then
// one line per vertex naming the components it sets.
//
//   # a comment
//   format 2
//   vertex position -0.5 0.5 0.5 color FFE04020 texcoord0 0 0
//
// Components: position, normal, binormal (three numbers), texcoord0,
// texcoord1, lightmap (two), weights (four), color and indices (eight
// hexadecimal digits, AARRGGBB and four index bytes from the highest). A
// component a vertex does not name stays zero; one its format lacks is an
// error. Numbers are read in the C locale whatever the user's is.
#pragma once

#include "render/device/mesh/KvMeshStream.h"

#include <memory>
#include <string>

namespace kv {

struct MeshSourceResult {
    std::unique_ptr<KvMeshStream> stream;
    // "line N: what is wrong" when there is no stream.
    std::string error;
};

MeshSourceResult parseMeshSource(const std::string& text);

// The chunk of a stream written to a file; false (with the reason in
// `error`) when it cannot be written.
bool writeMeshChunkFile(const KvMeshStream& stream, const std::string& path, std::string& error);

} // namespace kv
