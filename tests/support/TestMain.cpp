// The entry point of every test suite. Before any test runs it points the
// caches that GL drivers and the game keep (Mesa's compiled shaders above
// all) into the build tree, for this process and the games it starts: a
// test then never reads or writes the user's home, and its cost does not
// depend on what some other run left there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifndef KV_TEST_CACHE_DIR
#error "KV_TEST_CACHE_DIR names the build tree's cache folder for tests"
#endif

int main(int argc, char** argv)
{
    const std::string cache = KV_TEST_CACHE_DIR;
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("MESA_SHADER_CACHE_DIR", (cache + "/mesa_shader_cache").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
