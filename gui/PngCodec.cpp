/*
 * Converts between PNG data and CPixelBuffer with libpng's simplified png_image interface.
 * decode() and encode() each zero a png_image, set its version and use the same pixel format, so
 * no channel swapping is needed afterwards. readSize() bypasses libpng and reads fixed header
 * offsets, and writeFile() builds on encode().
 */
#include "gui/PngCodec.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace
{

// The pixel word 0xAARRGGBB as bytes in memory.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr png_uint_32 kPixelFormat = PNG_FORMAT_ARGB;
#else
constexpr png_uint_32 kPixelFormat = PNG_FORMAT_BGRA;
#endif

// Largest image the kit accepts; guards against absurd sizes in damaged resources.
constexpr png_uint_32 kMaxDimension = 16384;

} // namespace

namespace PngCodec
{

bool decode(const unsigned char* data, size_t size, CPixelBuffer& out)
{
    if (!data || size == 0)
        return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    // Checked before the buffer is allocated. At the limit, 16384 x 16384 pixels of 4 bytes take
    // 2^30 bytes, which still fits a signed 32-bit int. Leaving here needs the explicit free, as
    // the read has begun but not finished.
    if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension)
    {
        png_image_free(&image);
        return false;
    }
    image.format = kPixelFormat;
    CPixelBuffer pixels(int(image.width), int(image.height), 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), png_int_32(image.width * 4), nullptr))
    {
        png_image_free(&image);
        return false;
    }
    // Decoding goes into a local buffer, so a failure halfway never touches out.
    out = std::move(pixels);
    return true;
}

bool readSize(const unsigned char* data, size_t size, int& width, int& height)
{
    // The signature, then the IHDR chunk: length, type, width and height as big-endian words.
    static const unsigned char kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // The 16 fixed bytes plus two 4-byte words make 24 the shortest input accepted.
    if (!data || size < sizeof kStart + 8 || std::memcmp(data, kStart, sizeof kStart) != 0)
        return false;
    const auto word = [data](size_t at)
    {
        // Each byte is widened before shifting, since a byte of 128 or more shifted by 24 would
        // overflow int. Bytes 0, 0, 1, 0 give 256.
        return png_uint_32(data[at]) << 24 | png_uint_32(data[at + 1]) << 16 |
               png_uint_32(data[at + 2]) << 8 | png_uint_32(data[at + 3]);
    };
    const png_uint_32 w = word(sizeof kStart);
    const png_uint_32 h = word(sizeof kStart + 4);
    if (w == 0 || h == 0 || w > kMaxDimension || h > kMaxDimension)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

bool encode(const CPixelBuffer& pixels, std::vector<unsigned char>& out)
{
    if (pixels.isEmpty())
        return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(pixels.getWidth());
    image.height = png_uint_32(pixels.getHeight());
    image.format = kPixelFormat;
    png_alloc_size_t size = 0;
    // This libpng macro assigns to size directly, hence no address-of. It runs the compression
    // once just to measure; the second call writes the data.
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr))
        return false;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
    {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool writeFile(const CPixelBuffer& pixels, const char* path)
{
    if (!path || !*path)
        return false;
    std::vector<unsigned char> bytes;
    // Encoded before the file is opened, so an encoding failure leaves an existing file at path
    // intact.
    if (!encode(pixels, bytes))
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here after
    // fwrite succeeded.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        std::remove(path);
        return false;
    }
    return true;
}

} // namespace PngCodec
