// Shader packages for tests, made the way the shader tool makes the default
// one: every key of the package list, in that list's order, each holding a
// tiny program of its kind with one declared constant. Keys may be left out
// to show what a missing program does.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kv::test {

// The tiny programs: a vertex program that places positions by
// mWorldViewProjection (c0) and a pixel program that writes vColorMain (c0).
const std::vector<uint8_t>& tinyVertexProgram();
const std::vector<uint8_t>& tinyPixelProgram();
// Assembles `source`; fails the test when it does not assemble.
std::vector<uint8_t> assembleProgram(const std::string& source);

// Writes the package file at `path` without the keys in `leftOut`; false
// (with a failure) when it cannot be written.
bool writeTestShaderPackage(const std::string& path, const std::set<std::string>& leftOut = {});

} // namespace kv::test
