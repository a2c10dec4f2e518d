# reset --dry-run says exactly what reset --yes then does, and changes
# nothing: both on the directory of CASE/before, the dry run first.
#   cmake -DCASE=dir -DWORK=dir -DSTUMPMAINT=path -DDEMO_TEAMS=path -DFIXTURE_TEAM=path -P dry_run_matches.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/fixture.cmake)

set(dir ${WORK}/dir)
set(untouched ${WORK}/untouched)
make_directory(${dir} ${CASE}/before)
make_directory(${untouched} ${CASE}/before)
set(run_prefix "")

set(args reset --dry-run)
run_stumpmaint(${dir} args /dev/null)
if(NOT result EQUAL 0)
  fail("reset --dry-run: exit status ${result}\n${err}")
endif()
set(planned "${out}")

file(GLOB_RECURSE have RELATIVE ${dir} ${dir}/*)
file(GLOB_RECURSE want RELATIVE ${untouched} ${untouched}/*)
if(NOT have STREQUAL want)
  fail("reset --dry-run changed the files: ${have}\n  before: ${want}")
endif()
foreach(name IN LISTS have)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dir}/${name} ${untouched}/${name}
                  RESULT_VARIABLE differs)
  if(differs)
    fail("reset --dry-run changed ${name}")
  endif()
endforeach()

set(args reset --yes)
run_stumpmaint(${dir} args /dev/null)
if(NOT result EQUAL 0)
  fail("reset --yes: exit status ${result}\n${err}")
endif()
string(REGEX REPLACE "(^|\n)would " "\\1" planned_steps "${planned}")
if(NOT planned_steps STREQUAL out)
  fail("reset --dry-run said:\n${planned}\nreset --yes did:\n${out}")
endif()
# Every kind of step is in it, so a fixture that lost one fails here.
foreach(step "delete " "reset " "skip " "set SYSTEM.PVL" "set CONFIG.PVL")
  string(FIND "${out}" "${step}" at)
  if(at EQUAL -1)
    fail("no '${step}' step: the fixture no longer shows every kind")
  endif()
endforeach()
