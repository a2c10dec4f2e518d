# A made-up program of three layers, two of them sharing the folder low/.
set(stump_src ${CMAKE_CURRENT_LIST_DIR}/src)
set(stump_low_sources low/low.cpp shared/twice.cpp)
set(stump_low_headers low/only.h)
set(stump_high_sources high/high.cpp low/side.cpp shared/twice.cpp)
set(stump_high_deps stump_low)
set(stump_top_sources top/top.cpp)
set(stump_top_deps stump_high)
set(stump_targets stump_low stump_high stump_top)
