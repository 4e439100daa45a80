// PNG reading and writing through libpng, into and out of the kit's pixel words.
// Thread-safe (no shared state); allocates the result.
#pragma once

#include "gui/CPixelBuffer.h"

#include <cstddef>

namespace PngCodec
{

// Decodes a PNG held in memory. Any colour type and bit depth is converted to 8-bit non-premultiplied
// pixels with alpha. Returns false (and leaves out unchanged) for data that is not a readable PNG.
bool decode(const unsigned char* data, size_t size, CPixelBuffer& out);
// Reads the width and height from the header alone (nothing decoded, nothing allocated). false for data
// that does not start like a PNG of a size decode accepts.
bool readSize(const unsigned char* data, size_t size, int& width, int& height);

// Encodes the pixels as an 8-bit RGBA PNG into memory or a file. Returns false on failure; a file that
// could not be written completely is removed.
bool encode(const CPixelBuffer& pixels, std::vector<unsigned char>& out);
bool writeFile(const CPixelBuffer& pixels, const char* path);

} // namespace PngCodec
