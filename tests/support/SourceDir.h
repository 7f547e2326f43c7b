// The project's source folder, which ctest hands every test as
// KV_TEST_SOURCE_DIR; empty when a test runs without it.
#pragma once

#include <cstdlib>
#include <string>

namespace kv::test {

inline std::string sourceDir()
{
    const char* source = std::getenv("KV_TEST_SOURCE_DIR");
    return source ? source : "";
}

} // namespace kv::test
