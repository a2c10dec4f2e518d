# Fails when a source file includes a header of a library its own library
# does not reach through the dependencies of cmake/sources.cmake, or when a
# file under src belongs to no library. The link of each library's tests
# catches calls that reach up; this catches the headers that link anyway
# (inline code, types, constants). The graph is read from sources.cmake
# itself, so there is no second copy to keep in step.
#   cmake [-DSOURCES=<a sources.cmake>] -P layering.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCES)
  set(SOURCES ${CMAKE_CURRENT_LIST_DIR}/../cmake/sources.cmake)
endif()
include(${SOURCES})
get_filename_component(src ${stump_src} ABSOLUTE)

set(faults)

# Which library each file belongs to: the files it lists, the header beside
# each source and the headers it lists that have no source of their own.
foreach(library IN LISTS stump_targets)
  set(members ${${library}_headers})
  foreach(source IN LISTS ${library}_sources)
    list(APPEND members ${source})
    string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
    if(NOT header STREQUAL source AND EXISTS ${src}/${header})
      list(APPEND members ${header})
    endif()
  endforeach()
  foreach(file IN LISTS members)
    if(DEFINED owner_${file})
      list(APPEND faults "${file}: listed in both ${owner_${file}} and ${library}")
    endif()
    set(owner_${file} ${library})
  endforeach()
endforeach()

# The libraries each one reaches: itself and, step by step, its dependencies.
foreach(library IN LISTS stump_targets)
  set(reached ${library})
  set(pending ${library})
  while(pending)
    list(POP_FRONT pending next)
    foreach(dep IN LISTS ${next}_deps)
      if(dep IN_LIST stump_targets AND NOT dep IN_LIST reached)
        list(APPEND reached ${dep})
        list(APPEND pending ${dep})
      endif()
    endforeach()
  endwhile()
  set(reach_${library} ${reached})
endforeach()

file(GLOB_RECURSE files ${src}/*.h ${src}/*.cpp)
foreach(path IN LISTS files)
  file(RELATIVE_PATH file ${src} ${path})
  if(NOT DEFINED owner_${file})
    list(APPEND faults "${file}: no library in sources.cmake holds it")
    continue()
  endif()
  set(library ${owner_${file}})
  file(STRINGS ${path} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT DEFINED owner_${header})
      list(APPEND faults "${file} (${library}) includes ${header}, which no library holds")
    elseif(NOT owner_${header} IN_LIST reach_${library})
      list(APPEND faults "${file} (${library}) includes ${header} of ${owner_${header}}")
    endif()
  endforeach()
endforeach()

# The work libraries and the command line reach no console and no screen.
if(COMMAND stump_screenless_faults)
  stump_screenless_faults(chains)
  foreach(chain IN LISTS chains)
    list(APPEND faults "a command's library links a screen: ${chain}")
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Files out of their library's reach:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} source files keep to their libraries")
