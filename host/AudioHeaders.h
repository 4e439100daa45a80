// What an audio file's own header says about its length, read directly from the chunks: libsndfile trims a
// WAV or AIFF file whose data was cut short to the frames that are there and says nothing, so a truncated
// file can only be recognised by comparing the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace merlow::render
{

// Frames the header of a WAV (RIFF, RF64) or AIFF file announces; none when the header leaves the length
// open (a data size of 0 or 0xFFFFFFFF, as streaming writers leave it), for a sample encoding whose frame
// count does not follow from the data size, or when the file is not of these types. format is libsndfile's.
std::optional<int64_t> declaredFrameCount(const std::string& path, int format);

} // namespace merlow::render
