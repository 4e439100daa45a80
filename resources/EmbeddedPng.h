// One PNG built into the library (Linux builds): where its bytes are and how many there are. The entries
// are kept apart from the bytes (they hold a pointer, so they land among the relocated data that the loader
// has touched anyway): looking a resource up reads no page of the pictures, which stay unread until a
// bitmap is decoded. Used only by the generated sources of the build.
#pragma once

#include <cstddef>

namespace merlow::resources
{
struct EmbeddedPng
{
    const unsigned char* bytes;
    std::size_t size;
};
} // namespace merlow::resources
