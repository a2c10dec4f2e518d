# One case of tests/cli/cases: the command line of CASE/args (one argument a
# line) run by the real binary in a copy of the case's directory, then its
# standard output, exit status and directory compared with what the case
# expects.
#   cmake -DCASE=dir -DWORK=dir -DSTUMPMAINT=path -DDEMO_TEAMS=path -DFIXTURE_TEAM=path -P run_case.cmake
#
# A case folder holds:
#   args      the arguments, one a line (an empty line: an empty argument)
#   status    the exit status expected
#   stdout    the standard output expected (none: empty)
#   stderr    if present, the standard error expected
#   stdin     what standard input reads (none: nothing)
#   demo      if present, the directory starts with the demo teams
#   locked    if present, another process holds the directory's lock
#             (flock) while the command runs
#   before/   the directory's files (besides the demo teams)
#   after/    the directory expected afterwards (none: as before)
# Team fixtures as JSON: see fixture.cmake.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/fixture.cmake)

set(actual ${WORK}/dir)
make_directory(${actual} ${CASE}/before)

read_args(args)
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

set(run_prefix "")
if(EXISTS ${CASE}/locked)
  set(run_prefix "flock [==[${actual}]==]")
endif()
run_stumpmaint(${actual} args ${input})
set(faults "")
if(NOT result STREQUAL status)
  string(APPEND faults "exit status ${result}, expected ${status}\n")
endif()
if(NOT out STREQUAL expected_out)
  file(WRITE ${WORK}/stdout "${out}")
  string(APPEND faults "standard output differs (got ${WORK}/stdout):\n${out}\n")
endif()
if(EXISTS ${CASE}/stderr)
  file(READ ${CASE}/stderr expected_err)
  if(NOT err STREQUAL expected_err)
    string(APPEND faults "standard error differs\n")
  endif()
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
