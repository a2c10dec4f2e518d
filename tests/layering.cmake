# Fails when a source file includes a header of a layer above its own. The
# link of each layer's tests catches calls that reach up; this catches the
# headers that link anyway (inline code, types, constants).
#   cmake -DSRC=<src folder> -P layering.cmake
cmake_minimum_required(VERSION 3.20)

# What each folder may include besides its own headers.
set(allowed_core)
set(allowed_console core/dos_text.h)
set(allowed_screens core console)
set(allowed_view screens core console)
set(allowed_records screens core console)
set(allowed_admin screens core console)
set(allowed_edit view screens core console)
set(allowed_create view screens core console)
set(allowed_cli admin create records view core console/cp437.h)
set(allowed_shell cli admin create edit records view screens core console)
set(layers core console screens view records admin edit create cli shell)

set(faults)
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp)
foreach(file IN LISTS files)
  file(RELATIVE_PATH relative ${SRC} ${file})
  string(REGEX MATCH "^[^/]+" folder "${relative}")
  if(NOT folder IN_LIST layers)
    list(APPEND faults "${relative}: folder ${folder} has no place among the layers")
    continue()
  endif()
  set(allowed ${folder} ${allowed_${folder}})
  # The terminal backend sits beside the console and knows no file.
  if(relative STREQUAL "console/terminal_backend.cpp")
    set(allowed console)
  endif()
  file(STRINGS ${file} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" headerFolder "${header}")
    if(NOT headerFolder IN_LIST allowed AND NOT header IN_LIST allowed)
      list(APPEND faults "${relative} includes ${header}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that reach up a layer:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} source files keep to their layers")
