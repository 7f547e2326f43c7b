# Compile options shared by every target of the project.
add_library(kv_options INTERFACE)
target_compile_options(kv_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
if(KV_WERROR)
  target_compile_options(kv_options INTERFACE -Werror)
endif()
# The optimised and the sanitizer builds keep line tables only: crash
# reports, sanitizer reports and profilers name functions, files and lines;
# variables are the plain debug build's. They compile and link in two thirds
# of the time of full debug information.
if(KV_SANITIZE OR KV_TSAN)
  target_compile_options(kv_options INTERFACE -g1)
else()
  target_compile_options(kv_options INTERFACE $<$<CONFIG:RelWithDebInfo>:-g1>)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Debian 12's libdw finds the source line of an address (crash reports)
  # in what clang 14 writes only as DWARF 4 with the table of address
  # ranges, which clang leaves out unless asked. After -g1, which resets both.
  target_compile_options(kv_options INTERFACE -gdwarf-4 -gdwarf-aranges)
endif()
if(KV_SANITIZE)
  target_compile_options(kv_options INTERFACE -fsanitize=address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined
    -fno-sanitize-recover=undefined)
  # Bounds checks in the standard containers, so an index the sanitizers
  # cannot see (inside a vector's capacity) still stops the test.
  target_compile_definitions(kv_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()
if(KV_TSAN)
  # Every executable carries ThreadSanitizer's runtime, which sees every
  # lock and thread through its interceptors; only the code where threads
  # meet is instrumented (kv_thread_checked). The rest compiles exactly as
  # in the release build, so the compiler cache serves it and the thread
  # build does not grow with the single-threaded subsystems.
  target_link_options(kv_options INTERFACE -fsanitize=thread)
endif()
if(KV_FUZZ)
  # Every library carries libFuzzer's coverage counters; only the fuzz
  # targets link libFuzzer's main. The tests run through the same
  # instrumented libraries (the counters cost them little). Test code
  # (kv_test_code) goes without: an option a target gives itself comes before
  # those of the libraries it links, so a -fno-sanitize of its own would be
  # overridden by this one.
  target_compile_options(kv_options INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:KV_TEST_CODE>>>:-fsanitize=fuzzer-no-link>)
endif()

# kv_thread_checked(<target>...): the targets whose code runs on more than
# one thread (the sound thread, the audio callback, the shader builder's
# pool and what they call) are instrumented in the ThreadSanitizer build.
function(kv_thread_checked)
  if(KV_TSAN)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    endforeach()
  endif()
endfunction()

# kv_expose_headers(<target> <folder> [<excluded subfolder>...])
# Gives a library an include root of its own that holds only its folder of
# src/ (without the subfolders that are libraries of their own), as links into
# the source tree. Includes keep their full spelling ("core/log/Logger.h"),
# yet a library sees only its own headers and those of what it links: a file
# that includes a header of a library above it does not compile.
function(kv_expose_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(source ${PROJECT_SOURCE_DIR}/src/${folder})
  if(ARGN)
    # A folder of links, one per entry that is not excluded. Entries added
    # later make CMake run again (CONFIGURE_DEPENDS), so the links follow.
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB stale LIST_DIRECTORIES true ${root}/${folder}/*)
    foreach(entry IN LISTS stale)
      if(IS_SYMLINK ${entry})
        file(REMOVE ${entry})
      endif()
    endforeach()
    file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
    foreach(entry IN LISTS entries)
      if(NOT entry IN_LIST ARGN AND NOT entry MATCHES "\\.(cpp|md|txt)$")
        file(CREATE_LINK ${source}/${entry} ${root}/${folder}/${entry} SYMBOLIC)
      endif()
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# kv_subsystem_library(<name> <folder> [EXCLUDE <subfolder>...] [SKIP <file>...] [DEPS ...])
# One static library per subsystem folder; every .cpp below the folder belongs
# to it, so adding a file needs no edit here. EXCLUDE leaves out subfolders that
# form libraries of their own; SKIP leaves out single files of the folder.
function(kv_subsystem_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;SKIP" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${folder}/${excluded}/")
  endforeach()
  foreach(skipped IN LISTS ARG_SKIP)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${skipped})
  endforeach()
  add_library(${name} STATIC ${sources})
  kv_expose_headers(${name} ${folder} ${ARG_EXCLUDE})
  target_link_libraries(${name} PUBLIC kv_options ${ARG_DEPS})
endfunction()

# kv_test_code(<target>): test code compiles unoptimised in every build. It
# calls the engine, which keeps its build's optimisation, and at -O0 it
# compiles in a third of the time (GoogleTest's and GoogleMock's templates
# above all): the test suites were half of every build.
function(kv_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  # Fuzzing never runs test code: it goes without libFuzzer's coverage
  # counters and comparison hooks (the sanitizers stay), which cost a sixth
  # of a test batch's compile time.
  set_target_properties(${target} PROPERTIES KV_TEST_CODE ON)
endfunction()

# kv_test_headers(<target> [REUSE_FROM <target>]): GoogleTest and the standard
# headers the tests use most, precompiled once (for the first target named
# without REUSE_FROM, kv_testsupport) and reused by every test suite. Parsing
# them was two fifths of a test batch's compile time at -O0. Reusing needs the
# same compile options in every suite: the thread sanitizer's build, which
# instruments only some suites, goes without.
set(KV_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <limits> <map> <memory> <optional> <set> <sstream> <string> <string_view>
  <unordered_map> <utility> <vector>)
function(kv_test_headers target)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "" ${ARGN})
  if(KV_TSAN OR NOT KV_TEST_PRECOMPILED)
    return()
  endif()
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${KV_TEST_PRECOMPILED_HEADERS})
  endif()
  if(CCACHE_PROGRAM)
    # The compiler cache serves files that use a precompiled header only with
    # this sloppiness (ccache's manual, "Precompiled headers"), given to the
    # test code alone: the game's build stamp uses __DATE__ and __TIME__.
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The compiler cache hashes the precompiled header's contents only when
    # the preprocessor names it (ccache's manual, "Precompiled headers").
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without a timestamp in it, a header precompiled again is the same file
    # and the compiler cache still serves the files that use it.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# kv_test_suite(<name> <folder> [EXCLUDE <subfolder>...] [LABEL <label>] [DEPS ...]):
# one test executable per tests/ folder. EXCLUDE leaves out subfolders that are
# suites of their own; LABEL marks its tests for ctest -L / -LE.
function(kv_test_suite name folder)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${folder}/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # ctest starts a process per suite: a position-dependent executable has no
  # relocations to apply at start, which halves the start of a sanitizer
  # build's process (0.65 s to 0.4 s).
  target_link_options(${name} PRIVATE -no-pie)
  kv_test_code(${name})
  kv_test_headers(${name} REUSE_FROM kv_testsupport)
  if(KV_TEST_UNITY_BATCH)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${KV_TEST_UNITY_BATCH})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE kv_options kv_testsupport kv_testmain ${ARG_DEPS} GTest::gtest GTest::gmock)
  # One ctest test per GoogleTest suite (KvSuiteTests.cmake says why), listed
  # from the executable each time it is built.
  set(suite_tests "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  # The script's hash on the command line lists the tests anew when it changes.
  set(lister ${PROJECT_SOURCE_DIR}/cmake/KvSuiteTests.cmake)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lister})
  file(SHA1 ${lister} lister_hash)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXECUTABLE=$<TARGET_FILE:${name}>" -D "OUTPUT=${suite_tests}"
            -D "SOURCE_DIR=${PROJECT_SOURCE_DIR}" -D "LABEL=${ARG_LABEL}" -D "LISTER=${lister_hash}"
            -P ${lister}
    BYPRODUCTS ${suite_tests}
    VERBATIM)
  # An executable that is not built yet shows as one failing test by its name.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS \"${suite_tests}\")\n"
    "  include(\"${suite_tests}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
