cmake_minimum_required(VERSION 3.25)
# Run after a test program is linked: asks it for its tests and writes one ctest entry per test
# suite (a process start costs far more than most test cases), filtered with --gtest_filter.
#   -D PROGRAM=<test program> -D OUTPUT=<ctest include file> -D TIMEOUT=<seconds per suite>
#   -D ENVIRONMENT=<VAR=value;...>
if(NOT PROGRAM OR NOT OUTPUT)
  message(FATAL_ERROR "ListTestSuites.cmake needs PROGRAM and OUTPUT")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# Suite lines start in the first column and end with a dot ("Suite." or "Prefix/Suite/0.",
# optionally followed by a "# TypeParam" comment); case lines are indented.
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()

get_filename_component(program_name "${PROGRAM}" NAME)
set(content "# Written by ListTestSuites.cmake from ${program_name} --gtest_list_tests\n")
foreach(suite IN LISTS suites)
  string(APPEND content
    "add_test([=[${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT ${TIMEOUT}"
    " ENVIRONMENT [=[${ENVIRONMENT}]=] LABELS [=[${program_name}]=])\n")
endforeach()
# Written only when it changed, so ctest's view stays stable across relinks.
file(WRITE "${OUTPUT}.new" "${content}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
