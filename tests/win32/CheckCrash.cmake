# Runs the crash probe under Wine and checks that the test main reported the crash and failed.
# Run as: cmake -DWINE=... -DPROBE=... -P CheckCrash.cmake
execute_process(COMMAND ${WINE} ${PROBE} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 120)
if(NOT result EQUAL 3 OR NOT err MATCHES "FATAL: unhandled exception 0xc0000005")
  message(FATAL_ERROR "the crash was not reported as expected (exit ${result}):\n${out}\n${err}")
endif()
message(STATUS "crash reported: exit 3")
