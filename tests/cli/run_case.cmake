# One case of tests/cli/cases: the command line of CASE/args (one argument a
# line) run by the real binary in a copy of the case's directory, then its
# standard output, exit status and directory compared with what the case
# expects.
#   cmake -DCASE=dir -DWORK=dir -DSTUMPMAINT=path -DDEMO_TEAMS=path -P run_case.cmake
#
# A case folder holds:
#   args      the arguments, one a line
#   status    the exit status expected
#   stdout    the standard output expected (none: empty)
#   stdin     what standard input reads (none: nothing)
#   demo      if present, the directory starts with the demo teams
#   before/   the directory's files (besides the demo teams)
#   after/    the directory expected afterwards (none: as before)
# A NAME.DAT.json in before/ or after/ stands for the team file NAME.DAT
# that importing it makes, so team fixtures stay readable.
cmake_minimum_required(VERSION 3.20)

function(fail message)
  message(FATAL_ERROR "${CASE}: ${message}")
endfunction()

# Builds a game directory from the case's demo flag and one of its folders.
function(make_directory dir from)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  if(EXISTS ${CASE}/demo)
    execute_process(COMMAND ${DEMO_TEAMS} WORKING_DIRECTORY ${dir} OUTPUT_QUIET
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      fail("demo_teams failed")
    endif()
  endif()
  if(EXISTS ${from})
    file(COPY ${from}/ DESTINATION ${dir})
  endif()
  file(GLOB teams ${dir}/*.DAT.json)
  foreach(json IN LISTS teams)
    get_filename_component(name ${json} NAME)
    string(REGEX REPLACE "\\.json$" "" team ${name})
    execute_process(COMMAND ${STUMPMAINT} import ${name} ${team} WORKING_DIRECTORY ${dir}
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
      fail("fixture ${name} does not import: ${error}")
    endif()
    file(REMOVE ${json})
  endforeach()
endfunction()

set(actual ${WORK}/dir)
make_directory(${actual} ${CASE}/before)

file(STRINGS ${CASE}/args args)
file(READ ${CASE}/status status)
string(STRIP "${status}" status)
set(expected_out "")
if(EXISTS ${CASE}/stdout)
  file(READ ${CASE}/stdout expected_out)
endif()
set(input /dev/null)
if(EXISTS ${CASE}/stdin)
  set(input ${CASE}/stdin)
endif()

execute_process(COMMAND ${STUMPMAINT} ${args} WORKING_DIRECTORY ${actual}
                INPUT_FILE ${input} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE result)
set(faults "")
if(NOT result STREQUAL status)
  string(APPEND faults "exit status ${result}, expected ${status}\n")
endif()
if(NOT out STREQUAL expected_out)
  file(WRITE ${WORK}/stdout "${out}")
  string(APPEND faults "standard output differs (got ${WORK}/stdout):\n${out}\n")
endif()

set(expected ${WORK}/expected)
if(EXISTS ${CASE}/after)
  make_directory(${expected} ${CASE}/after)
else()
  make_directory(${expected} ${CASE}/before)
endif()
file(GLOB_RECURSE have RELATIVE ${actual} ${actual}/*)
file(GLOB_RECURSE want RELATIVE ${expected} ${expected}/*)
list(SORT have)
list(SORT want)
if(NOT have STREQUAL want)
  string(APPEND faults "files afterwards: ${have}\n  expected: ${want}\n")
else()
  foreach(name IN LISTS have)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${actual}/${name} ${expected}/${name}
                    RESULT_VARIABLE differs)
    if(differs)
      string(APPEND faults "${name} differs from what is expected\n")
    endif()
  endforeach()
endif()
if(faults)
  fail("${faults}standard error:\n${err}")
endif()
