# Compile options shared by every target of the project.
add_library(kv_options INTERFACE)
target_compile_options(kv_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
if(KV_WERROR)
  target_compile_options(kv_options INTERFACE -Werror)
endif()
if(KV_SANITIZE)
  target_compile_options(kv_options INTERFACE -fsanitize=address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined
    -fno-sanitize-recover=undefined)
endif()

# kv_subsystem_library(<name> <folder> [EXCLUDE <subfolder>...] [DEPS ...])
# One static library per subsystem folder; every .cpp below the folder belongs
# to it, so adding a file needs no edit here. EXCLUDE leaves out subfolders that
# form libraries of their own.
function(kv_subsystem_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${folder}/${excluded}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kv_options ${ARG_DEPS})
endfunction()

# kv_test_suite(<name> <folder> [EXCLUDE <subfolder>...] [LABELS ...] [DEPS ...]):
# one test executable per tests/ folder. EXCLUDE leaves out subfolders that are
# suites of their own; LABELS mark its tests for ctest -L / -LE.
function(kv_test_suite name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${folder}/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE kv_options kv_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels "")
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "KV_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${labels})
endfunction()
