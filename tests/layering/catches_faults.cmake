# layering.cmake run on the made-up program beside this file: it must fail,
# name each fault, and pass the includes that stay within reach (own
# library, a dependency, a dependency's dependency).
#   cmake -DLAYERING=<layering.cmake> -P catches_faults.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCES=${CMAKE_CURRENT_LIST_DIR}/sources.cmake -P ${LAYERING}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "the faults passed:\n${out}")
endif()
string(REGEX REPLACE "[ \n]+" " " out "${out}")
foreach(fault
    "low/low.cpp (stump_low) includes high/high.h of stump_high"
    "low/low.h (stump_low) includes low/side.h of stump_high"
    "high/stray.h: no library in sources.cmake holds it"
    "shared/twice.cpp: listed in both stump_low and stump_high")
  string(FIND "${out}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not reported: ${fault}\nin: ${out}")
  endif()
endforeach()
foreach(passes "high/high.cpp" "low/side.cpp" "top/top.cpp" "only.h")
  string(FIND "${out}" "${passes}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${passes} is within reach but was reported\nin: ${out}")
  endif()
endforeach()
