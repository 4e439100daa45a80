// The font files built into the library (generated at build time from Debian's fonts-dejavu-core and
// fonts-dejavu-extra).
#pragma once

#include <cstddef>

extern const unsigned char kDejaVuSansData[];
extern const size_t kDejaVuSansSize;
extern const unsigned char kDejaVuSansBoldData[];
extern const size_t kDejaVuSansBoldSize;
extern const unsigned char kDejaVuSansCondensedData[];
extern const size_t kDejaVuSansCondensedSize;
