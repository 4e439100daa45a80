// The tags and broadcast data of an audio file as libsndfile reads them, so that a render hands them on
// to its output: the text tags (title, artist, comment, date, ...), the BWF description with its time
// reference, and the cue points. What the output's type cannot hold is named, not silently dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <sndfile.h>
#include <string>
#include <vector>

namespace merlow::render
{

// libsndfile keeps at most this much coding history of a BWF file.
typedef SF_BROADCAST_INFO_VAR(16384) BroadcastInfo;

struct AudioMetadata
{
    std::vector<std::pair<int, std::string>> strings; // SF_STR_* type and its text
    std::shared_ptr<const BroadcastInfo> broadcast;   // the bext chunk, or none
    std::vector<SF_CUE_POINT> cues;

    bool empty() const { return strings.empty() && !broadcast && cues.empty(); }
};

// Everything of the kinds above that the open file holds.
AudioMetadata readMetadata(SNDFILE* file);

// Hands metadata to a file opened for writing; call before the first frame is written. delayFrames moves
// the time reference and the cue points for an output that starts that many frames earlier than its input
// (the kept latency). The loudness fields of a version 2 bext chunk describe the input, not the output,
// so they are cleared and the chunk is written as version 1.
void writeMetadata(SNDFILE* file, const AudioMetadata& metadata, int64_t delayFrames);

// What of wanted is not in found, as words for a message ("the date", "the BWF description and time
// reference", "3 cue points"); empty when all came through.
std::vector<std::string> missingMetadata(const AudioMetadata& wanted, const AudioMetadata& found);

} // namespace merlow::render
