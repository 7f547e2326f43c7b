// Configuring the project where a dependency is missing stops with the Debian
// package to install, before anything is compiled or linked.
#include "platform/process/Process.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Runs CMake's configure step once per case, each with a different dependency hidden, and checks
// the exit status and the printed message. A case hides its dependency through extra options or
// through PKG_CONFIG_LIBDIR. The output goes to a file, is reduced to single blanks, and is then
// searched for the case's message.
struct ConfigureCase {
    const char* what;
    std::vector<std::string> options;
    const char* pkgConfigLibdir; // null keeps pkg-config's own folders
    const char* message;
};

TEST(Configure, AMissingDependencyNamesItsPackage)
{
    test::TempDir empty;
    // No package file is put under this path, so pkg-config finds nothing there. The cases keep a
    // pointer into this string, so it must outlive them.
    const std::string noPackages = empty.file("pkgconfig");
    const ConfigureCase cases[] = {
        {"MojoShader, found by its header and library", {"-DCMAKE_DISABLE_FIND_PACKAGE_MojoShader=ON"}, nullptr,
         "MojoShader was not found. Install the Debian package(s): libmojoshader-dev"},
        {"a package found through pkg-config", {}, noPackages.c_str(),
         "Lua 5.1 was not found. Install the Debian package(s): liblua5.1-0-dev"},
        {"libsquish, found by its header and library", {"-DSQUISH_INCLUDE_DIR=" + noPackages}, nullptr,
         "libsquish was not found. Install the Debian package(s): libsquish-dev"},
    };
    for (const ConfigureCase& c : cases) {
        // A fresh build folder for each case: CMake caches what it finds, and a shared cache could
        // hide the next missing dependency.
        test::TempDir build;
        test::ScopedEnvironment environment;
        environment.set("PKG_CONFIG_LIBDIR", c.pkgConfigLibdir);
        std::vector<std::string> arguments = {"-S", KV_SOURCE_DIR, "-B", build.file("tree"), "-G", KV_CMAKE_GENERATOR,
                                              "-DKV_BUILD_TESTS=OFF", "-DKV_BUILD_BENCH=OFF"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        EXPECT_NE(platform::runProgram(KV_CMAKE_COMMAND, arguments, build.file("output.txt")), 0) << c.what;
        std::string output = build.read("output.txt");
        // CMake wraps its messages; the words are what count.
        for (char& character : output)
            character = character == '\n' ? ' ' : character;
        // Runs of blanks shrink to one, so "was", a line break, two blanks and "not" become "was
        // not".
        std::string squeezed;
        for (const char character : output) {
            if (character != ' ' || squeezed.empty() || squeezed.back() != ' ')
                squeezed += character;
        }
        EXPECT_NE(squeezed.find(c.message), std::string::npos) << c.what << "\n" << build.read("output.txt");
    }
}

} // namespace
} // namespace kv
