# The suites that drive the plug-in through its binary interface only; the Linux build (tests/plugin) and the
# Windows build under Wine (tests/win32/plugin) both run them.
set(MERLOW_ABI_SUITES
  ${CMAKE_CURRENT_LIST_DIR}/AbiChannelsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbiEdgeCasesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbiRenderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbiStateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AbiTextsTest.cpp)
