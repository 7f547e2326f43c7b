// The entry point of every test suite. Before any test runs it points the
// caches that GL drivers and the game keep (Mesa's compiled shaders above
// all) into the build tree, for this process and the games it starts: a
// test then never reads or writes the user's home, and its cost does not
// depend on what some other run left there. $KV_TEST_CACHE_DIR names
// another folder of the project's (scripts/test-all.sh gives every build's
// tests one, so the sanitized tests find the shaders the release tests
// compiled).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef KV_TEST_CACHE_DIR
#error "KV_TEST_CACHE_DIR names the build tree's cache folder for tests"
#endif

int main(int argc, char** argv)
{
    const char* chosen = std::getenv("KV_TEST_CACHE_DIR");
    const std::string cache = chosen != nullptr && *chosen != '\0' ? chosen : KV_TEST_CACHE_DIR;
    // Mesa makes only the last folder of its cache's path: without the
    // folder above it, it silently caches nothing and every test compiles
    // every shader again.
    std::error_code error;
    std::filesystem::create_directories(cache, error);
    if (error) {
        std::fprintf(stderr, "cannot make the tests' cache folder %s: %s\n", cache.c_str(), error.message().c_str());
        return 1;
    }
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("MESA_SHADER_CACHE_DIR", (cache + "/mesa_shader_cache").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // ctest runs a suite by its filter: one that matches nothing (a renamed
    // suite, a stale list) must not pass having run nothing.
    if (result == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matches the filter '%s'\n", GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return result;
}
