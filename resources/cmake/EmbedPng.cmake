# Turns one PNG into a C++ source that defines its bytes and the entry the resource index finds them by.
# Run as: cmake -DINPUT=file.png -DOUTPUT=file.cpp -DRESOURCE_ID=n -P EmbedPng.cmake
foreach(_var INPUT OUTPUT RESOURCE_ID)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "EmbedPng.cmake needs -D${_var}=...")
  endif()
endforeach()

file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _digits)
if(_digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
math(EXPR _bytes "${_digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _array "${_hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " _array "${_array}")

file(WRITE "${OUTPUT}" "// Generated from ${INPUT} at build time; do not edit.
#include \"resources/EmbeddedPng.h\"

namespace merlow::resources
{
extern const unsigned char png${RESOURCE_ID}[${_bytes}] = {
    ${_array}};
extern const EmbeddedPng png${RESOURCE_ID}Entry{png${RESOURCE_ID}, sizeof png${RESOURCE_ID}};
} // namespace merlow::resources
")
