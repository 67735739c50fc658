cmake_minimum_required(VERSION 3.25)
# Run after a test program is linked: asks it for its tests and writes ctest entries of up to BATCH
# consecutive test suites each, filtered with --gtest_filter: a process start (sanitizers, Qt) costs
# far more than most suites, and the entries still spread over the cores. An entry is named after its
# suites ("First+Second+Third"), so `ctest -R Suite` still finds a suite.
#   -D PROGRAM=<test program> -D OUTPUT=<ctest include file> -D TIMEOUT=<seconds per entry>
#   -D BATCH=<suites per entry> -D ENVIRONMENT=<VAR=value;...>
if(NOT PROGRAM OR NOT OUTPUT OR NOT BATCH)
  message(FATAL_ERROR "ListTestSuites.cmake needs PROGRAM, OUTPUT and BATCH")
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
# The first suite of a process makes its application object, on the platform it asks for: a suite
# that runs on the real display (X11 in its name) has a process of its own.
set(batches "")
set(batch "")
foreach(suite IN LISTS suites)
  list(LENGTH batch size)
  if(suite MATCHES "X11" OR size EQUAL BATCH)
    if(batch)
      list(JOIN batch "+" joined)
      list(APPEND batches "${joined}")
    endif()
    set(batch "")
  endif()
  list(APPEND batch "${suite}")
  if(suite MATCHES "X11")
    list(APPEND batches "${suite}")
    set(batch "")
  endif()
endforeach()
if(batch)
  list(JOIN batch "+" joined)
  list(APPEND batches "${joined}")
endif()
foreach(entry IN LISTS batches)
  string(REPLACE "+" ".*:" filter "${entry}.*")
  string(APPEND content
    "add_test([=[${entry}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${entry}]=] PROPERTIES TIMEOUT ${TIMEOUT}"
    " ENVIRONMENT [=[${ENVIRONMENT}]=] LABELS [=[${program_name}]=])\n")
endforeach()
# Written only when it changed, so ctest's view stays stable across relinks.
file(WRITE "${OUTPUT}.new" "${content}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
