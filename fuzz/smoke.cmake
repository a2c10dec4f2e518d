# The short run of one libFuzzer target that ctest runs (label fuzz):
#   cmake -DNAME=team_file -DFUZZER=path -DRUNS=20000 -DWORK=dir -P smoke.cmake
# A fixed seed and count on the committed corpus, with the new inputs in
# WORK, emptied first, so every test run replays the same inputs; the time
# is only a bound. A crash, leak or failed check leaves its input in
# WORK/artifacts.
set(corpus ${CMAKE_CURRENT_LIST_DIR}/corpus/${NAME})
set(max_len 4096)
if(NAME STREQUAL "team_file")
  math(EXPR max_len "17 * 1190")  # room for 16 records and a torn one
elseif(NAME STREQUAL "import")
  set(max_len 65536)  # an exported team of a few records
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/inputs ${WORK}/artifacts)
set(options -timeout=10 -rss_limit_mb=2048 -max_len=${max_len}
    -artifact_prefix=${WORK}/artifacts/ -print_final_stats=1
    -seed=1 -runs=${RUNS} -max_total_time=60)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${NAME}.dict)
  list(APPEND options -dict=${CMAKE_CURRENT_LIST_DIR}/${NAME}.dict)
endif()

execute_process(COMMAND ${FUZZER} ${options} ${WORK}/inputs ${corpus} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzz ${NAME}: FAILED (${result}); input kept in ${WORK}/artifacts")
endif()
