# Writes the factory presets afresh and compares them with the files in presets/, so the checked-in files
# cannot drift from what MakeFactoryPresets.cpp says they are.
#   cmake -DTOOL=<merlow_make_factory_presets> -DFOLDER=<scratch folder> -DPRESETS=<presets/> -P CheckFactoryPresets.cmake
file(REMOVE_RECURSE "${FOLDER}")
execute_process(COMMAND "${TOOL}" "${FOLDER}" RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${written}")
endif()
file(GLOB made RELATIVE "${FOLDER}" "${FOLDER}/*.vpt")
file(GLOB kept RELATIVE "${PRESETS}" "${PRESETS}/*.vpt")
list(SORT made)
list(SORT kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "presets/ holds ${kept}, the tool writes ${made}")
endif()
foreach(name ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${FOLDER}/${name}" "${PRESETS}/${name}"
                  RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "presets/${name} differs from what the tool writes: run merlow_make_factory_presets presets")
  endif()
endforeach()
