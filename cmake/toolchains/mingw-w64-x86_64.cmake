# Cross-build for Windows x64 with Debian's mingw-w64 toolchain (the posix thread model, which has
# std::thread and std::mutex). Used by scripts/build-windows:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
# Libraries built for the target by scripts/windows-deps are found through MERLOW_WIN64_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_merlow_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_merlow_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_merlow_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_merlow_triplet}-windres)

set(MERLOW_WIN64_DEPS "${CMAKE_CURRENT_LIST_DIR}/../../build-deps/win64" CACHE PATH
    "Prefix holding libpng, FreeType and zlib built for Windows x64 (scripts/windows-deps)")
get_filename_component(MERLOW_WIN64_DEPS "${MERLOW_WIN64_DEPS}" ABSOLUTE)

set(CMAKE_FIND_ROOT_PATH /usr/${_merlow_triplet} ${MERLOW_WIN64_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine.
find_program(MERLOW_WINE NAMES wine wine64)
if(MERLOW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MERLOW_WINE})
endif()
