# Writes the man page of merlow-render from its --help and --version (cmake -P, at build time). The help
# text names the default plug-in where this build finds it; the page names it below the installation prefix.
# Inputs: HELP2MAN, PROGRAM, OUTPUT, BUILT_PLUGIN.
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
          "--name=render audio files offline through a VST 2.4 plug-in" ${PROGRAM}
  OUTPUT_VARIABLE page
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed (${result})")
endif()
string(REPLACE "-" "\\-" escaped "${BUILT_PLUGIN}")
foreach(form "${BUILT_PLUGIN}" "${escaped}")
  string(REPLACE "${form}" "PREFIX/lib/vst/MerlowLimiter.so" page "${page}")
endforeach()
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${OUTPUT}" "${page}")
