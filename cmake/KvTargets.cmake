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

# Drops the sources below <folder>/<excluded> for each excluded subfolder.
function(kv_exclude_subfolders out folder)
  set(sources ${${out}})
  foreach(excluded ${ARGN})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# kv_subsystem_library(<name> <folder> [EXCLUDE subfolder...] [DEPS ...])
# One static library per subsystem folder; every .cpp below the folder belongs
# to it (except excluded subfolders, which are libraries of their own), so
# adding a file needs no edit here.
function(kv_subsystem_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  kv_exclude_subfolders(sources ${folder} ${ARG_EXCLUDE})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kv_options ${ARG_DEPS})
endfunction()

# kv_test_suite(<name> <folder> [EXCLUDE subfolder...] [ENVIRONMENT var=value...] [DEPS ...]):
# one test executable per tests/ folder.
function(kv_test_suite name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  kv_exclude_subfolders(sources ${folder} ${ARG_EXCLUDE})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE kv_options kv_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KV_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENVIRONMENT}")
endfunction()
