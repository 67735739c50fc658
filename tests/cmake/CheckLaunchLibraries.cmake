# Fails when the program EXECUTABLE maps, at its start, a library matching one of FORBIDDEN (a list of
# regular expressions over the libraries' file names): such libraries belong in modules loaded on first
# use (src/core/ModuleLoader.h). The dynamic linker's own list (ldd) is read, so a library pulled in by
# another one counts too.
#   cmake -D EXECUTABLE=<program> -D "FORBIDDEN=libpq\\.so;..." -P CheckLaunchLibraries.cmake
if(NOT EXISTS "${EXECUTABLE}")
  message(FATAL_ERROR "no program at ${EXECUTABLE}")
endif()
execute_process(COMMAND ldd "${EXECUTABLE}" OUTPUT_VARIABLE mapped ERROR_VARIABLE errors RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd ${EXECUTABLE} failed: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${mapped}")
set(found "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  string(REGEX REPLACE " .*" "" library "${line}")
  foreach(pattern IN LISTS FORBIDDEN)
    if(library MATCHES "${pattern}")
      list(APPEND found "${library}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found ", " found)
  message(FATAL_ERROR "${EXECUTABLE} maps at every launch: ${found}")
endif()
list(LENGTH lines count)
message(STATUS "${EXECUTABLE}: none of ${FORBIDDEN} among ${count} libraries")
