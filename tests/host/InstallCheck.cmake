# cmake --install into a scratch prefix, as a user installs: the plug-ins, merlow-render with its man page
# and the factory presets, and no developer tool; the installed program finds the installed plug-in, and an
# LV2 host the installed bundle.
# Inputs: BUILD (the build tree), PREFIX (a folder to install into, removed first), MAN_PAGE (ON/OFF).
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result})")
endif()

file(GLOB programs RELATIVE "${PREFIX}/bin" "${PREFIX}/bin/*")
if(NOT programs STREQUAL "merlow-render")
  message(FATAL_ERROR "the bin folder holds '${programs}', not merlow-render alone")
endif()
set(expected lib/vst/MerlowLimiter.so lib/vst/MerlowLimiterMono.so share/merlow/presets/Loud.vpt)
set(bundle lib/lv2/MerlowLimiter.lv2)
list(APPEND expected ${bundle}/manifest.ttl ${bundle}/MerlowLimiter.ttl ${bundle}/presets.ttl
  ${bundle}/MerlowLimiter.so ${bundle}/MerlowLimiterUI.so ${bundle}/presets/Loud.vpt)
if(MAN_PAGE)
  list(APPEND expected share/man/man1/merlow-render.1)
endif()
foreach(file ${expected})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()
if(MAN_PAGE)
  file(READ "${PREFIX}/share/man/man1/merlow-render.1" page)
  string(FIND "${page}" "${BUILD}" buildNamed)
  if(NOT page MATCHES "\\.TH MERLOW-RENDER" OR NOT buildNamed EQUAL -1)
    message(FATAL_ERROR "the man page is not one, or names the build tree")
  endif()
endif()

execute_process(COMMAND "${PREFIX}/bin/merlow-render" --preset Loud --list
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT listing MATCHES "Input Gain")
  message(FATAL_ERROR "the installed merlow-render did not list the installed plug-in: ${errors}")
endif()
# An LV2 host finds both plug-ins in the installed bundle.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LV2_PATH=${PREFIX}/lib/lv2" lv2ls
                RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0 OR NOT listing MATCHES "merlow-limiter:mono\nurn:vela-merlow:merlow-limiter:stereo")
  message(FATAL_ERROR "lv2ls did not list both installed LV2 plug-ins: ${listing}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
