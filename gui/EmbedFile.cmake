# Writes a C++ source holding the bytes of INPUT as the array SYMBOL and its length SYMBOL's name with "Size".
# Run with cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P EmbedFile.cmake.
file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _bytes "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _array "${_hex}")
# Line breaks every 32 bytes keep the generated file readable by editors and diff tools.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" _array "${_array}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}Data[];\nextern const size_t ${SYMBOL}Size;\n"
  "alignas(16) const unsigned char ${SYMBOL}Data[] = {\n${_array}\n};\n"
  "const size_t ${SYMBOL}Size = ${_bytes};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
