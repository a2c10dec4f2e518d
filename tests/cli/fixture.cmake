# Game directories for the command-line tests, built from a case folder.
# A NAME.DAT.json (.DAT in any case) in before/ or after/ stands for the team file NAME.DAT,
# so team fixtures stay readable. FIXTURE_TEAM (programs/fixture_team.cpp) writes it, not
# import, so that a fault of import shows in the import cases instead of hiding in every
# case; team_fixture_test checks that import makes the same bytes of every fixture.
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
  file(GLOB teams ${dir}/*.json)
  list(FILTER teams INCLUDE REGEX "\\.[Dd][Aa][Tt]\\.json$")  # the .DAT in any case
  foreach(json IN LISTS teams)
    get_filename_component(name ${json} NAME)
    string(REGEX REPLACE "\\.json$" "" team ${name})
    execute_process(COMMAND ${FIXTURE_TEAM} ${name} ${team} WORKING_DIRECTORY ${dir}
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
      fail("fixture ${name} is no sound team: ${error}")
    endif()
    file(REMOVE ${json})
  endforeach()
endfunction()

# The arguments of CASE/args, empty ones kept.
function(read_args out)
  file(STRINGS ${CASE}/args lines ENCODING UTF-8)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Runs stumpmaint with the arguments in dir: out, err and result set in the
# caller. A bracket argument each, so that an empty one stays an argument.
macro(run_stumpmaint dir args_var input)
  set(call "execute_process(COMMAND ${run_prefix} [==[${STUMPMAINT}]==]")
  foreach(arg IN LISTS ${args_var})
    string(APPEND call " [==[${arg}]==]")
  endforeach()
  string(APPEND call " WORKING_DIRECTORY [==[${dir}]==] INPUT_FILE [==[${input}]==]"
                     " OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)")
  cmake_language(EVAL CODE "${call}")
endmacro()
