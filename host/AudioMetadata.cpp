/*
 * Carries tags, the broadcast record and cue points between files through libsndfile's string and
 * command calls. readMetadata gathers them into an AudioMetadata, writeMetadata sets them on an
 * output with its times moved by the delay, and missingMetadata compares two such sets.
 * writeMetadata ignores the results of its calls, so a loss shows only when the metadata found in
 * the output is compared with what was wanted.
 */
#include "host/AudioMetadata.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace merlow::render
{

namespace
{

// More cue points than this are not a marker list a person made.
constexpr uint32_t kMostCues = 10000;

const char* stringName(int type)
{
    switch (type)
    {
    case SF_STR_TITLE:
        return "the title";
    case SF_STR_COPYRIGHT:
        return "the copyright";
    case SF_STR_SOFTWARE:
        return "the software tag";
    case SF_STR_ARTIST:
        return "the artist";
    case SF_STR_COMMENT:
        return "the comment";
    case SF_STR_DATE:
        return "the date";
    case SF_STR_ALBUM:
        return "the album";
    case SF_STR_LICENSE:
        return "the licence";
    case SF_STR_TRACKNUMBER:
        return "the track number";
    case SF_STR_GENRE:
        return "the genre";
    default:
        return "a tag";
    }
}

// The cue list as libsndfile lays it out: a count, then the points.
std::vector<uint32_t> cueBuffer(size_t count)
{
    // Whole 32-bit words give the count and the points behind it their alignment. The division
    // rounds up, so 10 bytes would take 3 words.
    const size_t bytes = sizeof(uint32_t) + count * sizeof(SF_CUE_POINT);
    return std::vector<uint32_t>((bytes + sizeof(uint32_t) - 1) / sizeof(uint32_t), 0u);
}

SF_CUE_POINT* cuePoints(std::vector<uint32_t>& buffer)
{
    // Steps over the count word; the pointer holds only while the buffer is not resized.
    return reinterpret_cast<SF_CUE_POINT*>(buffer.data() + 1);
}

// The sum is made in 64 bits and then capped: 4294967000 + 512 stays at 4294967295 instead of
// wrapping to a cue near the start.
uint32_t delayed(uint32_t position, int64_t delay)
{
    return static_cast<uint32_t>(std::min<int64_t>(UINT32_MAX, position + delay));
}

} // namespace

AudioMetadata readMetadata(SNDFILE* file)
{
    AudioMetadata metadata;
    // Empty texts are left out, so missingMetadata never reports them as lost.
    for (int type = SF_STR_FIRST; type <= SF_STR_LAST; ++type)
        if (const char* text = sf_get_string(file, type); text != nullptr && *text != '\0')
            metadata.strings.emplace_back(type, text);

    auto broadcast = std::make_shared<BroadcastInfo>();
    if (sf_command(file, SFC_GET_BROADCAST_INFO, broadcast.get(), sizeof *broadcast) == SF_TRUE)
        metadata.broadcast = std::move(broadcast);

    uint32_t count = 0;
    if (sf_command(file, SFC_GET_CUE_COUNT, &count, sizeof count) == SF_TRUE && count > 0)
    {
        // Bounds the allocation whatever count the file claims; cues beyond the limit are not
        // carried over.
        count = std::min(count, kMostCues);
        std::vector<uint32_t> buffer = cueBuffer(count);
        buffer[0] = count;
        // The count may be rewritten by the call, so the smaller of it and the allocated number
        // limits what is copied out.
        if (sf_command(file, SFC_GET_CUE, buffer.data(),
                       static_cast<int>(buffer.size() * sizeof(uint32_t))) == SF_TRUE)
            metadata.cues.assign(cuePoints(buffer), cuePoints(buffer) + std::min(buffer[0], count));
    }
    return metadata;
}

void writeMetadata(SNDFILE* file, const AudioMetadata& metadata, int64_t delayFrames)
{
    for (const auto& [type, text] : metadata.strings)
        sf_set_string(file, type, text.c_str());

    if (metadata.broadcast)
    {
        // The record is shared and const, so the changes below go into a copy.
        auto broadcast = std::make_unique<BroadcastInfo>(*metadata.broadcast);
        if (broadcast->version >= 2)
        {
            broadcast->version = 1;
            broadcast->loudness_value = broadcast->loudness_range = broadcast->max_true_peak_level = 0;
            broadcast->max_momentary_loudness = broadcast->max_shortterm_loudness = 0;
        }
        // The first output sample is delayFrames earlier on the time line than the first input sample.
        uint64_t reference =
            (static_cast<uint64_t>(broadcast->time_reference_high) << 32) | broadcast->time_reference_low;
        // Stops at 0 instead of wrapping: a reference of 48000 with a delay of 512 becomes 47488,
        // one of 100 becomes 0.
        reference -= std::min<uint64_t>(reference, static_cast<uint64_t>(delayFrames));
        broadcast->time_reference_low = static_cast<uint32_t>(reference);
        broadcast->time_reference_high = static_cast<uint32_t>(reference >> 32);
        // Keeps the size passed below within the buffer.
        broadcast->coding_history_size =
            std::min<uint32_t>(broadcast->coding_history_size, sizeof broadcast->coding_history);
        // libsndfile takes the record only as long as its coding history, not as the whole buffer.
        const size_t size = offsetof(BroadcastInfo, coding_history) + broadcast->coding_history_size;
        sf_command(file, SFC_SET_BROADCAST_INFO, broadcast.get(), static_cast<int>(size));
    }

    if (!metadata.cues.empty())
    {
        std::vector<uint32_t> buffer = cueBuffer(metadata.cues.size());
        buffer[0] = static_cast<uint32_t>(metadata.cues.size());
        SF_CUE_POINT* points = cuePoints(buffer);
        std::copy(metadata.cues.begin(), metadata.cues.end(), points);
        for (size_t i = 0; i < metadata.cues.size(); ++i)
        {
            // Cues move later while the time reference moves earlier: the sound marked at frame
            // 1000 sits at 1512 once 512 frames of latency precede it. Both fields move by the
            // same amount to stay in step.
            points[i].position = delayed(points[i].position, delayFrames);
            points[i].sample_offset = delayed(points[i].sample_offset, delayFrames);
        }
        sf_command(file, SFC_SET_CUE, buffer.data(), static_cast<int>(buffer.size() * sizeof(uint32_t)));
    }
}

std::vector<std::string> missingMetadata(const AudioMetadata& wanted, const AudioMetadata& found)
{
    std::vector<std::string> missing;
    for (const auto& [type, text] : wanted.strings)
    {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding by name. Only the type is compared, so a tag whose text was altered still counts
        // as found.
        const auto same = [type = type](const auto& entry) { return entry.first == type; };
        if (std::find_if(found.strings.begin(), found.strings.end(), same) == found.strings.end())
            missing.push_back(stringName(type));
    }
    if (wanted.broadcast && !found.broadcast)
        missing.push_back("the BWF description and time reference");
    // Compares numbers, not positions: 5 wanted and 2 found gives "3 cue points".
    if (found.cues.size() < wanted.cues.size())
    {
        const size_t lost = wanted.cues.size() - found.cues.size();
        missing.push_back(lost == 1 ? "a cue point" : std::to_string(lost) + " cue points");
    }
    return missing;
}

} // namespace merlow::render
