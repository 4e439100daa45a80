/*
 * Cuts one interleaved sample stream into chunks and measures them on several threads at once.
 * add() fills a buffer, and handOver() passes it on as one shared, read-only chunk to the queue of
 * every worker. The first worker measures all channels together, and each further one picks a
 * single channel out of the chunk. finish() sends the remainder, lets the queues run empty, joins
 * the threads and merges their results, so it must come after the last add().
 */
#include "host/StreamAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace merlow::render
{

namespace
{

// About a third of a second at 48 kHz: large enough that handing over costs nothing next to measuring.
constexpr int64_t kChunkFrames = 1 << 14;
// Chunks a worker may have waiting before the render waits for it.
constexpr size_t kMostWaiting = 8;

using Chunk = std::shared_ptr<const std::vector<float>>;

} // namespace

// One thread measuring what it is handed, in the order it was handed over.
class CAnalysisWorker
{
  public:
    // The thread enters run() at once, so the members it uses, from the lock to the closed flag,
    // must be constructed before it.
    explicit CAnalysisWorker(std::function<void(const std::vector<float>&)> aMeasure)
        : measure(std::move(aMeasure)), thread([this] { run(); })
    {
    }
    // close() has to come before join(): without the flag run() would wait on an empty queue for
    // ever. Chunks still waiting are measured first.
    ~CAnalysisWorker()
    {
        close();
        join();
    }

    // Blocks while kMostWaiting chunks are queued; run() frees a place each time it takes one. The
    // queue shares ownership of the chunk, so the samples live until the last worker is done with
    // them.
    void push(Chunk chunk)
    {
        std::unique_lock<std::mutex> guard(lock);
        roomLeft.wait(guard, [&] { return waiting.size() < kMostWaiting; });
        waiting.push_back(std::move(chunk));
        arrived.notify_one();
    }
    // Sets the flag under the lock so that run() cannot miss it between testing its condition and
    // going to sleep. Calling it again, as the destructor does after finish(), changes nothing.
    void close()
    {
        std::lock_guard<std::mutex> guard(lock);
        closed = true;
        arrived.notify_one();
    }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }

  private:
    void run()
    {
        for (;;)
        {
            Chunk next;
            {
                std::unique_lock<std::mutex> guard(lock);
                arrived.wait(guard, [&] { return closed || !waiting.empty(); });
                // The wait ends on a chunk or on closing, so an empty queue here means closed.
                // Testing the queue and not the flag is what drains the waiting chunks before the
                // thread ends.
                if (waiting.empty())
                    return;
                next = std::move(waiting.front());
                waiting.pop_front();
                roomLeft.notify_one();
            }
            // Measured with the lock released, so push() can queue further chunks meanwhile.
            measure(*next);
        }
    }

    std::function<void(const std::vector<float>&)> measure;
    std::mutex lock;
    std::condition_variable arrived, roomLeft;
    std::deque<Chunk> waiting;
    bool closed = false;
    std::thread thread; // last: it starts running when constructed
};

CStreamAnalysis::CStreamAnalysis(int aChannels, int sampleRate) : channels(aChannels)
{
    chunk.reserve(static_cast<size_t>(kChunkFrames * aChannels));
    loudness = std::make_unique<CLevelAnalysis>(aChannels, sampleRate, CLevelAnalysis::kLoudness);
    workers.push_back(std::make_unique<CAnalysisWorker>(
        [measure = loudness.get(), aChannels](const std::vector<float>& frames)
        { measure->add(frames.data(), static_cast<int64_t>(frames.size()) / aChannels); }));
    for (int ch = 0; ch < aChannels; ++ch)
    {
        truePeaks.push_back(std::make_unique<CLevelAnalysis>(1, sampleRate, CLevelAnalysis::kTruePeak));
        // Each worker owns its mono buffer inside the lambda, which is why the lambda is mutable;
        // the analysis itself stays owned by truePeaks. With two channels, ch 1 copies samples 1,
        // 3, 5 and so on.
        workers.push_back(std::make_unique<CAnalysisWorker>(
            [measure = truePeaks.back().get(), mono = std::vector<float>(), ch,
             aChannels](const std::vector<float>& frames) mutable
            {
                mono.resize(frames.size() / static_cast<size_t>(aChannels));
                for (size_t i = 0; i < mono.size(); ++i)
                    mono[i] = frames[i * static_cast<size_t>(aChannels) + static_cast<size_t>(ch)];
                measure->add(mono.data(), static_cast<int64_t>(mono.size()));
            }));
    }
}

CStreamAnalysis::~CStreamAnalysis() = default;

void CStreamAnalysis::add(const float* interleaved, int64_t frames)
{
    const size_t full = static_cast<size_t>(kChunkFrames * channels);
    size_t samples = static_cast<size_t>(frames * channels);
    while (samples > 0)
    {
        // Takes no more than the chunk has room for. In stereo a full chunk is 32768 samples: with
        // 30000 held and 10000 arriving, 2768 complete it and the next pass stores the other 7232.
        const size_t taken = std::min(samples, full - chunk.size());
        chunk.insert(chunk.end(), interleaved, interleaved + taken);
        interleaved += taken;
        samples -= taken;
        if (chunk.size() == full)
            handOver();
    }
}

void CStreamAnalysis::handOver()
{
    auto handed = std::make_shared<std::vector<float>>();
    handed->reserve(static_cast<size_t>(kChunkFrames * channels));
    // The swap moves the samples out without copying and leaves the chunk empty with fresh
    // capacity for the next frames.
    handed->swap(chunk);
    const Chunk shared = std::move(handed);
    for (const auto& worker : workers)
        worker->push(shared);
}

LevelFigures CStreamAnalysis::finish()
{
    if (!chunk.empty())
        handOver();
    // The analyses may be read only after these joins, as the workers write to them until then.
    for (const auto& worker : workers)
    {
        worker->close();
        worker->join();
    }
    LevelFigures figures = loudness->figures();
    // The loudness analysis was not set up for true peak, so that figure is built here from the
    // single channels. Minus infinity is the neutral start for a maximum.
    figures.truePeakDb = -std::numeric_limits<double>::infinity();
    for (const auto& channel : truePeaks)
    {
        const double peak = channel->truePeakDb();
        // std::max(x, NaN) would return x and hide the NaN, so a NaN is stored directly and ends
        // the loop before a later channel can replace it.
        figures.truePeakDb = std::isnan(peak) ? peak : std::max(figures.truePeakDb, peak);
        if (std::isnan(peak))
            break;
    }
    return figures;
}

} // namespace merlow::render
