cmake_minimum_required(VERSION 3.25)
# Runs CheckIncludes.cmake over small trees written here and checks what it reports: a clean tree
# passes, an include of an undeclared area and a declared area that nothing includes both fail with
# the area and the dependency named, and the composition root reaching past a feature's module fails
# with the header and the module named.
#   -D CHECK=<CheckIncludes.cmake> -D WORK_DIR=<scratch folder, emptied first>
if(NOT CHECK OR NOT WORK_DIR)
  message(FATAL_ERROR "CheckIncludesTest.cmake needs CHECK and WORK_DIR")
endif()

# Each case: a name, its areas (name=folder=dependencies), its files (path|line|line...), whether
# the check passes, and the lines its output must hold.
set(case_names clean undeclared unused unowned root_module root_internals)

set(clean_areas "core=core=;platform_x11=platform/x11=core;feature=feature=core,platform_x11")
set(clean_files
  "core/Clip.h|#pragma once"
  "platform/x11/Display.h|#include \"core/Clip.h\""
  "feature/Feature.h|#include <vector>|#include \"core/Clip.h\""
  # A header that is not in the tree (generated, or a system header quoted) is not an area's.
  "feature/Feature.cpp|#include \"feature/Feature.h\"|#include \"platform/x11/Display.h\"|#include \"ui_Feature.h\"")
set(clean_passes TRUE)
set(clean_expected "3 areas: every include is declared and every declared dependency is included")

set(undeclared_areas "core=core=;extra=extra=core;feature=feature=core")
set(undeclared_files
  "core/Clip.h|#pragma once"
  "extra/Extra.h|#include \"core/Clip.h\""
  "feature/Feature.cpp|#include \"core/Clip.h\"|#include \"extra/Extra.h\"")
set(undeclared_passes FALSE)
set(undeclared_expected "feature/Feature.cpp includes extra/Extra.h: area feature does not depend on extra")

set(unused_areas "core=core=;extra=extra=core;feature=feature=core,extra")
set(unused_files
  "core/Clip.h|#pragma once"
  "extra/Extra.h|#include \"core/Clip.h\""
  "feature/Feature.cpp|#include \"core/Clip.h\"")
set(unused_passes FALSE)
set(unused_expected "area feature declares extra, but none of its files includes a header of extra")

set(unowned_areas "core=core=")
set(unowned_files "core/Clip.h|#pragma once" "stray/Stray.cpp|#include \"core/Clip.h\"")
set(unowned_passes FALSE)
set(unowned_expected "stray/Stray.cpp is in no area")

# The root reaches a feature through the headers the feature names as its module, and an area that
# names none (a service, not a feature) as it likes.
set(root_module_areas "core=core=;feature=feature=core=FeatureModule.h;app=app=core,feature")
set(root_module_files
  "core/Clip.h|#pragma once"
  "feature/FeatureModule.h|#include \"core/Clip.h\""
  "feature/FeatureEngine.h|#include \"feature/FeatureModule.h\""
  "app/Main.cpp|#include \"core/Clip.h\"|#include \"feature/FeatureModule.h\"")
set(root_module_passes TRUE)
set(root_module_expected "3 areas: every include is declared and every declared dependency is included")

# Another area may include a feature's internals; the root may not.
set(root_internals_areas "core=core=;feature=feature=core=FeatureModule.h;other=other=feature;app=app=core,feature")
set(root_internals_files
  "core/Clip.h|#pragma once"
  "feature/FeatureModule.h|#include \"core/Clip.h\""
  "feature/FeatureEngine.h|#include \"feature/FeatureModule.h\""
  "other/Other.cpp|#include \"feature/FeatureEngine.h\""
  "app/Main.cpp|#include \"core/Clip.h\"|#include \"feature/FeatureEngine.h\"")
set(root_internals_passes FALSE)
set(root_internals_expected
  "app/Main.cpp includes feature/FeatureEngine.h: app reaches area feature only through its module (FeatureModule.h)")

set(failures "")
foreach(case IN LISTS case_names)
  set(tree ${WORK_DIR}/${case})
  file(REMOVE_RECURSE ${tree})
  foreach(file_entry IN LISTS ${case}_files)
    string(REPLACE "|" ";" lines "${file_entry}")
    list(POP_FRONT lines path)
    string(REPLACE ";" "\n" text "${lines}")
    file(WRITE ${tree}/${path} "${text}\n")
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${tree} "-D AREAS=${${case}_areas}" -D ROOT=app -P ${CHECK}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  string(APPEND output "${errors}")
  if(result EQUAL 0)
    set(passed TRUE)
  else()
    set(passed FALSE)
  endif()
  if(NOT passed STREQUAL ${case}_passes)
    list(APPEND failures "${case}: expected the check to pass=${${case}_passes}, it gave ${result}:\n${output}")
  endif()
  foreach(expected IN LISTS ${case}_expected)
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${case}: the output lacks \"${expected}\":\n${output}")
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n" shown "${failures}")
  message(FATAL_ERROR "${shown}")
endif()
list(LENGTH case_names case_count)
message(STATUS "${case_count} trees checked as expected")
