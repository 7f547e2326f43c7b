# Writes the ctest file of one test executable: one ctest test per GoogleTest
# suite (all of the suite's tests in one process), except the suites
# instantiated as "Shards/...", whose tests are the shards of one long test
# and get a ctest test each so that ctest spreads them over the cores.
#
# A process per test cost 0.15 s of start and exit each (0.4 s under the
# sanitizers, leak check included) over some 1,600 tests: a third of the
# release suite's time and most of the sanitized one's. A suite shares one
# fixture class and is run together anyway when a developer runs the
# executable by hand.
#
# Run by the executable's POST_BUILD step:
#   cmake -D EXECUTABLE=<path> -D OUTPUT=<file> -D SOURCE_DIR=<project>
#         [-D LABEL=<label>] -P KvSuiteTests.cmake
# Every test gets KV_TEST_SOURCE_DIR=<project> and the label, if any.
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# Bracket arguments keep names with spaces, quotes or semicolons whole.
function(kv_bracket value out)
  set(equals "=")
  while(value MATCHES "]${equals}]")
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${value}]${equals}]" PARENT_SCOPE)
endfunction()

kv_bracket("KV_TEST_SOURCE_DIR=${SOURCE_DIR}" environment)
set(properties " ENVIRONMENT ${environment}")
if(LABEL)
  kv_bracket("${LABEL}" quoted_label)
  string(APPEND properties " LABELS ${quoted_label}")
endif()
if(LABEL STREQUAL "display")
  # The display tests share one X server, its focus and its pointer (xdotool
  # finds "the display's one visible window"): one at a time, beside the
  # tests that need no display. A high cost starts them first, so that
  # their chain runs beside the others from the start rather than alone at
  # the end.
  string(APPEND properties " RESOURCE_LOCK x_display COST 2000")
endif()

set(body "")
function(kv_add_ctest name filter)
  kv_bracket("${name}" quoted_name)
  kv_bracket("--gtest_filter=${filter}" quoted_filter)
  kv_bracket("${EXECUTABLE}" quoted_executable)
  string(APPEND body "add_test(${quoted_name} ${quoted_executable} ${quoted_filter})\n")
  string(APPEND body "set_tests_properties(${quoted_name} PROPERTIES${properties})\n")
  set(body "${body}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  # "Suite.  # TypeParam = ..." or "  Test  # GetParam() = ...": the name
  # is the first word.
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^Shards/")
      kv_add_ctest("${suite}" "${suite}.*")
    endif()
  elseif(suite MATCHES "^Shards/" AND line MATCHES "^  (.+)$")
    kv_add_ctest("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${body}")
