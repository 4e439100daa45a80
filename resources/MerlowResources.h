// The editor's bitmaps, built into the library as PNG files under their resource numbers:
// 128 and 206 backgrounds, 207 about picture, 160 knob, 161 knob shadow, 130, 131 and 200 to
// 205, 2035 buttons, 150 to 156 meter strips, 140 and 142 clip lights. All are 8-bit RGB
// except 161, which is 8-bit RGBA. Each is also built in at twice its size.
#pragma once

#include <stddef.h>

// Returns the PNG bytes of a resource and stores their count in *size; for an unknown
// number returns nullptr and stores 0. The bytes are static; any thread may call this.
const unsigned char* merlowFindResource(int resourceId, size_t* size);

// The same resource drawn at a scale: 1 is merlowFindResource, 2 the picture at twice the
// width and height (for the 200 % editor); any other scale finds nothing.
const unsigned char* merlowFindScaledResource(int resourceId, int scale, size_t* size);
