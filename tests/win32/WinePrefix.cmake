# Makes the Wine prefix the Windows suites run in, once: wineboot, then the null graphics driver, so that
# windows can be created without any display. Run by ctest as the setup fixture.
if(EXISTS ${PREFIX}/.merlow-ready)
  return()
endif()
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${WINEBOOT} -i RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot failed (${result})")
endif()
execute_process(COMMAND ${WINE} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not select Wine's null graphics driver (${result})")
endif()
execute_process(COMMAND ${WINESERVER} -w)
file(TOUCH ${PREFIX}/.merlow-ready)
message(STATUS "Wine prefix ready: ${PREFIX}")
