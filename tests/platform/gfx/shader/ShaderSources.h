// Assembles test programs from shader assembly, constant table included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

// The compiled program; fails the running test (empty result) when the
// source does not assemble.
std::vector<uint8_t> assembleShader(const std::string& source);

// A vertex program that declares `declarations` ("//!" lines without the
// prefix, one per entry) and reads c0 so that it assembles.
std::vector<uint8_t> vertexShaderDeclaring(const std::vector<std::string>& declarations);
std::vector<uint8_t> pixelShaderDeclaring(const std::vector<std::string>& declarations);

} // namespace kv::test
